#pragma once

#include "PressPicture.h"

class QIODevice;

namespace frostelle {

// Writes the drawing area of a press as a one-page PDF of the SVG's picture: the rectangle in the
// form's colour, the clearing rectangle's outline and the figure, as vectors, one-pixel lines with
// square caps. The page is the drawing area at 96 pixels per inch, a pixel 0.75 pt, to the
// fraction of a point, so that a document includes it at the size the window showed; it holds no
// font and no raster image. False when the device did not take all of it.
bool writePdf(QIODevice& device, const PressPicture& press);

} // namespace frostelle
