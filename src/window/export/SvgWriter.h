#pragma once

#include "PressPicture.h"

class QIODevice;

namespace frostelle {

// Writes the drawing area of a press as an SVG document of the same pixel size, the text that
// svgDocument makes of it (SvgDocument.h), in the form's colour and the canvas's pen colour.
// False when the device did not take all of it.
bool writeSvg(QIODevice& device, const PressPicture& press);

} // namespace frostelle
