#pragma once

#include "QTestTry.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace frostelle::test {

// Runs action and answers the first modal widget of type T it opens with answer; returns whether
// one came. The widget is looked for again and again until it is there, so one that takes its
// time to open is still answered and cannot keep the test waiting; when none comes, action
// returns by itself.
template <class T>
bool whileOpen(const std::function<void()>& action, const std::function<void(T*)>& answer)
{
    bool came = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll.stop();
            came = true;
            answer(widget);
        }
    });
    poll.start();
    action();
    QTest::qWait(50); // a modal loop that was to open has opened and closed by now
    return came;
}

} // namespace frostelle::test
