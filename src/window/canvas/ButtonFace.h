#pragma once

#include <QColor>

namespace frostelle {

// The button face colour of the desktop's palette: the form's colour, and so the colour of
// everything the snowflake is drawn on.
QColor buttonFace();

} // namespace frostelle
