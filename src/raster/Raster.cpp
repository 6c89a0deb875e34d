#include "Raster.h"

#include "AliasedLine.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

namespace frostelle {

namespace {

    // x times a / 255 in each of the four bytes, rounded as Qt's raster engine rounds when it
    // blends: a translucent brush then gives the window's pixels.
    Pixel byteMultiply(Pixel x, std::uint32_t a)
    {
        std::uint32_t redBlue = (x & 0xff00ffu) * a;
        redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
        std::uint32_t alphaGreen = ((x >> 8) & 0xff00ffu) * a;
        alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
        return alphaGreen | redBlue;
    }

    void fillRow(Pixel* pixel, Pixel* end, Pixel colour, bool streamed)
    {
#if defined(__SSE2__)
        // Sixteen bytes a store, four stores a turn: at -O2 the compiler leaves a plain fill of the
        // row one pixel a store, a fifth of the speed (docs/performance.md).
        const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
        if (streamed) {
            for (; pixel < end && (reinterpret_cast<std::uintptr_t>(pixel) & 15) != 0; ++pixel)
                *pixel = colour;
            for (; end - pixel >= 4; pixel += 4)
                _mm_stream_si128(reinterpret_cast<__m128i*>(pixel), four);
        } else {
            for (; end - pixel >= 16; pixel += 16) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), four);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 4), four);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 8), four);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 12), four);
            }
            for (; end - pixel >= 4; pixel += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), four);
        }
#else
        (void)streamed;
#endif
        std::fill(pixel, end, colour);
    }

} // namespace

void Raster::setSurface(PixelView surface)
{
    surface_ = surface;
    cutClip();
}

void Raster::setClip(std::vector<PixelRect> clip)
{
    given_ = std::move(clip);
    clipped_ = true;
    cutClip();
}

void Raster::cutClip()
{
    clip_.clear();
    if (!clipped_) {
        if (!surface_.isNull())
            clip_.push_back(surface_.rect());
    } else {
        for (const PixelRect& rect : given_) {
            const PixelRect cut = intersected(rect, surface_.rect());
            if (!cut.isEmpty())
                clip_.push_back(cut);
        }
    }
    oneRectangle_ = clip_.size() <= 1;
    box_ = clip_.empty() ? PixelRect {} : clip_.front();
}

void Raster::plotInRegion(std::int32_t x, std::int32_t y)
{
    for (const PixelRect& rect : clip_)
        if (rect.contains(x, y)) {
            surface_.line(y)[x] = pen_;
            return;
        }
}

void Raster::longLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    // Each rectangle of the clip on its own: they do not overlap, so no pixel is set twice.
    for (const PixelRect& rect : clip_)
        drawAliasedLine(surface_, rect, pen_, x1, y1, x2, y2);
}

void Raster::fill(const PixelRect& area)
{
    const bool opaque = (brush_ >> 24) == 0xff;
    for (const PixelRect& rect : clip_) {
        const PixelRect part = intersected(area, rect);
        if (part.isEmpty())
            continue;
        // A fill of a whole 4K client area is 33 MB that nothing reads before the lines come:
        // stored past the caches, it is quicker (docs/performance.md).
        const bool streamed = opaque
            && std::int64_t { part.right - part.left } * (part.bottom - part.top) >= streamedFill;
        for (std::int32_t y = part.top; y < part.bottom; ++y) {
            Pixel* const row = surface_.line(y);
            if (opaque) {
                fillRow(row + part.left, row + part.right, brush_, streamed);
                continue;
            }
            const std::uint32_t rest = 255 - (brush_ >> 24);
            for (std::int32_t x = part.left; x < part.right; ++x)
                row[x] = brush_ + byteMultiply(row[x], rest);
        }
#if defined(__SSE2__)
        if (streamed)
            _mm_sfence();
#endif
    }
}

void Raster::rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    if (surface_.isNull())
        return;
    // The last column and row inside, without computing INT32_MIN - 1.
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int32_t left = x1, top = y1;
    std::int32_t right = std::max(x2, lowest + 1) - 1, bottom = std::max(y2, lowest + 1) - 1;
    // Corners the other way round: the columns and rows between them, as a rectangle of
    // negative width turned round keeps its pixels (an edge at x2 = x1 gives a width of 0).
    if (right < left)
        std::tie(left, right) = std::pair(right + 1, left - 1);
    if (bottom < top)
        std::tie(top, bottom) = std::pair(bottom + 1, top - 1);
    // Cut to the surface with one pixel to spare on each side, so that an edge outside stays
    // outside and the outline's lines stay short.
    const auto cutX = [this](std::int32_t x) { return std::clamp(x, -1, surface_.width); };
    const auto cutY = [this](std::int32_t y) { return std::clamp(y, -1, surface_.height); };
    left = cutX(left);
    right = cutX(right);
    top = cutY(top);
    bottom = cutY(bottom);
    fill({ left, top, right + 1, bottom + 1 });
    line(left, top, right, top);
    line(left, bottom, right, bottom);
    line(left, top, left, bottom);
    line(right, top, right, bottom);
}

} // namespace frostelle
