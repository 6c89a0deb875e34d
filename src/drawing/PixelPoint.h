#pragma once

#include <cstdint>

namespace frostelle {

// A point on the pixel grid: where a LineTo or MoveTo of the canvas goes.
struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

} // namespace frostelle
