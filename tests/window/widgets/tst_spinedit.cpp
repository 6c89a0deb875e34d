#include "QTestTry.h"
#include "TSpinEdit.h"
#include "WaylandFrames.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>

using frostelle::TSpinEdit;

// The depth control as the drawing depends on it: what may be typed, how its text reads, the
// arrows, and what leaving it does.
class SpinEditTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void behaviour_data();
    void behaviour();

    void arrowButtonsSitAtTheRightEndAndTakeNoFocus();
    void arrowButtonsRepeatAfterHold();
    void focusByKeyboardSelectsTheText();
    void focusByMouseDoesNotSelectTheText();
    void goingWithTheFocusChangesNoText();

private:
    // Parent of the two widgets below, which are therefore deleted with it; all three pointers are
    // set anew by init().
    QWidget* window_ = nullptr;
    TSpinEdit* spin_ = nullptr;
    QLineEdit* other_ = nullptr;
};

void SpinEditTest::init()
{
    // German, so that the decimal separator is a comma as in "1,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    window_ = new QWidget;
    spin_ = new TSpinEdit(window_);
    spin_->setGeometry(8, 80, 49, 22);
    // The limits that the expected values in behaviour_data() rest on: 25 is brought down to 12
    // and -3 up to 0.
    spin_->setMinValue(0);
    spin_->setMaxValue(12);
    other_ = new QLineEdit(window_);
    other_->setGeometry(8, 140, 49, 22);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    window_->activateWindow();
    // Tests start with the focus inside the control, so that moving it to other_ later really is a
    // departure. The control hands its focus on to its editor, which is why the editor is the one
    // asked.
    spin_->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(spin_->editor()->hasFocus());
}

void SpinEditTest::cleanup()
{
    frostelle::test::settleFrames(window_);
    delete window_;
    // The default locale belongs to the whole process, so the German one must not outlast the
    // test.
    QLocale::setDefault(QLocale::c());
}

void SpinEditTest::behaviour_data()
{
    QTest::addColumn<QString>("start"); // the text before, cursor at its end
    QTest::addColumn<QString>("typed"); // characters typed, "\r" for Enter
    QTest::addColumn<QString>("pasted");
    // "", "leave", "up", "down", "upKey", "downKey", "upButton" or "downButton"
    QTest::addColumn<QString>("action");
    // The last three columns are the state expected after typing, pasting and the action. Text and
    // value can disagree: text that does not read as a whole number is kept as it is and has the
    // value 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("refusals");

    // clang-format off
    QTest::newRow("digits typed") << "" << "7" << "" << "" << "7" << 7 << 0;
    QTest::newRow("letter refused") << "4" << "a" << "" << "" << "4" << 4 << 1;
    QTest::newRow("Enter refused") << "4" << "\r" << "" << "" << "4" << 4 << 1;
    // Typing is filtered character by character, not by whether the whole makes a number: all four
    // pass here, yet the result reads as 0.
    QTest::newRow("signs and comma pass") << "" << "+-,1" << "" << "" << "+-,1" << 0 << 0;
    QTest::newRow("point refused in German") << "1" << "." << "" << "" << "1" << 1 << 1;
    // Pasted text does not go through the filter for typed characters, so the letters arrive
    // without a refusal.
    QTest::newRow("pasted word kept") << "" << "" << "Wort" << "leave" << "Wort" << 0 << 0;
    QTest::newRow("25 left becomes 12") << "" << "25" << "" << "leave" << "12" << 12 << 0;
    QTest::newRow("-3 left becomes 0") << "" << "-3" << "" << "leave" << "0" << 0 << 0;
    // Leaving corrects only text that reads as a whole number; "1,5" does not, so it stays
    // although its value is 0.
    QTest::newRow("1,5 left unchanged") << "" << "1,5" << "" << "leave" << "1,5" << 0 << 0;
    QTest::newRow("empty left unchanged") << "" << "" << "" << "leave" << "" << 0 << 0;
    // A number already in range is not rewritten on leaving: the blanks and the sign stay, and so
    // do "-0" and "0x0C" below.
    QTest::newRow("blanks and plus") << "" << "" << "  +7" << "leave" << "  +7" << 7 << 0;
    QTest::newRow("minus zero") << "" << "-0" << "" << "leave" << "-0" << 0 << 0;
    QTest::newRow("0x hex") << "" << "" << "0x0C" << "leave" << "0x0C" << 12 << 0;
    QTest::newRow("dollar hex") << "" << "" << "$c" << "" << "$c" << 12 << 0;
    // Hexadecimal 10 is 16, above the maximum, so leaving replaces it with the limit, written in
    // decimal.
    QTest::newRow("hex out of range left") << "" << "" << "$10" << "leave" << "12" << 12 << 0;
    // Blanks are accepted before a number but not after it.
    QTest::newRow("trailing blank") << "" << "" << "7 " << "leave" << "7 " << 0 << 0;
    QTest::newRow("beyond 32 bits") << "" << "99999999999" << "" << "leave" << "99999999999" << 0 << 0;
    // One past the largest 32-bit integer is no longer a number, so it is not clamped to 12. The
    // smallest one, two rows down, still is a number and becomes 0.
    QTest::newRow("2^31") << "" << "2147483648" << "" << "leave" << "2147483648" << 0 << 0;
    QTest::newRow("below -2^31") << "" << "-2147483649" << "" << "leave" << "-2147483649" << 0 << 0;
    QTest::newRow("-2^31 is a number") << "" << "-2147483648" << "" << "leave" << "0" << 0 << 0;
    // A word counts as 0, so one step up gives 1.
    QTest::newRow("up from a word") << "" << "" << "Wort" << "up" << "1" << 1 << 0;
    QTest::newRow("up from 25") << "" << "25" << "" << "up" << "12" << 12 << 0;
    // Adding 1 to this value would overflow a 32-bit int; the step must still end at the maximum.
    QTest::newRow("up from 2^31-1") << "" << "2147483647" << "" << "up" << "12" << 12 << 0;
    QTest::newRow("down from 0") << "" << "0" << "" << "down" << "0" << 0 << 0;
    QTest::newRow("down from -3") << "" << "-3" << "" << "down" << "0" << 0 << 0;
    QTest::newRow("Up key from 11") << "" << "11" << "" << "upKey" << "12" << 12 << 0;
    QTest::newRow("Down key from 5") << "" << "5" << "" << "downKey" << "4" << 4 << 0;
    QTest::newRow("up button from 3") << "" << "3" << "" << "upButton" << "4" << 4 << 0;
    // A step writes its result in decimal, even from hexadecimal text.
    QTest::newRow("down button from hex") << "" << "" << "$9" << "downButton" << "8" << 8 << 0;
    // clang-format on
}

