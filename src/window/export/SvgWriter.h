#pragma once

#include "PressPicture.h"

class QIODevice;

namespace frostelle {

// Writes the drawing area of a press as an SVG document of the same pixel size: a rectangle in
// the form's colour, the outline the clearing rectangle leaves (the black line along the top,
// and any other edge that falls inside the area), and the figure as a path with the id "figure"
// through the MoveTo point and every kept LineTo point. Beyond 32000 points the figure goes on in
// further paths of the class "figure", each starting at the last point of the one before, since
// Qt's renderer cuts longer paths short. A point stands for its pixel, so
// it is written as the pixel's centre, x + 0.5 and y + 0.5 from the area's top left corner; lines
// are one pixel wide with square caps and crisp edges, as the canvas paints them.
// False when the device did not take all of it.
bool writeSvg(QIODevice& device, const PressPicture& press);

} // namespace frostelle
