#include "FrostellenUnit.h"
#include "QTestTry.h"
#include "TApplication.h"
#include "TSpinEdit.h"
#include "WaylandFrames.h"

#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>

#include <memory>

using namespace frostelle;

namespace {

void closeWhenSettled(std::unique_ptr<QWidget>& window)
{
    test::settleFrames(window.get());
    window.reset();
}

} // namespace

// Keys, composed text, clicks and the context menu on the real form: Enter presses the focused
// button, composed text meets the depth control's typing rule, a click never selects the whole
// depth, and the control's own menu is not a focus change.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyPressesTheFocusedButton_data();
    void keyPressesTheFocusedButton();
    void enterInTheDepthPressesNothing();
    void composedTextMeetsTheTypingRule_data();
    void composedTextMeetsTheTypingRule();
    void activationSelectsOnlyWithoutAClick_data();
    void activationSelectsOnlyWithoutAClick();
    void contextMenuLeavesTheDepthAsTyped();
    void contextMenuIsGerman();

private:
    TSpinEdit* depth() const { return form_->findChild<TSpinEdit*>("TiefenSpinEdit"); }
    QLineEdit* editor() const { return depth()->editor(); }
    QPushButton* button() const { return form_->findChild<QPushButton*>("ZeichnenButton"); }
    // Opens the depth field's context menu with a right click and hands the open menu to inspect,
    // then closes it.
    void withContextMenu(const std::function<void(QMenu*)>& inspect);

    TFrostellenForm* form_ = nullptr;
};

void KeyboardTest::init()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    form_ = new TFrostellenForm;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->activateWindow();
    QTRY_VERIFY(editor()->hasFocus());
}

void KeyboardTest::cleanup()
{
    test::settleFrames(form_);
    delete form_;
    form_ = nullptr;
    QLocale::setDefault(QLocale::c());
}

void KeyboardTest::keyPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // clang-format off
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    // clang-format on
}

void KeyboardTest::keyPressesTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    editor()->setText("25");
    QTest::keyClick(editor(), Qt::Key_Tab);
    QTRY_VERIFY(button()->hasFocus());
    QCOMPARE(depth()->text(), QString("12"));
    QSignalSpy clicked(button(), &QPushButton::clicked);
    const QImage before = form_->picture();

    QTest::keyClick(button(), Qt::Key(key), modifiers);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(form_->picture() != before);
    QVERIFY(button()->hasFocus());
}

