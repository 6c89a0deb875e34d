#pragma once

#include "Raster.h"

#include <cstdint>

namespace frostelle {

// The window operations a press draws with (MoveTo, LineTo, Rectangle), on a raster: a line goes
// from the pen's position to the given point, which then is the pen's position. The raster is
// the canvas's alone while it draws: the canvas knows which of its pixels it has set.
class RasterCanvas {
public:
    explicit RasterCanvas(Raster& raster)
        : raster_(&raster)
    {
    }

    void MoveTo(std::int32_t x, std::int32_t y)
    {
        penX_ = x;
        penY_ = y;
        penDrawn_ = false;
    }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        penDrawn_ = raster_->continueLine(penX_, penY_, x, y, penDrawn_);
        penX_ = x;
        penY_ = y;
    }
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        raster_->rectangle(x1, y1, x2, y2);
        penDrawn_ = false; // it may have painted over the pen's pixel
    }

    std::int32_t penX() const { return penX_; }
    std::int32_t penY() const { return penY_; }
    Raster& raster() const { return *raster_; }

private:
    Raster* raster_;
    std::int32_t penX_ = 0;
    std::int32_t penY_ = 0;
    // The line before has set the pen's pixel and nothing has painted since.
    bool penDrawn_ = false;
};

} // namespace frostelle
