#include "ButtonFace.h"

#include <QGuiApplication>
#include <QPalette>

namespace frostelle {

// The application's palette, as the widgets have it too: a widget application starts from the
// same platform theme, so a program without widgets paints its pictures in the window's colour.
QColor buttonFace() { return QGuiApplication::palette().color(QPalette::Button); }

} // namespace frostelle
