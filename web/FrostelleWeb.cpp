// What the page calls in the WebAssembly module: a press of "Zeichnen" into the drawing area's
// RGBA pixels, painted by the window's own raster, the last press as the SVG text the window
// saves (SvgDocument), and the depth control's rules, which are the window's own too
// (IntegerText).

#include "FixedWindow.h"
#include "IntegerText.h"
#include "PixelPoint.h"
#include "PortableThreads.h"
#include "Press.h"
#include "Raster.h"
#include "RasterCanvas.h"
#include "SvgDocument.h"
#include "WindowGeometry.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace frostelle::web {
namespace {

    // The form's colour as the desktop's default palette has it (what frostelle-trace paints
    // without a desktop).
    constexpr Pixel background = opaquePixel(0xef, 0xef, 0xef);
    constexpr Pixel pen = opaquePixel(0, 0, 0);
    constexpr IntegerRange depthRange { 0, maxDepth };

    // The frame that the window's first size has round its client area (735x619 round 727x580):
    // the page's outer size is its client size and this, so that the clearing outline's right
    // and bottom edges fall outside the drawing area as in the window, and frostelle-trace
    // given the client size alone draws the same press.
    constexpr PixelSize frame { 8, 39 };

    // The press as drawn, kept for the pixels, the SVG and a press after it.
    struct Page {
        CollapsedDrawing drawing;
        WindowGeometry geometry;
        int depth = 0;
        // The client area while drawing; then the drawing area alone, row after row, as RGBA
        // bytes for the canvas.
        std::vector<Pixel> pixels;
        std::vector<PixelPoint> path; // the MoveTo point, then every kept LineTo point
        std::string svg;
    };

    Page& page()
    {
        static Page thePage;
        return thePage;
    }

    // The raster's canvas with the pen's path recorded on the way, for the SVG.
    class PageCanvas {
    public:
        PageCanvas(RasterCanvas& raster, std::vector<PixelPoint>& path)
            : raster_(raster)
            , path_(path)
        {
        }
        void MoveTo(std::int32_t x, std::int32_t y)
        {
            path_.push_back({ x, y });
            raster_.MoveTo(x, y);
        }
        void LineTo(std::int32_t x, std::int32_t y)
        {
            path_.push_back({ x, y });
            raster_.LineTo(x, y);
        }
        void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
        {
            raster_.Rectangle(x1, y1, x2, y2);
        }

    private:
        RasterCanvas& raster_;
        std::vector<PixelPoint>& path_;
    };

    // Keeps the drawing area's columns of the client's pixels, each moved to the front of its
    // row's new place (never behind where it comes from) and turned from the raster's
    // 0xAARRGGBB into the canvas's bytes R, G, B, A, which a little-endian word holds as
    // 0xAABBGGRR.
    void keepDrawingArea(std::vector<Pixel>& pixels, std::size_t clientWidth, std::size_t panel)
    {
        const std::size_t width = clientWidth - panel;
        const std::size_t height = clientWidth == 0 ? 0 : pixels.size() / clientWidth;
        for (std::size_t y = 0; y < height; ++y) {
            const Pixel* from = pixels.data() + y * clientWidth + panel;
            Pixel* to = pixels.data() + y * width;
            for (std::size_t x = 0; x < width; ++x) {
                const Pixel p = from[x];
                to[x] = (p & 0xff00ff00U) | ((p >> 16) & 0xffU) | ((p & 0xffU) << 16);
            }
        }
        pixels.resize(width * height);
    }

    // Where a press ahead draws: nowhere.
    struct NoCanvas {
        void MoveTo(std::int32_t, std::int32_t) { }
        void LineTo(std::int32_t, std::int32_t) { }
        void Rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { }
    };

    std::u16string_view textOf(const char16_t* text, int length)
    {
        return { text, static_cast<std::size_t>(std::max(length, 0)) };
    }

} // namespace
} // namespace frostelle::web

using namespace frostelle;
using namespace frostelle::web;

