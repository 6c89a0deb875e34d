#pragma once

#include "PressPicture.h"

#include <QPolygonF>

class QIODevice;

namespace frostelle {

// The figure's points in the drawing area's own coordinates, each at its pixel's centre (x + 0.5
// and y + 0.5 from the area's top left corner), as the SVG has them: the MoveTo point, then every
// kept LineTo point.
QPolygonF figurePoints(const PressPicture& press);

// Writes the drawing area of a press as a one-page PDF of the SVG's picture: the rectangle in the
// form's colour, the clearing rectangle's outline and the figure, as vectors, one-pixel lines with
// square caps. The page is the drawing area at 96 pixels per inch, a pixel 0.75 pt, to the
// fraction of a point, so that a document includes it at the size the window showed; it holds no
// font and no raster image. False when the device did not take all of it.
bool writePdf(QIODevice& device, const PressPicture& press);

} // namespace frostelle
