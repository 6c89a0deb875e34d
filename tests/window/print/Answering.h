#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace frostelle::test {

// A failed check inside a modal dialog's answer returns from the answer only: the dialog stays
// open, its event loop runs on, and the test ends at ctest's timeout rather than at its check. So
// while an action runs, every modal widget that opens is looked at: the first of the type waited
// for is answered; once a check has failed, or an answer left its widget open, or a widget opens
// that nobody waits for, every modal widget is closed, the failure named, and the action returns.
// The test function then ends with VERIFY_OPENED or VERIFY_NOT_OPENED.
namespace answering {

    // One wait for a modal widget, of those running one inside the other's action.
    struct Wait {
        std::function<bool(QWidget*)> fits;
        std::function<void(QWidget*)> answer;
        bool each = false; // every one that fits, not the first only
        int came = 0;
        QPointer<QWidget> answered;
    };

    inline std::vector<Wait*>& waits()
    {
        static std::vector<Wait*> open;
        return open;
    }

    // Innermost first, so that a box a dialog's answer opens is closed before the dialog.
    inline void closeAll()
    {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            if (QApplication::activeModalWidget() == modal)
                break; // it will not close; its loop ends with the action
        }
    }

    inline QString describe(QWidget* widget)
    {
        QString text = QString::fromUtf8(widget->metaObject()->className());
        if (!widget->objectName().isEmpty())
            text += QStringLiteral(" \"%1\"").arg(widget->objectName());
        if (const QVariant said = widget->property("text"); said.isValid())
            text += QStringLiteral(" saying \"%1\"").arg(said.toString());
        return text;
    }

    inline void fail(const QString& message)
    {
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    }

    // Called by the innermost wait's timer: the modal widget on top goes to the innermost wait
    // that fits it and has not been answered yet.
    inline void look()
    {
        if (QTest::currentTestFailed()) {
            closeAll();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto& open = waits();
        for (auto wait = open.rbegin(); wait != open.rend(); ++wait) {
            if ((*wait)->answered == modal)
                return; // on its way out: its loop returns once the timer's tick is through
        }
        for (auto wait = open.rbegin(); wait != open.rend(); ++wait) {
            Wait& one = **wait;
            if ((one.came > 0 && !one.each) || !one.fits(modal))
                continue;
            ++one.came;
            one.answered = modal;
            one.answer(modal);
            if (!QTest::currentTestFailed() && one.answered && one.answered->isVisible())
                fail(QStringLiteral("the answer left the %1 open").arg(describe(modal)));
            if (QTest::currentTestFailed())
                closeAll();
            return;
        }
        fail(QStringLiteral("a %1 opened that the test does not answer").arg(describe(modal)));
        closeAll();
    }

} // namespace answering

namespace answering {
    template <class T>
    int run(bool each, const std::function<void()>& action, const std::function<void(T*)>& answer);
}

// Runs action and answers the first modal widget of type T it opens with answer; returns whether
// one came. The widget is looked for again and again until it is there, so one that takes its
// time to open is still answered; when none comes, action returns by itself.
template <class T>
bool whileOpen(const std::function<void()>& action, const std::function<void(T*)>& answer)
{
    return answering::run<T>(false, action, answer) > 0;
}

// The same for every modal widget of type T that opens while action runs; returns how many came.
template <class T>
int whileEachOpen(const std::function<void()>& action, const std::function<void(T*)>& answer)
{
    return answering::run<T>(true, action, answer);
}

template <class T>
int answering::run(
    bool each, const std::function<void()>& action, const std::function<void(T*)>& answer)
{
    answering::Wait wait;
    wait.each = each;
    wait.fits = [](QWidget* widget) { return qobject_cast<T*>(widget) != nullptr; };
    wait.answer = [&answer](QWidget* widget) { answer(qobject_cast<T*>(widget)); };
    auto& open = answering::waits();
    open.push_back(&wait);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&wait] {
        if (answering::waits().back() == &wait)
            answering::look();
    });
    poll.start();
    action();
    QTest::qWait(50); // a modal loop that was to open has opened and closed by now
    poll.stop();
    open.pop_back();
    return wait.came;
}

} // namespace frostelle::test

// The ends of a test function's whileOpen: a check that failed while it ran ends the function here,
// with that check's message; otherwise the widget came (or, for the second, did not).
#define VERIFY_OPENED(...)                                                                         \
    do {                                                                                           \
        const bool opened_ = (__VA_ARGS__);                                                        \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
        QVERIFY2(opened_, "the modal widget waited for did not open");                             \
    } while (false)
#define VERIFY_NOT_OPENED(...)                                                                     \
    do {                                                                                           \
        const bool opened_ = (__VA_ARGS__);                                                        \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
        QVERIFY2(!opened_, "a modal widget opened that should not have");                          \
    } while (false)