extern "C" {

// A press in a drawing area of width x height device pixels right of a panel of panel pixels.
// 0 when drawn; 1 when the memory for it could not be had (the last press is gone then); 2 for a
// size that no window has.
EMSCRIPTEN_KEEPALIVE int frostelle_draw(int depth, int width, int height, int panel)
{
    Page& p = page();
    if (width < 0 || height < 0 || panel < 0 || width > INT32_MAX - panel - frame.width
        || height > INT32_MAX - frame.height)
        return 2;
    try {
        p.svg.clear();
        p.geometry = { { panel + width, height },
            { panel + width + frame.width, height + frame.height }, panel };
        p.depth = std::clamp(depth, depthRange.minimum, depthRange.maximum);
        const std::size_t clientWidth = std::size_t(panel) + std::size_t(width);
        // Counted in 64 bits: a 32-bit size_t would wrap round for a large area.
        if (std::uint64_t { clientWidth } * std::uint64_t(height) > p.pixels.max_size())
            throw std::bad_alloc();
        p.pixels.assign(clientWidth * std::size_t(height), background);
        p.path.clear();
        // The panel's columns are the controls' in the window: clipped away, as there.
        Raster raster(PixelView {
            p.pixels.data(), panel + width, height, static_cast<std::ptrdiff_t>(clientWidth) });
        raster.setClip(PixelRect { panel, 0, panel + width, height });
        raster.setBrushColor(background);
        raster.setPenColor(pen);
        RasterCanvas rasterCanvas(raster);
        PageCanvas canvas(rasterCanvas, p.path);
        FixedWindow window(p.geometry, p.depth, canvas);
        drawPress(window, Drawing::collapsed, p.drawing);
        keepDrawingArea(p.pixels, clientWidth, std::size_t(panel));
        return 0;
    } catch (const std::bad_alloc&) {
        p.pixels = {};
        p.path = {};
        p.svg = {};
        return 1;
    }
}

// Works out ahead what a press of this depth in this drawing area will need (the tables the
// drawing keeps), as the window does once its size and depth have stayed for a moment: the first
// press is then as quick as the next. With threads on the drawing's own threads; without, a
// press that draws nothing, on the caller's thread while the page is idle. The last press's
// pixels and path stay as they are.
EMSCRIPTEN_KEEPALIVE void frostelle_prepare(int depth, int width, int height, int panel)
{
    if (width < 0 || height < 0 || panel < 0 || width > INT32_MAX - panel - frame.width
        || height > INT32_MAX - frame.height)
        return;
    const int held = std::clamp(depth, depthRange.minimum, depthRange.maximum);
    const WindowGeometry geometry { { panel + width, height },
        { panel + width + frame.width, height + frame.height }, panel };
    try {
        if constexpr (threadsAvailable) {
            page().drawing.prepareSides(held, geometry);
        } else {
            // The drawing state it leaves is laid out afresh by the next press.
            NoCanvas nothing;
            FixedWindow window(geometry, held, nothing);
            drawPress(window, Drawing::collapsed, page().drawing);
        }
    } catch (...) {
        // Only the head start is lost: the press does the work itself.
    }
}

// The last press's pixels, width * height RGBA words, row after row.
EMSCRIPTEN_KEEPALIVE const Pixel* frostelle_pixels() { return page().pixels.data(); }

// The last press as an SVG document, NUL-terminated; null when there is no memory for it.
EMSCRIPTEN_KEEPALIVE const char* frostelle_svg()
{
    Page& p = page();
    try {
        if (p.svg.empty() && !p.pixels.empty())
            p.svg = svgDocument(p.geometry, p.path, background, pen);
        return p.svg.c_str();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE int frostelle_svg_length() { return static_cast<int>(page().svg.size()); }

// The box of the last press's figure in the drawing area's coordinates, its points' pixels
// included: left, top, right and bottom (exclusive), for the page on paper, which shows the
// figure alone as large as it fits. Null before a press.
EMSCRIPTEN_KEEPALIVE const std::int32_t* frostelle_figure_box()
{
    static std::int32_t box[4];
    const Page& p = page();
    if (p.path.empty())
        return nullptr;
    const auto [left, right] = std::minmax_element(
        p.path.begin(), p.path.end(), [](PixelPoint a, PixelPoint b) { return a.x < b.x; });
    const auto [top, bottom] = std::minmax_element(
        p.path.begin(), p.path.end(), [](PixelPoint a, PixelPoint b) { return a.y < b.y; });
    box[0] = left->x - p.geometry.panel;
    box[1] = top->y;
    box[2] = right->x - p.geometry.panel + 1;
    box[3] = bottom->y + 1;
    return box;
}

// The depth control's rules on a UTF-16 text of length code units.

// The depth a press draws: the text's value held to 0 to 12.
EMSCRIPTEN_KEEPALIVE int frostelle_depth_of(const char16_t* text, int length)
{
    return std::clamp(
        integerValue(textOf(text, length), depthRange), depthRange.minimum, depthRange.maximum);
}

EMSCRIPTEN_KEEPALIVE int frostelle_stepped(const char16_t* text, int length, int steps)
{
    return steppedValue(textOf(text, length), steps, depthRange);
}

// The value that leaving the control puts in place of the text, or -1 when it stays.
EMSCRIPTEN_KEEPALIVE int frostelle_held(const char16_t* text, int length)
{
    return heldInRange(textOf(text, length), depthRange).value_or(-1);
}

EMSCRIPTEN_KEEPALIVE int frostelle_admits(
    const char16_t* typed, int length, const char16_t* separator, int separatorLength)
{
    return admitsTyped(textOf(typed, length), textOf(separator, separatorLength)) ? 1 : 0;
}

} // extern "C"
