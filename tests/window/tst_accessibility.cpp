/*
 * Reads the form through Qt's accessibility interfaces and writes one value back through them.
 * Each test gets its own form, shown and with the focus in the depth before the test body begins.
 * Controls are found by object name and handed to QAccessible; the interface's answers are then
 * compared with the control's caption, text, range and focus. Setting a value is checked in two
 * stages, right after the set and again once the focus has moved to the button. The application
 * object has to be initialised before the first form is made, which main sees to.
 */
#include "FrostellenUnit.h"
#include "QTestTry.h"
#include "TApplication.h"
#include "TSpinEdit.h"
#include "WaylandFrames.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace frostelle;

// What a screen reader is told about the form: the roles, names, the depth as a spin button with
// its value and range, and a value set through it behaving as if it had been typed.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around each test function and, where there is a data function,
    // around each of its rows, so no row sees the text another one left.
    void init();
    void cleanup();

    void rolesAndNames_data();
    void rolesAndNames();
    void depthIsASpinButtonWithItsRange();
    void arrowButtonsAreChildrenOfTheSpinButton();
    void settingTheValueIsTyping_data();
    void settingTheValueIsTyping();

private:
    TSpinEdit* depth() const { return form_->findChild<TSpinEdit*>("TiefenSpinEdit"); }
    static QAccessibleInterface* of(QObject* object)
    {
        // Qt keeps ownership of the interface, so callers use it and never delete it.
        return QAccessible::queryAccessibleInterface(object);
    }

    TFrostellenForm* form_ = nullptr;
};

void AccessibilityTest::init()
{
    form_ = new TFrostellenForm;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->activateWindow();
    // The window system grants activation some time after the request, so the focus is polled for.
    // Tests that read the focused state or move the focus away depend on it being here first.
    QTRY_VERIFY(depth()->editor()->hasFocus());
}

void AccessibilityTest::cleanup()
{
    // The form is passed on here, so this has to come before the delete.
    test::settleFrames(form_);
    delete form_;
    form_ = nullptr;
}

void AccessibilityTest::rolesAndNames_data()
{
    QTest::addColumn<QString>("object"); // object name, "" for the form
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("form") << "" << int(QAccessible::Window) << "Koch'sche Frostelle";
    QTest::newRow("panel") << "Panel" << int(QAccessible::Pane) << "";
    QTest::newRow("label") << "Label1" << int(QAccessible::StaticText) << "Tiefe:";
    // The expected name is Label1's caption, colon included.
    QTest::newRow("depth") << "TiefenSpinEdit" << int(QAccessible::SpinBox) << "Tiefe:";
    QTest::newRow("button") << "ZeichnenButton" << int(QAccessible::Button) << "Zeichnen";
    // clang-format on
}

void AccessibilityTest::rolesAndNames()
{
    QFETCH(QString, object);
    QFETCH(int, role);
    QFETCH(QString, name);

    // The form is not among its own children, so findChild could not return it; the empty name
    // selects it directly.
    QObject* target = object.isEmpty() ? form_ : form_->findChild<QObject*>(object);
    QVERIFY(target);
    QAccessibleInterface* iface = of(target);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void AccessibilityTest::depthIsASpinButtonWithItsRange()
{
    // Setting the text first shows that the reported value follows the editor and not just the
    // depth the form opened with.
    depth()->editor()->setText("7");
    QAccessibleInterface* iface = of(depth());
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 7);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 12);
    QCOMPARE(value->minimumStepSize().toInt(), 1);
    QCOMPARE(iface->text(QAccessible::Value), QString("7"));
    // The label that names it is told as its label.
    const auto labels = iface->relations(QAccessible::Label);
    // Each entry pairs an interface with its kind of relation, hence the second first below.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), form_->findChild<QObject*>("Label1"));
    // The focus is in it, as in its editor.
    QVERIFY(iface->state().focused);
    QVERIFY(iface->state().focusable);
}

void AccessibilityTest::arrowButtonsAreChildrenOfTheSpinButton()
{
    QAccessibleInterface* iface = of(depth());
    QStringList buttons;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (child->role() == QAccessible::Button)
            buttons << child->text(QAccessible::Name);
    }
    // Children of other roles were passed over, but the order of the buttons counts: up before
    // down.
    QCOMPARE(buttons, QStringList({ "Höher", "Niedriger" }));
    QCOMPARE(of(depth()->upButton())->text(QAccessible::Name), QString("Höher"));
    QCOMPARE(of(depth()->downButton())->text(QAccessible::Name), QString("Niedriger"));
}

void AccessibilityTest::settingTheValueIsTyping_data()
{
    QTest::addColumn<QVariant>("set");
    QTest::addColumn<QString>("text"); // the depth's text right after
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QString>("left"); // its text once the focus has left it
    // clang-format off
    QTest::newRow("in range") << QVariant(7) << "7" << 0 << "7";
    // The range is not applied while the focus stays: 25 stands as typed and becomes 12, the
    // maximum, only on leaving.
    QTest::newRow("above the range") << QVariant(25) << "25" << 0 << "12";
    QTest::newRow("below the range") << QVariant(-3) << "-3" << 0 << "0";
    QTest::newRow("a whole double") << QVariant(4.0) << "4" << 0 << "4";
    // The comma comes from the German locale the test sets. Unlike a whole number out of range,
    // the fraction is still there after the focus has left.
    QTest::newRow("a fraction") << QVariant(2.5) << "2,5" << 0 << "2,5";
    QTest::newRow("beyond 32 bits") << QVariant(1e20) << "100000000000000000000" << 0 << "100000000000000000000";
    // Five refusals for the five letters, and the 3 set beforehand stays.
    QTest::newRow("a word") << QVariant("zwölf") << "3" << 5 << "3";
    // clang-format on
}

void AccessibilityTest::settingTheValueIsTyping()
{
    QFETCH(QVariant, set);
    QFETCH(QString, text);
    QFETCH(int, refusals);
    QFETCH(QString, left);

    // Set before the value is, because its text depends on the locale; put back at the end, as the
    // default holds for the whole process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    depth()->editor()->setText("3");
    // Created after the text is set to 3, so that it counts only what the accessible value causes.
    QSignalSpy refused(depth(), &TSpinEdit::refused);
    QAccessibleValueInterface* value = of(depth())->valueInterface();
    QVERIFY(value);
    value->setCurrentValue(set);
    QCOMPARE(depth()->text(), text);
    QCOMPARE(refused.count(), refusals);
    // Typing can be undone.
    QCOMPARE(depth()->editor()->isUndoAvailable(), text != "3");

    form_->findChild<QPushButton*>("ZeichnenButton")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!depth()->editor()->hasFocus());
    QCOMPARE(depth()->text(), left);
    QLocale::setDefault(QLocale::c());
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    AccessibilityTest test;
    return test::endTest(QTest::qExec(&test, argc, argv));
}

#include "tst_accessibility.moc"
