#pragma once

#include <QRgb>

namespace frostelle {

// The pen of every press, wherever it goes: the figure and the clearing rectangle's outline on
// the canvas, in the SVG and the PDF, and on paper. What it draws on is the form's colour, the
// desktop's button face (ButtonFace.h), which a kept press holds as PressPicture::background.
inline constexpr QRgb penColor = qRgb(0, 0, 0);

} // namespace frostelle
