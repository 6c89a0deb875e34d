#pragma once

#include <QSize>

#include <optional>

struct wl_display;

namespace frostelle::wayland {

// The frame a Wayland compositor draws round a top-level window itself, where the window asks for
// it (xdg-decoration's server-side mode): how much wider and how much taller than the client it
// makes the window, in the compositor's pixels. Qt knows only a frame it draws itself, and reports
// none here. Nothing where the compositor draws no frame or does not tell its size, and nothing on
// other platforms.
//
// No message of the protocols names the frame's size. A compositor that bounds a new window to
// the screen's free area says how large its client may be (xdg_toplevel.configure_bounds): once
// for a window it frames, once for one it does not. The two differ by the frame. Both windows are
// made for the asking and never shown, on Qt's own connection.
std::optional<QSize> serverDecoration();

// The same asked on a connection of the caller's, which other threads may read and dispatch: the
// probe's objects answer on an event queue of their own. The compositor's sizes are in its
// logical pixels, outputScale of the buffer's each. Nothing without a connection.
std::optional<QSize> serverDecoration(wl_display* display, int outputScale);

} // namespace frostelle::wayland
