#include "FrostellenUnit.h"
#include "PictureMenu.h"
#include "QTestTry.h"
#include "TApplication.h"
#include "TSpinEdit.h"
#include "WhileOpen.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace frostelle;
using frostelle::test::whileOpen;

namespace {

// The box round the pixels darker than a light grey; null when there are none.
QRect inked(const QImage& image)
{
    int left = std::numeric_limits<int>::max(), top = left, right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 200)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The figure's points as the saved SVG has them: pixel centres of the drawing area.
QRectF figureBounds(const PressPicture& press)
{
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    for (const PixelPoint& point : press.path) {
        const double x = point.x - press.geometry.panel + 0.5, y = point.y + 0.5;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

// Printing the window's last press: the page the form's own print path makes, the menu entry
// and its shortcut, Qt's print dialog and a print that fails.
class PrintTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printedPageHoldsTheFigure_data();
    void printedPageHoldsTheFigure();
    void nothingToPrintBeforeTheFirstPress();
    void ctrlPOpensTheDialogAnywhere_data();
    void ctrlPOpensTheDialogAnywhere();
    void cancellingTheDialogPrintsNothing();
    void printDialogIsGerman();
    void failedPrintSaysWhyAndGoesOn_data();
    void failedPrintSaysWhyAndGoesOn();

private:
    TSpinEdit* depth() const { return form_->findChild<TSpinEdit*>("TiefenSpinEdit"); }
    QPushButton* button() const { return form_->findChild<QPushButton*>("ZeichnenButton"); }
    void press(int depthValue);
    // A printer that writes the page into a PDF file, as Qt's "print to file" does.
    static void printToFile(QPrinter& printer, const QString& path);
    // What a print through the form's menu complained of, empty when it printed. The message
    // box of a failure is answered, so that it cannot keep the test waiting.
    QString complaintOfPrinting(QPrinter& printer);

    TFrostellenForm* form_ = nullptr;
    std::unique_ptr<QTemporaryDir> folder_;
};

void PrintTest::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    form_ = new TFrostellenForm;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->activateWindow();
    QTRY_VERIFY(depth()->editor()->hasFocus());
}

void PrintTest::cleanup()
{
    delete form_;
    form_ = nullptr;
    folder_.reset();
}

void PrintTest::press(int depthValue)
{
    depth()->editor()->setText(QString::number(depthValue));
    QTest::mouseClick(button(), Qt::LeftButton);
}

void PrintTest::printToFile(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

void PrintTest::printedPageHoldsTheFigure_data()
{
    QTest::addColumn<int>("depthValue");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("3 portrait") << 3 << QSize(727, 580) << false;
    QTest::newRow("5 landscape") << 5 << QSize(727, 580) << true;
    QTest::newRow("0 portrait, wide window") << 0 << QSize(900, 300) << false;
    QTest::newRow("12 landscape") << 12 << QSize(727, 580) << true;
}

void PrintTest::printedPageHoldsTheFigure()
{
    QFETCH(int, depthValue);
    QFETCH(QSize, client);
    QFETCH(bool, landscape);
    const QString pdftocairo = QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
    if (pdftocairo.isEmpty())
        QSKIP("needs pdftocairo (poppler-utils) to read the printed page");
    form_->resize(client);
    QTRY_COMPARE(form_->ClientWidth(), form_->toDevice(client.width()));
    press(depthValue);

    // Margins unlike each other, so that the printable area's centre is not the page's.
    QPrinter printer(QPrinter::HighResolution);
    const QString path = folder_->filePath("seite.pdf");
    printToFile(printer, path);
    QVERIFY(printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(10, 15, 25, 30),
        QPageLayout::Millimeter)));
    QCOMPARE(complaintOfPrinting(printer), QString());

    constexpr int dpi = 150;
    QProcess render;
    render.start(pdftocairo,
        { QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
            QStringLiteral("-singlefile"), path, folder_->filePath("seite") });
    QVERIFY(render.waitForFinished(120000));
    QVERIFY2(render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0,
        render.readAllStandardError().constData());
    const QImage page(folder_->filePath("seite.png"));
    QVERIFY(!page.isNull());
    QCOMPARE(page.width() > page.height(), landscape);

