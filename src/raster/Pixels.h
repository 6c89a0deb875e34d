#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frostelle {

// One pixel as a 32-bit word 0xAARRGGBB, premultiplied: how QImage::Format_RGB32 and
// Format_ARGB32_Premultiplied hold their pixels, so that a window shows a raster's pixels without
// copying them. An opaque pixel is the same in both.
using Pixel = std::uint32_t;

constexpr Pixel opaquePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return 0xff000000u | (Pixel { red } << 16) | (Pixel { green } << 8) | blue;
}

// A rectangle of whole pixels: left and top belong to it, right and bottom do not, so an empty
// one is simply one whose right is not past its left or whose bottom not below its top.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(std::int32_t x, std::int32_t y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The pixels both rectangles cover; an empty rectangle where they do not meet.
constexpr PixelRect intersected(const PixelRect& a, const PixelRect& b)
{
    const PixelRect both { a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
        a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom };
    return both.isEmpty() ? PixelRect {} : both;
}

// Pixels that someone else owns (a window's image, a page's buffer), row after row,
// pixelsPerLine apart.
struct PixelView {
    Pixel* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t pixelsPerLine = 0;

    constexpr bool isNull() const { return pixels == nullptr || width <= 0 || height <= 0; }
    constexpr PixelRect rect() const
    {
        return { 0, 0, isNull() ? 0 : width, isNull() ? 0 : height };
    }
    Pixel* line(std::int32_t y) const { return pixels + y * pixelsPerLine; }
};

// Pixels of its own, for a surface without a window: the page's drawing area, a test's picture.
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(std::int32_t width, std::int32_t height, Pixel fill)
        : width_(width > 0 && height > 0 ? width : 0)
        , height_(width > 0 && height > 0 ? height : 0)
        , pixels_(std::size_t(width_) * std::size_t(height_), fill)
    {
    }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    Pixel pixel(std::int32_t x, std::int32_t y) const
    {
        return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }
    const Pixel* data() const { return pixels_.data(); }
    PixelView view() { return { pixels_.data(), width_, height_, width_ }; }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Pixel> pixels_;
};

} // namespace frostelle
