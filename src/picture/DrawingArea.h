#pragma once

#include "WindowGeometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace frostelle {

// A point in the drawing area's own coordinates, its origin at the area's top left corner; 64
// bits, since a point left of the panel or a corner of the outer size may lie past 32.
struct AreaPoint {
    std::int64_t x, y;
};

// The corners of the outline that the clearing rectangle leaves, in the drawing area's own
// coordinates: right and bottom exclusive, so its lines run along the last column and row inside.
struct ClearingOutline {
    AreaPoint topLeft, bottomRight;
};

// A point of the client area (the pen's path) where the drawing area right of the panel has it.
constexpr AreaPoint inDrawingArea(const WindowGeometry& geometry, std::int64_t x, std::int64_t y)
{
    return { x - geometry.panel, y };
}

constexpr ClearingOutline clearingOutline(const WindowGeometry& geometry)
{
    // The canvas's Rectangle(0, 0, Width, Height) on the outer size, which may be anything a
    // 32-bit size holds.
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    const std::int64_t right = std::max<std::int64_t>(geometry.outer.width, lowest + 1) - 1;
    const std::int64_t bottom = std::max<std::int64_t>(geometry.outer.height, lowest + 1) - 1;
    return { inDrawingArea(
                 geometry, std::min<std::int64_t>(0, right), std::min<std::int64_t>(0, bottom)),
        inDrawingArea(
            geometry, std::max<std::int64_t>(0, right), std::max<std::int64_t>(0, bottom)) };
}

} // namespace frostelle