    // The printable area in the rendered pixels; the figure, through the pixel centres the SVG
    // has, centred in it and as large as it allows with its proportions kept.
    const double perMillimetre = dpi / 25.4;
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const QRectF printable(paint.topLeft() * perMillimetre, paint.size() * perMillimetre);
    const QRectF figure = figureBounds(form_->lastPress());
    const double scale
        = std::min(printable.width() / figure.width(), printable.height() / figure.height());
    QRectF expected(QPointF(), figure.size() * scale);
    expected.moveCenter(printable.center());
    const QRect ink = inked(page);
    QVERIFY(!ink.isNull());
    // Within two pixels (a third of a millimetre), the line's width and rounding included.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 2; };
    const QString where = QStringLiteral("ink %1,%2 %3x%4, expected %5,%6 %7x%8")
                              .arg(ink.x())
                              .arg(ink.y())
                              .arg(ink.width())
                              .arg(ink.height())
                              .arg(expected.x())
                              .arg(expected.y())
                              .arg(expected.width())
                              .arg(expected.height());
    QVERIFY2(near(ink.left(), expected.left()), qPrintable(where));
    QVERIFY2(near(ink.right() + 1, expected.right()), qPrintable(where));
    QVERIFY2(near(ink.top(), expected.top()), qPrintable(where));
    QVERIFY2(near(ink.bottom() + 1, expected.bottom()), qPrintable(where));
    // It fills the area one way or the other.
    QVERIFY2(near(ink.width(), printable.width()) || near(ink.height(), printable.height()),
        qPrintable(where));

    // Lines only: no background, no frame; the page inside the figure stays white.
    int inkedPixels = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            inkedPixels += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
    QVERIFY2(
        inkedPixels * 4 < ink.width() * ink.height(), qPrintable(QString::number(inkedPixels)));
    QCOMPARE(qGray(page.pixel(ink.center())), 255);
    // A fine line, about 0.2 mm: across the figure's middle row, no run of ink wider than 0.4 mm.
    // At depth 12 the figure's detail is finer than the line and its crossings merge.
    if (depthValue == 12)
        return;
    const int row = ink.center().y();
    int run = 0, widest = 0;
    for (int x = ink.left(); x <= ink.right(); ++x) {
        run = qGray(page.pixel(x, row)) < 200 ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    QVERIFY2(widest >= 1 && widest <= 0.4 * perMillimetre + 1, qPrintable(QString::number(widest)));
}

void PrintTest::nothingToPrintBeforeTheFirstPress()
{
    QAction* print = form_->pictureMenu()->printAction();
    QVERIFY(!print->isEnabled());
    QVERIFY(!whileOpen<QPrintDialog>(
        [&] { QTest::keyClick(depth()->editor(), Qt::Key_P, Qt::ControlModifier); },
        [](QPrintDialog* dialog) { dialog->reject(); }));
    // Nor does the form's print path print anything.
    QPrinter printer;
    const QString path = folder_->filePath("leer.pdf");
    printToFile(printer, path);
    QVERIFY(whileOpen<QMessageBox>([&] { QVERIFY(!form_->pictureMenu()->printOn(printer)); },
        [](QMessageBox* box) { box->accept(); }));
    QVERIFY(!QFile::exists(path));
    press(2);
    QVERIFY(print->isEnabled());
    QCOMPARE(print->text(), QStringLiteral("Drucken …"));
}

void PrintTest::ctrlPOpensTheDialogAnywhere_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the depth field") << "TiefenSpinEdit";
    QTest::newRow("on the button") << "ZeichnenButton";
}

