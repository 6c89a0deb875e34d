#pragma once

#include "PixelPoint.h"
#include "WindowGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace frostelle {

// The drawing area of a press as an SVG document of the same pixel size: a rectangle in the
// form's colour, the outline the clearing rectangle leaves (the black line along the top, and any
// other edge that falls inside the area), and the figure as a path with the id "figure" through
// the pen's path (the MoveTo point and every kept LineTo point, in client coordinates). Beyond
// 32000 points the figure goes on in further paths of the class "figure", each starting at the
// last point of the one before, since Qt's renderer cuts longer paths short. A point stands for
// its pixel, so it is written as the pixel's centre, x + 0.5 and y + 0.5 from the area's top left
// corner; lines are one pixel wide with square caps and crisp edges, as the canvas paints them.
// The colours are 0xRRGGBB (anything above is left out). The same text for the window's file and
// the page's, so that both save the same bytes for the same press.
std::string svgDocument(const WindowGeometry& geometry, const std::vector<PixelPoint>& path,
    std::uint32_t backgroundRgb, std::uint32_t penRgb);

} // namespace frostelle
