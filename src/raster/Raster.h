#pragma once

#include "Pixels.h"

#include <cstdint>
#include <vector>

namespace frostelle {

// Paints a press's pixels into 32-bit pixels it does not own, the same wherever it runs: the
// window wraps its image in one, the page its buffer. Its pen is solid, one pixel wide and
// opaque; its brush solid and premultiplied, blended over what is there when it is not opaque.
//
// A line includes both end points, so a line from a point to itself marks one pixel and lines
// drawn one after another join as one connected polyline would. Lines longer than a step follow
// the rule of Qt's raster engine for aliased one-pixel lines with square caps (AliasedLine.h),
// so the window draws what it drew through QPainter, and a page draws what the window does.
class Raster {
public:
    Raster() = default;
    explicit Raster(PixelView surface) { setSurface(surface); }

    // The clip stays as it was given and is cut to the new surface.
    void setSurface(PixelView surface);
    PixelView surface() const { return surface_; }

    // What may be painted: the whole surface until a clip is set; then one rectangle, or several
    // that do not overlap (a form's client area less its panel, as a region's rectangles). An
    // empty list lets nothing be painted.
    void setClip(const PixelRect& clip) { setClip(std::vector<PixelRect> { clip }); }
    void setClip(std::vector<PixelRect> clip);
    // The clip cut to the surface, its empty rectangles left out.
    const std::vector<PixelRect>& clip() const { return clip_; }

    void setPenColor(Pixel opaque) { pen_ = opaque | 0xff000000u; }
    void setBrushColor(Pixel premultiplied) { brush_ = premultiplied; }
    Pixel penColor() const { return pen_; }
    Pixel brushColor() const { return brush_; }

    // From (x1, y1) to (x2, y2), both included. Inline for the steps to a neighbouring pixel (or
    // to the same), nearly every line of a deep press: those are just their two ends.
    void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        const std::int64_t dx = std::int64_t { x2 } - x1, dy = std::int64_t { y2 } - y1;
        if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
            plot(x1, y1);
            plot(x2, y2);
            return;
        }
        longLine(x1, y1, x2, y2);
    }

    // The next line of a polyline, from (x1, y1), which startDrawn says the line before has set
    // already (nothing painted since): a step then needs its far end alone, half the work of a
    // deep press's steps. True when this line has surely set its far end: a step; a longer line
    // ends where the rule puts it, which can be beside the end point itself.
    bool continueLine(
        std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool startDrawn)
    {
        const std::int64_t dx = std::int64_t { x2 } - x1, dy = std::int64_t { y2 } - y1;
        if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
            if (!startDrawn)
                plot(x1, y1);
            plot(x2, y2);
            return true;
        }
        longLine(x1, y1, x2, y2);
        return false;
    }

    // Windows' Rectangle: x2 and y2 are exclusive, so the outline runs along the last column and
    // row inside; filled with the brush, outlined with the pen. Corners in any order, anywhere in
    // the 32-bit range.
    void rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    // The brush over these pixels, as far as the clip lets it.
    void fill(const PixelRect& area);

    // One pixel in the pen's colour, if the clip lets it.
    void plot(std::int32_t x, std::int32_t y)
    {
        if (oneRectangle_) {
            // Unsigned, the two tests of each axis are one.
            if (std::uint32_t(x - box_.left) < std::uint32_t(box_.right - box_.left)
                && std::uint32_t(y - box_.top) < std::uint32_t(box_.bottom - box_.top))
                surface_.line(y)[x] = pen_;
            return;
        }
        plotInRegion(x, y);
    }

    // The fills of at least so many pixels are stored past the caches where the processor can:
    // 16 MB, a tuning value for a machine with a 32 MB last-level cache; a smaller one, which the
    // caches hold, is quicker stored as usual (docs/performance.md).
    static constexpr std::int64_t streamedFill = std::int64_t { 1 } << 22;

private:
    void longLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void plotInRegion(std::int32_t x, std::int32_t y);
    void cutClip();

    PixelView surface_;
    std::vector<PixelRect> given_;
    bool clipped_ = false; // a clip was set: else the whole surface
    std::vector<PixelRect> clip_;
    // The clip when it is one rectangle (or none: then empty), for the steps' quick test.
    bool oneRectangle_ = true;
    PixelRect box_;
    Pixel pen_ = opaquePixel(0, 0, 0);
    Pixel brush_ = opaquePixel(255, 255, 255);
};

} // namespace frostelle
