#include "AliasedLine.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace frostelle {

// The rule is the one by which Qt 6's raster engine draws a solid, aliased line one pixel wide
// with square caps (QPainter with QPen(colour, 1, Qt::SolidLine, Qt::SquareCap) and no
// antialiasing, which is how the window drew before it had this raster), so that its pictures
// stay what they were, and a page in a browser draws the window's pixels. It was found by
// comparing with QPainter (Qt 6.4) on random lines, near and far, 200,000 of them without a
// difference; tests/raster's table test against QPainter pins it. Every step of it shows in the
// pixels of some lines, which is why none may be simplified:
//
// 1. A line that reaches past the surface with more than a pixel to spare is first cut there in
//    double (clipRoughly): x to -1 and width + 1, then y to -1 and height + 1, each end moved
//    along the line in that order. The walk below then starts where the cut put it, not at the
//    far end point, so a line from far away can miss a pixel that exact arithmetic would give
//    it (cut a pixel further out, 1 line in 85 of the random ones differed; cut at 2^23, 1 in 6).
// 2. The ends go to 26.6 fixed point, truncated toward zero (rounded down instead, 1 line in
//    700 differed).
// 3. The axis the line moves along more is the major one (on a tie x, though either axis
//    gives the same pixels then).
// 4. The minor coordinate's change per pixel is a 16.16 quotient, truncated toward zero.
// 5. Square caps lengthen the line by half a pixel at both ends, the start's minor coordinate
//    going back half a step with it (without that, 4 lines in 10 differed).
// 6. A pixel is drawn for each major coordinate m whose centre the lengthened line covers:
//    floor(start + 1/2) <= m < floor(end + 1/2), both in pixels, the line's ends ordered by the
//    major axis. For the first of them the minor coordinate is moved to the pixel's centre, with
//    half a unit of 26.6 more when it grows (without that, 1 in 5 differed), and the minor
//    pixel is its floor; each further pixel adds the step.
//
// An integer end point is a pixel's centre, so a line includes both of its end points. Qt skips
// the pixels outside its clip one by one; this walk starts and stops at the clip's edges on the
// major axis, which leaves the same pixels.

namespace {

    // 26.6 fixed point, truncated toward zero as a conversion to int truncates. The rough clip
    // leaves only coordinates near the surface, but a corner case of its arithmetic must not make
    // the conversion undefined.
    std::int64_t toFixed26(double value)
    {
        const double scaled = value * 64.0;
        if (!(scaled > -2147483648.0))
            return -2147483647 - 1;
        if (!(scaled < 2147483647.0))
            return 2147483647;
        return static_cast<std::int32_t>(scaled);
    }

    // The rough clip to the surface with a pixel to spare, in double and in this order: the end
    // points it moves are where the fixed-point walk starts, so they must be computed exactly so.
    // False when the line misses the surface.
    bool clipRoughly(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax,
        double ymin, double ymax)
    {
        if (x1 < xmin) {
            if (x2 <= xmin)
                return false;
            y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
            x1 = xmin;
        } else if (x1 > xmax) {
            if (x2 >= xmax)
                return false;
            y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
            x1 = xmax;
        }
        if (x2 < xmin) {
            y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
            x2 = xmin;
        } else if (x2 > xmax) {
            y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
            x2 = xmax;
        }
        if (y1 < ymin) {
            if (y2 <= ymin)
                return false;
            x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
            y1 = ymin;
        } else if (y1 > ymax) {
            if (y2 >= ymax)
                return false;
            x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
            y1 = ymax;
        }
        if (y2 < ymin) {
            x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
            y2 = ymin;
        } else if (y2 > ymax) {
            x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
            y2 = ymax;
        }
        return true;
    }

    // The walk along the major axis, written for a line that runs mostly down (major y, minor x);
    // the other case swaps the axes in the two callbacks. Both ends in 26.6.
    template <typename Plot>
    void walk(std::int64_t major1, std::int64_t minor1, std::int64_t major2, std::int64_t minor2,
        std::int32_t majorFrom, std::int32_t majorTo, Plot plot)
    {
        if (major1 > major2) {
            std::swap(major1, major2);
            std::swap(minor1, minor2);
        }
        // The minor coordinate's change per pixel, in 16.16.
        const std::int64_t increment = (minor2 - minor1) * 65536 / (major2 - major1);
        std::int64_t minor = minor1 * 1024; // 16.16
        // Square caps: half a pixel more at each end.
        major1 -= 32;
        minor -= increment >> 1;
        major2 += 32;
        const std::int64_t first = (major1 + 32) >> 6, end = (major2 + 32) >> 6;
        if (first == end)
            return;
        const std::int64_t round = increment > 0 ? 32 : 0;
        minor += (((first << 6) + round - major1) * increment) >> 6;
        // Only the part inside the clip's span of the major axis.
        const std::int64_t from = std::max<std::int64_t>(first, majorFrom);
        const std::int64_t to = std::min<std::int64_t>(end, majorTo);
        minor += (from - first) * increment;
        for (std::int64_t major = from; major < to; ++major, minor += increment)
            plot(static_cast<std::int32_t>(major), static_cast<std::int32_t>(minor >> 16));
    }

} // namespace

void drawAliasedLine(PixelView surface, const PixelRect& clip, Pixel colour, std::int32_t x1,
    std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    if (clip.isEmpty() || surface.isNull())
        return;
    if (x1 == x2 && y1 == y2) {
        if (clip.contains(x1, y1))
            surface.line(y1)[x1] = colour;
        return;
    }
    double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    if (!clipRoughly(fx1, fy1, fx2, fy2, -1.0, double(surface.width) + 1.0, -1.0,
            double(surface.height) + 1.0))
        return;
    const std::int64_t ax = toFixed26(fx1), ay = toFixed26(fy1);
    const std::int64_t bx = toFixed26(fx2), by = toFixed26(fy2);
    const std::int64_t dx = std::abs(bx - ax), dy = std::abs(by - ay);
    if (dx < dy) {
        walk(ay, ax, by, bx, clip.top, clip.bottom, [&](std::int32_t y, std::int32_t x) {
            if (x >= clip.left && x < clip.right)
                surface.line(y)[x] = colour;
        });
    } else if (dx != 0) {
        walk(ax, ay, bx, by, clip.left, clip.right, [&](std::int32_t x, std::int32_t y) {
            if (y >= clip.top && y < clip.bottom)
                surface.line(y)[x] = colour;
        });
    }
}

} // namespace frostelle
