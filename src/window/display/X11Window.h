#pragma once

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QMargins>
#include <QWindow>

#include <functional>
#include <optional>

namespace frostelle::x11 {

// What the form needs of an X11 desktop that Qt does not offer in the screen's own pixels. Every
// function is harmless on another platform: there it does nothing and knows nothing.

// Whether the program runs on an X server.
bool available();

// The window manager's frame round a top-level window, in the screen's pixels, as the manager
// has announced it (_NET_FRAME_EXTENTS); nothing until it has framed the window, and nothing
// without a window manager.
std::optional<QMargins> frameExtents(WId window);

// Whether a window manager runs on the window's screen: it is the one client that redirects the
// root window's substructure (EWMH or not, _NET_SUPPORTING_WM_CHECK aside).
bool windowManagerRunning(WId window);

// The window's size as the X server has it, in the screen's pixels. Qt keeps sizes in its own
// pixels, rounded, so that at a scale factor of 1.5 a window 1000 screen pixels wide is 667 of
// them, which make 1001 again.
std::optional<QSize> windowSize(WId window);

// The colour the X server fills newly uncovered parts of the window with, before the program
// has painted them.
void setBackground(WId window, const QColor& color);

// Calls back whenever the window manager announces a new frame for one window, and whenever the
// X server reports a new size for it: under a window manager that can come long after Qt has
// taken on the size it asked for.
class WindowWatcher : public QAbstractNativeEventFilter {
public:
    WindowWatcher(WId window, std::function<void()> framed, std::function<void()> resized);
    ~WindowWatcher() override;
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    WId window_;
    std::uint32_t atom_ = 0;
    std::function<void()> framed_;
    std::function<void()> resized_;
};

} // namespace frostelle::x11
