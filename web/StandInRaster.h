#pragma once

// STAND-IN until the shared raster (src/raster) lands: the page's canvas for FixedWindow, drawing
// into the drawing area's own RGBA pixels. The one-pixel steps and the fill are the window's;
// a longer line is a plain Bresenham here, which misses the window's rule for some pixels of
// depths 0 to 5.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace frostelle::web {

class StandInRaster {
public:
    // The drawing area: client columns from left on, width by height pixels.
    StandInRaster(std::uint32_t* pixels, std::int32_t left, std::int32_t width, std::int32_t height,
        std::uint32_t background, std::uint32_t pen)
        : pixels_(pixels)
        , left_(left)
        , width_(width)
        , height_(height)
        , background_(background)
        , pen_(pen)
    {
    }

    void MoveTo(std::int32_t x, std::int32_t y)
    {
        x_ = x;
        y_ = y;
    }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        std::int64_t cx = x_, cy = y_;
        const std::int64_t dx = std::llabs(std::int64_t { x } - cx);
        const std::int64_t dy = -std::llabs(std::int64_t { y } - cy);
        const int sx = cx < x ? 1 : -1, sy = cy < y ? 1 : -1;
        std::int64_t error = dx + dy;
        for (;;) {
            plot(cx, cy);
            if (cx == x && cy == y)
                break;
            const std::int64_t twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                cx += sx;
            }
            if (twice <= dx) {
                error += dx;
                cy += sy;
            }
        }
        x_ = x;
        y_ = y;
    }
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        const std::int64_t left = std::min<std::int64_t>(x1, std::int64_t { x2 } - 1);
        const std::int64_t right = std::max<std::int64_t>(x1, std::int64_t { x2 } - 1);
        const std::int64_t top = std::min<std::int64_t>(y1, std::int64_t { y2 } - 1);
        const std::int64_t bottom = std::max<std::int64_t>(y1, std::int64_t { y2 } - 1);
        for (std::int64_t y = std::max<std::int64_t>(top, 0);
            y <= std::min<std::int64_t>(bottom, height_ - 1); ++y)
            for (std::int64_t x = std::max<std::int64_t>(left, left_);
                x <= std::min<std::int64_t>(right, std::int64_t { left_ } + width_ - 1); ++x)
                pixels_[y * width_ + (x - left_)] = background_;
        // The outline's pixels outside the area are clipped away: only those inside are visited.
        for (std::int64_t x = std::max<std::int64_t>(left, left_);
            x <= std::min<std::int64_t>(right, std::int64_t { left_ } + width_ - 1); ++x) {
            plot(x, top);
            plot(x, bottom);
        }
        for (std::int64_t y = std::max<std::int64_t>(top, 0);
            y <= std::min<std::int64_t>(bottom, height_ - 1); ++y) {
            plot(left, y);
            plot(right, y);
        }
    }

private:
    void plot(std::int64_t x, std::int64_t y)
    {
        if (x >= left_ && x < std::int64_t { left_ } + width_ && y >= 0 && y < height_)
            pixels_[y * width_ + (x - left_)] = pen_;
    }

    std::uint32_t* pixels_;
    std::int32_t left_, width_, height_;
    std::uint32_t background_, pen_;
    std::int32_t x_ = 0, y_ = 0;
};

} // namespace frostelle::web