void SpinEditTest::behaviour()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(int, refusals);

    QLineEdit* editor = spin_->editor();
    editor->setText(start);
    editor->end(false);
    // Created only after the start text is in place, so that it counts just the refusals caused by
    // the row's own input.
    QSignalSpy refused(spin_, &TSpinEdit::refused);

    for (const QChar c : typed) {
        if (c == u'\r')
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::keyClicks(editor, QString(c));
    }
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }

    if (action == "leave") {
        // The focus change may arrive with a delay, so the comparisons wait until the other field
        // has it.
        other_->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(other_->hasFocus());
    } else if (action == "up" || action == "down") {
        spin_->stepBy(action == "up" ? 1 : -1);
    } else if (action == "upKey" || action == "downKey") {
        QTest::keyClick(editor, action == "upKey" ? Qt::Key_Up : Qt::Key_Down);
    } else if (action == "upButton" || action == "downButton") {
        QTest::mouseClick(
            action == "upButton" ? spin_->upButton() : spin_->downButton(), Qt::LeftButton);
    }

    QCOMPARE(spin_->text(), text);
    QCOMPARE(spin_->Value(), value);
    QCOMPARE(refused.count(), refusals);
}

void SpinEditTest::arrowButtonsSitAtTheRightEndAndTakeNoFocus()
{
    for (QToolButton* button : { spin_->upButton(), spin_->downButton() }) {
        QCOMPARE(button->width(), TSpinEdit::buttonWidth);
        QCOMPARE(button->x() + button->width(), spin_->width());
        // With a focus policy of its own, a click on an arrow would take the focus from the editor
        // and count as leaving the control.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
}

void SpinEditTest::arrowButtonsRepeatAfterHold()
{
    // The values the buttons are given, exactly: a timing alone lets a delay of 500 ms through
    // on a fast machine as often as not.
    for (const QToolButton* button : { spin_->upButton(), spin_->downButton() }) {
        QVERIFY(button->autoRepeat());
        QCOMPARE(button->autoRepeatDelay(), 400);
        QCOMPARE(button->autoRepeatInterval(), 100);
    }
    // Four holds, each until five repeats have come, on the real clock. A timer never fires
    // early by more than Qt's coarse 5 %, but a loaded machine may deliver it late, so every
    // time has a firm lower bound and the medians an upper one.
    QList<qint64> firstRepeats;
    QList<qint64> intervals;
    // A button to hold, the value to start from and the change expected from each step.
    struct Hold {
        QToolButton* button;
        int from;
        int step;
    };
    // Each hold starts at the far end of the range, leaving twelve steps. At a limit the text
    // would stop changing, and the repeats are observed through textChanged.
    const Hold holds[] = { { spin_->upButton(), 0, 1 }, { spin_->downButton(), 12, -1 },
        { spin_->upButton(), 0, 1 }, { spin_->downButton(), 12, -1 } };
    for (const Hold& hold : holds) {
        spin_->setValue(hold.from);
        QElapsedTimer clock;
        QList<qint64> times;
        QList<int> values;
        // Connected after setValue(), so the starting value is not recorded as a step.
        const auto connection = connect(spin_->editor(), &QLineEdit::textChanged, this, [&] {
            times.append(clock.elapsed());
            values.append(spin_->Value());
        });
        // A failing check returns from the function at once. The guard still disconnects the
        // lambda before the locals it refers to are gone.
        const auto disconnectAtEnd = qScopeGuard([&] { disconnect(connection); });
        clock.start();
        QTest::mousePress(hold.button, Qt::LeftButton);
        QCOMPARE(times.size(), 1); // the press itself steps at once
        // Six changes are the press and five repeats.
        QTRY_VERIFY_WITH_TIMEOUT(times.size() >= 6, 10000);
        QTest::mouseRelease(hold.button, Qt::LeftButton);
        // Counted after the release, since a slow machine may have delivered more than six by
        // then.
        const qsizetype steps = times.size();
        QTest::qWait(300); // long enough for three more repeats, had the release not stopped them

        QCOMPARE(times.size(), steps); // and the release adds none
        // Held from 0 the values run 1, 2, 3 and so on; from 12 they run 11, 10, 9.
        for (qsizetype i = 0; i < values.size(); ++i)
            QCOMPARE(values[i], hold.from + hold.step * int(i + 1));
        const qint64 firstRepeat = times[1] - times[0];
        QVERIFY2(
            firstRepeat >= 360, qPrintable(QString("first repeat after %1 ms").arg(firstRepeat)));
        firstRepeats.append(firstRepeat);
        // Starts at 2 because the gap between the first two times is the initial delay, not a
        // repeat interval.
        for (qsizetype i = 2; i < steps; ++i) {
            const qint64 interval = times[i] - times[i - 1];
            QVERIFY2(interval >= 80, qPrintable(QString("a repeat after %1 ms").arg(interval)));
            intervals.append(interval);
        }
    }
    // Takes its list by value, so sorting leaves the caller's order alone. With four first repeats
    // it picks the third smallest, so a single late one cannot fail the test.
    const auto median = [](QList<qint64> list) {
        std::sort(list.begin(), list.end());
        return list[list.size() / 2];
    };
    QVERIFY2(median(firstRepeats) <= 520,
        qPrintable(QString("first repeats after %1 ms").arg(median(firstRepeats))));
    QVERIFY2(median(intervals) <= 150,
        qPrintable(QString("repeats every %1 ms").arg(median(intervals))));
}

void SpinEditTest::focusByKeyboardSelectsTheText()
{
    spin_->editor()->setText("7");
    other_->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(other_->hasFocus());
    // Backtab stands for arriving by keyboard; the reason passed here is what sets this case apart
    // from a mouse click.
    spin_->setFocus(Qt::BacktabFocusReason);
    QTRY_VERIFY(spin_->editor()->hasFocus());
    QCOMPARE(spin_->editor()->selectedText(), QString("7"));

    // Typing a digit now replaces the depth.
    QTest::keyClicks(spin_->editor(), "3");
    // Without the selection the 3 would have joined the 7 instead of replacing it.
    QCOMPARE(spin_->text(), QString("3"));
}

void SpinEditTest::focusByMouseDoesNotSelectTheText()
{
    spin_->editor()->setText("7");
    other_->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(other_->hasFocus());
    // The focus has to come from a real click here, as setFocus() would not place the cursor the
    // way a mouse does.
    QTest::mouseClick(spin_->editor(), Qt::LeftButton, {}, QPoint(2, 5));
    QTRY_VERIFY(spin_->editor()->hasFocus());
    QVERIFY(spin_->editor()->selectedText().isEmpty());
}

void SpinEditTest::goingWithTheFocusChangesNoText()
{
    // The control's destructor has run by the time QWidget's takes the focus from the editor: a
    // depth out of range pulled back then would be the work of a control no longer there.
    spin_->editor()->setText("25");
    QVERIFY(spin_->editor()->hasFocus());
    QSignalSpy changed(spin_->editor(), &QLineEdit::textChanged);
    delete std::exchange(spin_, nullptr);
    QCOMPARE(changed.count(), 0);
}

FROSTELLE_TEST_MAIN(SpinEditTest)
#include "tst_spinedit.moc"
