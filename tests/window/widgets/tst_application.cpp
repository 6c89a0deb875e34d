/*
 * Checks how a title is derived from a program path, and that an exception thrown in a click
 * handler ends in a message box with the event loop still running. main creates and initialises
 * the TApplication before the tests start, and the exception test fetches that same object through
 * QCoreApplication::instance(). The title test calls a static function on a table of paths and
 * needs no window.
 */
#include "QTestTry.h"
#include "TApplication.h"
#include "WhileOpen.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

using namespace frostelle;
using frostelle::test::whileOpen;

// The application object on its own: the title it gives the program, and an exception that
// escapes an event handler.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void titleIsTheProgramName_data();
    void titleIsTheProgramName();
    void exceptionInHandlerIsShownAndLoopGoesOn();
};

void ApplicationTest::titleIsTheProgramName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/frostelle"
                           << "frostelle";
    // Directory and extension go, and the capitals after the first letter become small; the small
    // first letter in the row above stays small.
    QTest::newRow("upper case") << "C:/Programme/FROSTELLE.EXE"
                                << "Frostelle";
    // The dot of the leading "./" does not count, only the first one in the file name itself.
    QTest::newRow("up to the first dot") << "./Koch.Frost.bin"
                                         << "Koch";
}

void ApplicationTest::titleIsTheProgramName()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TApplication::titleFromProgramPath(path), title);
}

void ApplicationTest::exceptionInHandlerIsShownAndLoopGoesOn()
{
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QPushButton thrower("Throw");
    connect(&thrower, &QPushButton::clicked, [] { throw std::runtime_error("Ungültige Tiefe"); });
    thrower.show();
    QVERIFY(QTest::qWaitForWindowExposed(&thrower));

    QString caption, message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The box's values are copied out while it is open, because the comparisons run after it has
    // closed; accept() is what closes it.
    const auto read = [&](QMessageBox* box) {
        caption = box->windowTitle();
        message = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->accept();
    };
    QVERIFY(whileOpen<QMessageBox>([&] { QTest::mouseClick(&thrower, Qt::LeftButton); }, read));
    QCOMPARE(caption, app->Title());
    QCOMPARE(message, QString("Ungültige Tiefe"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The loop still delivers events.
    bool later = false;
    // A zero timer fires only from a running event loop, so the flag cannot be set by this call
    // itself.
    QTimer::singleShot(0, [&] { later = true; });
    QTRY_VERIFY(later);
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
