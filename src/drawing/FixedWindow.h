#pragma once

#include "WindowGeometry.h"
#include "WindowOperations.h"

#include <cstdint>

namespace frostelle {

// A window of one geometry and depth whose canvas is any object with MoveTo, LineTo and
// Rectangle: the form's own canvas, a painter onto an offscreen image, the trace tool's printer,
// a test's recorder. The form makes one for each press, since nothing can resize it while the
// drawing runs.
template <class Canvas> class FixedWindow {
public:
    FixedWindow(const WindowGeometry& geometry, int depth, Canvas& canvas)
        : geometry_(geometry)
        , depth_(depth)
        , canvas_(canvas)
    {
    }

    std::int32_t Depth() const { return depth_; }
    std::int32_t ClientWidth() const { return geometry_.client.width; }
    std::int32_t ClientHeight() const { return geometry_.client.height; }
    std::int32_t Width() const { return geometry_.outer.width; }
    std::int32_t Height() const { return geometry_.outer.height; }
    std::int32_t PanelWidth() const { return geometry_.panel; }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        canvas_.Rectangle(x1, y1, x2, y2);
    }
    void MoveTo(std::int32_t x, std::int32_t y) { canvas_.MoveTo(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) { canvas_.LineTo(x, y); }

private:
    WindowGeometry geometry_;
    int depth_;
    Canvas& canvas_;
};

} // namespace frostelle
