#pragma once

#include <QByteArray>
#include <QStringList>

namespace frostelle {

// Whether the window has a display to open on, asked before Qt, which would abort without one.
// The platform and the X display come from -platform and -display among the program's arguments,
// else from the environment, as Qt takes them; for a list such as "wayland;xcb" each is tried. A
// connection handed down by the compositor (WAYLAND_SOCKET) wins over WAYLAND_DISPLAY, as in
// libwayland.
// Empty when a display answers (or the platform is one whose problems Qt reports itself); else
// one line saying which display is missing and why.
QByteArray displayProblem(const QStringList& arguments);

} // namespace frostelle
