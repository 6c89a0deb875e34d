#pragma once

#include "PixelPoint.h"

#include <cstdint>
#include <vector>

namespace frostelle {

// A canvas that hands every call on to another and keeps the points of the pen's path: the
// MoveTo point first, then each LineTo point, so that a press can later be written out as
// vectors. The points go into a vector that the owner keeps from press to press, so after the
// first deep press recording costs one store per kept point and no allocation.
template <class Canvas> class PathRecorder {
public:
    PathRecorder(Canvas& canvas, std::vector<PixelPoint>& path)
        : canvas_(canvas)
        , path_(path)
    {
    }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        canvas_.Rectangle(x1, y1, x2, y2);
    }
    // A press makes one MoveTo; another one starts the path afresh.
    void MoveTo(std::int32_t x, std::int32_t y)
    {
        path_.clear();
        path_.push_back({ x, y });
        canvas_.MoveTo(x, y);
    }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        path_.push_back({ x, y });
        canvas_.LineTo(x, y);
    }

private:
    Canvas& canvas_;
    std::vector<PixelPoint>& path_;
};

} // namespace frostelle