void PrintTest::ctrlPOpensTheDialogAnywhere()
{
    QFETCH(QString, focus);
    press(3);
    auto* target = form_->findChild<QWidget*>(focus);
    QVERIFY(target);
    QWidget* focused = focus == u"TiefenSpinEdit" ? depth()->editor() : target;
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
    QVERIFY(
        whileOpen<QPrintDialog>([&] { QTest::keyClick(focused, Qt::Key_P, Qt::ControlModifier); },
            [&](QPrintDialog* dialog) {
                // Were the cancelled dialog's printer used, it would go there, not to a box.
                printToFile(*dialog->printer(), folder_->filePath("abgebrochen.pdf"));
                dialog->reject();
            }));
}

void PrintTest::cancellingTheDialogPrintsNothing()
{
    press(4);
    // Were the cancelled dialog's printer used, it would write this file.
    const QString path = folder_->filePath("abgebrochen.pdf");
    QVERIFY(whileOpen<QPrintDialog>([&] { form_->pictureMenu()->printAction()->trigger(); },
        [&](QPrintDialog* dialog) {
            printToFile(*dialog->printer(), path);
            dialog->reject();
        }));
    QVERIFY(!whileOpen<QMessageBox>([] {}, [](QMessageBox* box) { box->accept(); }));
    QCOMPARE(
        QDir(folder_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void PrintTest::printDialogIsGerman()
{
    // Without them Qt's dialog is English, as TApplication allows.
    QTranslator german;
    if (!german.load(
            QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QSKIP("Qt's German translations (qtbase_de.qm, qt6-translations-l10n) are not installed");
    press(1);
    QStringList buttons;
    QString title;
    QVERIFY(whileOpen<QPrintDialog>([&] { form_->pictureMenu()->printAction()->trigger(); },
        [&](QPrintDialog* dialog) {
            title = dialog->windowTitle();
            for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
                for (const QAbstractButton* button : box->buttons())
                    buttons << button->text();
            }
            dialog->reject();
        }));
    buttons.sort();
    QCOMPARE(title, QStringLiteral("Drucken"));
    QCOMPARE(buttons,
        QStringList({ QStringLiteral("&Drucken"), QStringLiteral("&Einstellungen >>"),
            QStringLiteral("Abbrechen") }));
}

void PrintTest::failedPrintSaysWhyAndGoesOn_data()
{
    QTest::addColumn<QString>("target"); // relative to the temporary folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "fehlt/seite.pdf"
                                    << "gibt es nicht";
    QTest::newRow("a folder's name") << "ordner"
                                     << "keine gewöhnliche Datei";
}

void PrintTest::failedPrintSaysWhyAndGoesOn()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("ordner")));
    press(2);
    const QString path = folder_->filePath(target);
    QPrinter printer(QPrinter::HighResolution);
    printToFile(printer, path);
    QString message;
    bool printed = true;
    QVERIFY(whileOpen<QMessageBox>([&] { printed = form_->pictureMenu()->printOn(printer); },
        [&](QMessageBox* box) {
            message = box->text();
            box->accept();
        }));
    QVERIFY(!printed);
    QVERIFY2(message.contains(u'„' + path + u'“'), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY2(message.startsWith(QStringLiteral("Das Bild konnte nicht")), qPrintable(message));

    // The program goes on: it draws, and prints where it can.
    QVERIFY(form_->isVisible());
    press(3);
    QCOMPARE(form_->lastPress().depth, 3);
    QPrinter good(QPrinter::HighResolution);
    const QString written = folder_->filePath("gut.pdf");
    printToFile(good, written);
    QCOMPARE(complaintOfPrinting(good), QString());
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
}

QString PrintTest::complaintOfPrinting(QPrinter& printer)
{
    bool printed = false;
    QString complaint;
    whileOpen<QMessageBox>([&] { printed = form_->pictureMenu()->printOn(printer); },
        [&](QMessageBox* box) {
            complaint = box->text();
            box->accept();
        });
    if (!printed && complaint.isEmpty())
        complaint = QStringLiteral("printOn failed without a message");
    return complaint;
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    application.setQuitOnLastWindowClosed(false); // each test makes a window and closes it
    PrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print.moc"
