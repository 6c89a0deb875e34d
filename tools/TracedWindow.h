#pragma once

#include "TraceArguments.h"

#include <cstdint>

namespace frostelle {

// A window made of the command line's sizes whose canvas is any object with MoveTo, LineTo and
// Rectangle: the call printer, or a painter onto an image.
template <class Canvas> class TracedWindow {
public:
    TracedWindow(const TraceOptions& options, Canvas& canvas)
        : options_(options)
        , canvas_(canvas)
    {
    }

    std::int32_t Depth() const { return options_.depth; }
    std::int32_t ClientWidth() const { return options_.client.width; }
    std::int32_t ClientHeight() const { return options_.client.height; }
    std::int32_t Width() const { return options_.outer.width; }
    std::int32_t Height() const { return options_.outer.height; }
    std::int32_t PanelWidth() const { return options_.panel; }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        canvas_.Rectangle(x1, y1, x2, y2);
    }
    void MoveTo(std::int32_t x, std::int32_t y) { canvas_.MoveTo(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) { canvas_.LineTo(x, y); }

private:
    const TraceOptions& options_;
    Canvas& canvas_;
};

} // namespace frostelle
