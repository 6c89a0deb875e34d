#pragma once

#include "QTestTry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace frostelle::test {

// Qt 6.4's Wayland client can destroy a window's frame callback twice, and abort in
// QWaylandWindow::reset, when the compositor answers the window's last frame just as the window
// goes (seen under the sanitizers' load, beside other tests). A test lets the answer come first:
// on Wayland an update request is delivered only once the frame the window waits for has been
// answered. Elsewhere, and for a window not shown, there is nothing to wait for.
inline void settleFrames(QWidget* widget)
{
    if (!widget || !widget->isVisible() || QGuiApplication::platformName() != u"wayland")
        return;
    QWindow* window = widget->window()->windowHandle();
    if (!window)
        return;
    struct UpdateSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen = seen || event->type() == QEvent::UpdateRequest;
            return false;
        }
    } watch;
    window->installEventFilter(&watch);
    window->requestUpdate();
    if (!QTest::qWaitFor([&watch] { return watch.seen; }, 10000))
        qWarning("no update request within 10 s: the window goes with its frame unanswered");
    window->removeEventFilter(&watch);
}

} // namespace frostelle::test