void KeyboardTest::enterInTheDepthPressesNothing()
{
    QSignalSpy clicked(button(), &QPushButton::clicked);
    QSignalSpy refused(depth(), &TSpinEdit::refused);
    editor()->setText("4");
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClick(editor(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(refused.count(), 2);
    QCOMPARE(depth()->text(), QString("4"));
}

void KeyboardTest::composedTextMeetsTheTypingRule_data()
{
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("text"); // after "4" and the event, cursor at the end
    QTest::addColumn<int>("refusals");
    // clang-format off
    QTest::newRow("dead acute, e") << "" << QString::fromUtf8("é") << "4" << 1;
    QTest::newRow("dead circumflex, 1") << "" << QString::fromUtf8("¹") << "4" << 1;
    QTest::newRow("Compose - - .") << "" << QString::fromUtf8("–") << "4" << 1;
    QTest::newRow("a digit composed") << "" << "5" << "45" << 0;
    QTest::newRow("a sign composed") << "" << "-" << "4-" << 0;
    QTest::newRow("the decimal comma") << "" << "," << "4," << 0;
    QTest::newRow("digit and letter") << "" << "5x" << "4" << 1;
    QTest::newRow("preedit only") << QString::fromUtf8("´") << "" << "4" << 0;
    // clang-format on
}

void KeyboardTest::composedTextMeetsTheTypingRule()
{
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    QFETCH(QString, text);
    QFETCH(int, refusals);

    editor()->setText("4");
    editor()->end(false);
    QSignalSpy refused(depth(), &TSpinEdit::refused);
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(editor(), &event);

    QCOMPARE(refused.count(), refusals);
    QCOMPARE(depth()->text(), text);
}

void KeyboardTest::activationSelectsOnlyWithoutAClick_data()
{
    QTest::addColumn<bool>("clickBefore"); // the press arrives before the window is activated
    QTest::addColumn<bool>("clickAfter");
    QTest::addColumn<QString>("selected");
    // clang-format off
    QTest::newRow("click activates the window") << true << false << "";
    QTest::newRow("activated, then clicked") << false << true << "";
    QTest::newRow("activated without a click") << false << false << "25";
    // clang-format on
}

void KeyboardTest::activationSelectsOnlyWithoutAClick()
{
    QFETCH(bool, clickBefore);
    QFETCH(bool, clickAfter);
    QFETCH(QString, selected);

    editor()->setText("25");
    // Another window takes the focus and goes away again.
    auto other = std::make_unique<QWidget>();
    other->setGeometry(10, 10, 50, 50);
    other->show();
    QVERIFY(QTest::qWaitForWindowExposed(other.get()));
    other->activateWindow();
    QTRY_VERIFY(!form_->isActiveWindow());
    QCOMPARE(editor()->text(), QString("12")); // leaving the window held the range
    editor()->setText("25");

    const QPoint leftEdge(2, editor()->height() / 2);
    if (clickBefore)
        QTest::mouseClick(editor(), Qt::LeftButton, {}, leftEdge);
    closeWhenSettled(other);
    form_->activateWindow();
    QTRY_VERIFY(form_->isActiveWindow());
    QTRY_VERIFY(editor()->hasFocus());
    if (clickAfter)
        QTest::mouseClick(editor(), Qt::LeftButton, {}, leftEdge);
    QCOMPARE(editor()->selectedText(), selected);

    // A later activation by the keyboard selects the whole depth again.
    if (clickBefore) {
        auto third = std::make_unique<QWidget>();
        third->show();
        QVERIFY(QTest::qWaitForWindowExposed(third.get()));
        third->activateWindow();
        QTRY_VERIFY(!form_->isActiveWindow());
        closeWhenSettled(third);
        form_->activateWindow();
        QTRY_VERIFY(editor()->hasFocus());
        QCOMPARE(editor()->selectedText(), editor()->text());
    }
}

void KeyboardTest::withContextMenu(const std::function<void(QMenu*)>& inspect)
{
    // Through the window, as the platform delivers it, so that the click asks for the menu, which
    // is open when the click returns. It is inspected and closed before the event loop runs again:
    // on Wayland a click that comes from no input device gives the menu no popup grab, so it is a
    // window of its own, and a compositor would activate it once it is drawn, deactivating the
    // form. A real right click opens a popup that leaves the form active.
    const QPoint point = editor()->mapTo(form_, QPoint(5, editor()->height() / 2));
    QTest::mouseClick(form_->windowHandle(), Qt::RightButton, {}, point);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    inspect(menu);
    menu->close();
    QVERIFY(!QApplication::activePopupWidget());
}

void KeyboardTest::contextMenuLeavesTheDepthAsTyped()
{
    editor()->setText("");
    QTest::keyClicks(editor(), "25");
    QString whileOpen;
    withContextMenu([&](QMenu*) { whileOpen = editor()->text(); });
    QCOMPARE(whileOpen, QString("25"));
    QTRY_VERIFY(editor()->hasFocus());
    QCOMPARE(editor()->text(), QString("25"));
    // The menu neither moved the cursor nor selected: typing goes on where it stopped.
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QCOMPARE(editor()->text(), QString("2"));

    // Leaving for the button still holds the range.
    QTest::keyClicks(editor(), "5");
    QTest::mouseClick(button(), Qt::LeftButton);
    QCOMPARE(depth()->text(), QString("12"));
}

void KeyboardTest::contextMenuIsGerman()
{
    // Without them the program shows Qt's English texts, as TApplication allows.
    QTranslator german;
    if (!german.load(
            QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QSKIP("Qt's German translations (qtbase_de.qm, qt6-translations-l10n) are not installed");
    QStringList texts;
    withContextMenu([&](QMenu* menu) {
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0);
    });
    QCOMPARE(texts,
        QStringList({ "&Rückgängig", "Wieder&herstellen", "&Ausschneiden", "&Kopieren", "Einf&ügen",
            "Löschen", "Alles auswählen" }));
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    KeyboardTest test;
    return test::endTest(QTest::qExec(&test, argc, argv));
}

#include "tst_keyboard.moc"
