#pragma once

#include "EndTest.h"
#include "QTestTry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace frostelle::test {

// Qt 6.4's Wayland client can destroy a window's frame callback twice, once on its frame thread
// and once in QWaylandWindow::reset, when the compositor answers the window's last frame just as
// the window goes or is hidden (seen under load, beside other tests). That breaks the
// connection's list of objects: an abort, or a hang then or at exit. For a window that the caller
// destroys or hides right after, this lets the answer come first: on Wayland an update request is
// delivered only once the frame the window waits for has been answered.
// - The window's painting is off meanwhile: a repaint asks for a frame once more, be it for a
//   change the test made, a blinking cursor or the focus leaving as the window goes.
// - An answer that came before the last repaint may still wait to be handled, and would hand out
//   the request while the repaint's own frame is unanswered: it is handled before the request.
// - The request is taken here and not passed on, since the window would repaint for it.
// - Should anything have painted all the same during the wait, the wait begins again.
// Elsewhere, and for a window not shown, there is nothing to wait for.
inline void settleFrames(QWidget* widget)
{
    if (!widget || !widget->isVisible() || QGuiApplication::platformName() != u"wayland")
        return;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    if (!window)
        return;
    struct Watch : QObject {
        QWindow* window = nullptr;
        QWidget* top = nullptr;
        bool seen = false;
        bool painted = false;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (object == window && event->type() == QEvent::UpdateRequest) {
                seen = true;
                return true;
            }
            if (event->type() == QEvent::Paint && object->isWidgetType()
                && static_cast<QWidget*>(object)->window() == top)
                painted = true;
            return false;
        }
    } watch;
    top->setUpdatesEnabled(false);
    QCoreApplication::sendPostedEvents();
    watch.window = window;
    watch.top = top;
    QCoreApplication::instance()->installEventFilter(&watch);
    const QDeadlineTimer deadline(10000);
    bool settled = false;
    while (!settled && !deadline.hasExpired()) {
        watch.seen = false;
        watch.painted = false;
        window->requestUpdate();
        if (!QTest::qWaitFor([&watch] { return watch.seen; }, int(deadline.remainingTime())))
            break;
        settled = !watch.painted;
    }
    QCoreApplication::instance()->removeEventFilter(&watch);
    // Only marks the window for a repaint, which the event loop would do.
    top->setUpdatesEnabled(true);
    if (!settled)
        qWarning("the window's frames were not answered within 10 s: it goes with one unanswered");
}

} // namespace frostelle::test
