#pragma once

#include <cstdint>
#include <ostream>

namespace frostelle {

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Everything a press reads of a window's shape: the client area, the outer frame round it and
// the panel at its left. The defaults are the window as it first opens without a window manager's
// frame being known: client area 727x580 inside an outer size of 735x619, panel 65 wide.
struct WindowGeometry {
    PixelSize client { 727, 580 };
    PixelSize outer { 735, 619 };
    std::int32_t panel = 65;

    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
    // Also how GoogleTest names a case of a table of windows.
    friend std::ostream& operator<<(std::ostream& out, const WindowGeometry& window)
    {
        return out << "client " << window.client.width << "x" << window.client.height << " outer "
                   << window.outer.width << "x" << window.outer.height << " panel " << window.panel;
    }
};

} // namespace frostelle
