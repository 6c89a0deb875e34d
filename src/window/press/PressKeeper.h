#pragma once

#include "CollapsedDrawing.h"
#include "FixedWindow.h"
#include "PathRecorder.h"
#include "Press.h"
#include "PressPicture.h"
#include "TCanvas.h"
#include "WindowGeometry.h"

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace frostelle {

// Presses as the window makes them and keeps them for saving: the fast drawing on the canvas,
// its path recorded on the way, the finished picture (shared with the surface, not copied) kept
// beside it. Whatever times or writes a press presses through one, so what is timed and written
// is what the window does. Each keeper owns its drawing, with its tables and threads: a window's
// presses stay quick for as long as the window lives, and closing it stops the threads.
class PressKeeper {
public:
    // Once the window has a size and depth for the next press: the drawing's tables are worked
    // out on its own threads, and the path gets room for that press's points, its memory
    // touched now rather than during the press.
    void prepare(const WindowGeometry& window, int depth)
    {
        drawing_.prepareSides(depth, window);
        const std::size_t points = expectedPoints(window, depth);
        if (spare_.capacity() < points) {
            spare_.resize(points);
            spare_.clear();
        }
    }

    // The press of press.geometry and press.depth on canvas, whose brush is the press's
    // background; picture() gives the surface's finished picture.
    template <class Picture> void press(PressPicture& press, TCanvas& canvas, Picture picture)
    {
        // The old picture is let go of first, or painting the new one would copy it.
        press.client = QImage();
        // The room made ready goes to this press; the old path's becomes the room for the next.
        // Unless the old path has more room: after the first press the spare is the empty path
        // the press came with, and fresh room would be paged in during the second press.
        std::swap(press.path, spare_);
        if (press.path.capacity() < spare_.capacity())
            std::swap(press.path, spare_);
        press.path.reserve(expectedPoints(press.geometry, press.depth));
        PathRecorder recorder(canvas, press.path);
        FixedWindow window(press.geometry, press.depth, recorder);
        ZeichnenButtonClickCollapsed(window, drawing_);
        press.client = picture();
    }

    // At least as many points as such a press keeps: one per LineTo while the lines are longer
    // than a pixel, else so many per pixel of the curve's length (3 sides times (4/3)^depth of
    // the side length), a margin over the most that a sweep of windows and depths found
    // (docs/performance.md); the MoveTo point besides. Short of that, the path would move to
    // fresh room during the press, which costs a large share of a deep press.
    static std::size_t expectedPoints(const WindowGeometry& window, int depth)
    {
        const auto width = static_cast<std::uint32_t>(window.client.width)
            - static_cast<std::uint32_t>(window.panel);
        const double side
            = 0.85 * std::min(static_cast<std::uint32_t>(window.client.height), width);
        double lines = 3, length = 3 * side;
        for (int level = 0; level < depth; ++level) {
            lines *= 4;
            length *= 4.0 / 3;
        }
        const double perPixel = side >= 170 ? 2.3 : 6;
        return static_cast<std::size_t>(std::min(lines, perPixel * length + 16)) + 1;
    }

    // How many points the room made ready for the next press holds.
    std::size_t preparedRoom() const { return spare_.capacity(); }

private:
    CollapsedDrawing drawing_;
    std::vector<PixelPoint> spare_;
};

} // namespace frostelle
