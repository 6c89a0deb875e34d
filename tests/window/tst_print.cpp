#include "FrostellenUnit.h"
#include "JobWatch.h"
#include "PictureMenu.h"
#include "PressPrint.h"
#include "QTestTry.h"
#include "TApplication.h"
#include "TSpinEdit.h"
#include "print/Answering.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <csignal>
#include <unistd.h>

using namespace frostelle;
using frostelle::test::whileEachOpen;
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

// The page rendered by poppler at the given resolution; null when it could not be read.
QImage rendered(const QString& pdf, int dpi, const QString& into)
{
    const QString pdftocairo = QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
    QProcess render;
    render.start(pdftocairo,
        { QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
            QStringLiteral("-singlefile"), pdf, into });
    if (!render.waitForFinished(120000) || render.exitStatus() != QProcess::NormalExit
        || render.exitCode() != 0)
        return {};
    return QImage(into + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// A print engine that starts, and then fails at the end or reports an error, as a printer's
// driver or a lost connection may once the page is under way.
class LateFailingEngine : public QPaintEngine, public QPrintEngine {
public:
    enum class Fault { none, atEnd, errorState };
    explicit LateFailingEngine(Fault fault)
        : fault_(fault)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return fault_ != Fault::atEnd; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++drawn; }
    void drawPath(const QPainterPath&) override { ++drawn; }
    Type type() const override { return QPaintEngine::User; }

    void setProperty(PrintEnginePropertyKey, const QVariant&) override { }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        switch (key) {
        case PPK_Resolution:
            return 300;
        case PPK_PrinterName:
            return QStringLiteral("Prüfdrucker");
        case PPK_QPageLayout:
            return QVariant::fromValue(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        default:
            return {};
        }
    }
    bool newPage() override { return true; }
    bool abort() override { return false; }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return 2244; // 190 mm at 300 dpi
        case QPaintDevice::PdmHeight:
            return 3271;
        case QPaintDevice::PdmWidthMM:
            return 190;
        case QPaintDevice::PdmHeightMM:
            return 277;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case QPaintDevice::PdmNumColors:
            return 2;
        case QPaintDevice::PdmDepth:
            return 1;
        default:
            return 300; // the resolutions
        }
    }
    QPrinter::PrinterState printerState() const override
    {
        return fault_ == Fault::errorState ? QPrinter::Error : QPrinter::Idle;
    }

    int drawn = 0;

private:
    Fault fault_;
};

class LateFailingPrinter : public QPrinter {
public:
    explicit LateFailingPrinter(LateFailingEngine::Fault fault)
        : engine_(fault)
    {
        setEngines(&engine_, &engine_);
    }
    const LateFailingEngine& engine() const { return engine_; }

private:
    LateFailingEngine engine_;
};

} // namespace

Q_DECLARE_METATYPE(LateFailingEngine::Fault)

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
    void failureAfterTheStartIsTold_data();
    void failureAfterTheStartIsTold();
    void fullDiskPrintSaysWhy_data();
    void fullDiskPrintSaysWhy();
    void dialogKeepsTheLastChoices();
    void typingProcKeepsTheWindowAlive_data();
    void typingProcKeepsTheWindowAlive();
    void printsThroughCups_data();
    void printsThroughCups();
    void failedCheckInADialogEndsTheTest_data();
    void failedCheckInADialogEndsTheTest();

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
    VERIFY_NOT_OPENED(whileOpen<QPrintDialog>(
        [&] { QTest::keyClick(depth()->editor(), Qt::Key_P, Qt::ControlModifier); },
        [](QPrintDialog* dialog) { dialog->reject(); }));
    // Nor does the form's print path print anything.
    QPrinter printer;
    const QString path = folder_->filePath("leer.pdf");
    printToFile(printer, path);
    VERIFY_OPENED(whileOpen<QMessageBox>([&] { QVERIFY(!form_->pictureMenu()->printOn(printer)); },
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
    VERIFY_OPENED(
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
    VERIFY_OPENED(whileOpen<QPrintDialog>([&] { form_->pictureMenu()->printAction()->trigger(); },
        [&](QPrintDialog* dialog) {
            printToFile(*dialog->printer(), path);
            dialog->reject();
        }));
    VERIFY_NOT_OPENED(whileOpen<QMessageBox>([] {}, [](QMessageBox* box) { box->accept(); }));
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
    VERIFY_OPENED(whileOpen<QPrintDialog>([&] { form_->pictureMenu()->printAction()->trigger(); },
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
    // Qt's PDF engine would open it, write into nothing and say nothing.
    QTest::newRow("/dev/full") << "/dev/full"
                               << "„/dev/full“ ist keine gewöhnliche Datei";
}

void PrintTest::failedPrintSaysWhyAndGoesOn()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("ordner")));
    press(2);
    const QString path = QDir(folder_->path()).filePath(target);
    const bool existed = QFileInfo::exists(path);
    QPrinter printer(QPrinter::HighResolution);
    printToFile(printer, path);
    QString message;
    bool printed = true;
    VERIFY_OPENED(whileOpen<QMessageBox>([&] { printed = form_->pictureMenu()->printOn(printer); },
        [&](QMessageBox* box) {
            message = box->text();
            box->accept();
        }));
    QVERIFY(!printed);
    QVERIFY2(message.contains(u'„' + path + u'“'), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY2(message.startsWith(QStringLiteral("Das Bild konnte nicht")), qPrintable(message));
    QCOMPARE(QFileInfo::exists(path), existed);
    if (existed)
        QVERIFY(!QFileInfo(path).isFile()); // still the folder or the device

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

void PrintTest::failureAfterTheStartIsTold_data()
{
    QTest::addColumn<LateFailingEngine::Fault>("fault");
    QTest::addColumn<QString>("reason"); // empty: it printed
    QTest::newRow("no fault") << LateFailingEngine::Fault::none << QString();
    QTest::newRow("the end fails")
        << LateFailingEngine::Fault::atEnd << "Der Auftrag ließ sich nicht abschließen.";
    QTest::newRow("an error after")
        << LateFailingEngine::Fault::errorState << "Der Drucker meldet einen Fehler.";
}

void PrintTest::failureAfterTheStartIsTold()
{
    QFETCH(LateFailingEngine::Fault, fault);
    QFETCH(QString, reason);
    press(2);
    LateFailingPrinter printer(fault);
    const auto failure = paintOnPrinter(printer, figurePoints(form_->lastPress()));
    QVERIFY(printer.engine().drawn > 0); // it got as far as the page
    QCOMPARE(failure.has_value(), !reason.isEmpty());
    if (!failure)
        return;
    QCOMPARE(failure->reason, reason);
    QVERIFY(!failure->waiting);
}

void PrintTest::fullDiskPrintSaysWhy_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("a new file") << false;
    QTest::newRow("over an old file") << true;
}

void PrintTest::fullDiskPrintSaysWhy()
{
    QFETCH(bool, existed);
    // A small file system that the test fills; tests/window/full-disk.sh mounts one.
    const QString full = qEnvironmentVariable("FROSTELLE_FULL_FOLDER");
    if (full.isEmpty())
        QSKIP("needs FROSTELLE_FULL_FOLDER, a small empty file system (see full-disk.sh)");
    press(6);
    const QString path = QDir(full).filePath("voll.pdf");
    QFile filler(QDir(full).filePath("füllung"));
    {
        if (existed) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("die alte Seite");
        }
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) { }
        filler.close();
    }
    QPrinter printer(QPrinter::HighResolution);
    printToFile(printer, path);
    const QString message = complaintOfPrinting(printer);
    QVERIFY2(message.contains(u'„' + path + u'“'), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("ist der Datenträger voll?")), qPrintable(message));
    QCOMPARE(QFileInfo::exists(path), existed);
    if (existed) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("die alte Seite"));
    }
    // No temporary file left beside it.
    QCOMPARE(QDir(full).entryList(QDir::Files | QDir::Hidden).size(), existed ? 2 : 1);
    QVERIFY(filler.remove());
    QFile::remove(path);
}

void PrintTest::dialogKeepsTheLastChoices()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftocairo")).isEmpty())
        QSKIP("needs pdftocairo (poppler-utils) to read the printed pages");
    press(3);
    const QString path = folder_->filePath("quer.pdf");
    // The first print: into a file, landscape, chosen in the dialog's own fields (the orientation
    // in its printer, as the properties dialog sets it).
    QString missing;
    VERIFY_OPENED(whileOpen<QPrintDialog>([&] { form_->pictureMenu()->printAction()->trigger(); },
        [&](QPrintDialog* dialog) {
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            if (!printers || !file) {
                missing = QStringLiteral("the dialog has no printers or filename");
                dialog->reject();
                return;
            }
            printers->setCurrentIndex(printers->count() - 1); // Qt's "print to file (PDF)"
            file->setText(path);
            dialog->printer()->setPageOrientation(QPageLayout::Landscape);
            dialog->accept();
        }));
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    const QImage first = rendered(path, 20, folder_->filePath("erste"));
    QVERIFY(!first.isNull());
    QVERIFY(first.width() > first.height());

    // The next one starts from there when nothing is touched, and prints the same page.
    QVERIFY(QFile::remove(path));
    // Checked while the dialog is open: "Drucken" on anything else would print elsewhere. With
    // CUPS's queues beside the file (with-cupsd.sh), the dialog opens on the default queue unless
    // the file is chosen again; with a queue chosen and cancelled, it still is the next time.
    for (const bool print : { false, true }) {
        VERIFY_OPENED(
            whileOpen<QPrintDialog>([&] { form_->pictureMenu()->printAction()->trigger(); },
                [&](QPrintDialog* dialog) {
                    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                    const auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                    QCOMPARE(printers->currentIndex() == printers->count() - 1
                            ? QStringLiteral("file")
                            : printers->currentText(),
                        QStringLiteral("file"));
                    QCOMPARE(file->text(), path);
                    QVERIFY(file->isEnabled());
                    QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
                    if (print) {
                        dialog->accept();
                        return;
                    }
                    printers->setCurrentIndex(0); // a queue, and then "Abbrechen"
                    QVERIFY(!file->isEnabled());
                    dialog->reject();
                }));
    }
    const QImage second = rendered(path, 20, folder_->filePath("zweite"));
    QCOMPARE(second, first);
}

void PrintTest::typingProcKeepsTheWindowAlive_data()
{
    QTest::addColumn<QString>("dialogName");
    QTest::addColumn<QString>("fieldName");
    QTest::newRow("print dialog's output file") << "printDialog"
                                                << "filename";
    QTest::newRow("save dialog's name") << "saveDialog"
                                        << "fileNameEdit";
}

void PrintTest::typingProcKeepsTheWindowAlive()
{
    QFETCH(QString, dialogName);
    QFETCH(QString, fieldName);
    // For root, a read of /proc/kmsg waits for the kernel's next message, for ever if need be;
    // for anyone else it fails at once, and this test passes either way.
    if (geteuid() != 0)
        qInfo("not root: /proc/kmsg cannot be read, so it cannot hang the dialog here either");
    press(2);
    QAction* action = dialogName == u"printDialog" ? form_->pictureMenu()->printAction()
                                                   : form_->pictureMenu()->saveAction();
    bool listed = false;
    QString missing;
    QElapsedTimer clock;
    clock.start();
    const bool came = whileOpen<QDialog>([&] { action->trigger(); },
        [&](QDialog* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(fieldName);
            if (dialog->objectName() != dialogName || !field || !field->completer()) {
                missing = QStringLiteral("no %1 with a completing %2").arg(dialogName, fieldName);
                dialog->reject();
                return;
            }
            field->setFocus();
            field->clear();
            QTest::keyClicks(field, QStringLiteral("/proc/"));
            // The completer's file model lists /proc, kmsg among it, with a type each (told by the
            // same provider as the icon).
            auto* files = qobject_cast<QFileSystemModel*>(field->completer()->model());
            if (files) {
                // Listed even where the save dialog's types would hide it.
                files->setNameFilterDisables(true);
                const QString kmsg = QStringLiteral("/proc/kmsg");
                for (int i = 0; i < 250 && !listed; ++i) {
                    QTest::qWait(20);
                    const QModelIndex index = files->index(kmsg);
                    listed = index.isValid() && !files->type(index).isEmpty();
                }
            }
            dialog->reject();
        });
    // Had the file model waited on /proc/kmsg, closing the dialog would wait with it, and the
    // ctest's timeout would end the test.
    VERIFY_OPENED(came);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(listed);
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(form_->isVisible());
    press(3);
    QCOMPARE(form_->lastPress().depth, 3);
}

void PrintTest::printsThroughCups_data()
{
    QTest::addColumn<QString>("queue");
    // What the message box says, at once or once CUPS knows what became of the job.
    QTest::addColumn<QString>("told");
    // What a second print on the same queue is told; null: no second print.
    QTest::addColumn<QString>("then");
    const QString broken = QStringLiteral("Die Leitung zum Drucker ist unterbrochen");
    QTest::newRow("a queue that prints")
        << "frostelle" << "Das Bild ist auf dem Drucker „frostelle“ gedruckt: CUPS hat den Auftrag"
        << QString();
    QTest::newRow("a queue that refuses jobs")
        << "abweisend" << "Der Drucker nimmt keine Aufträge an: Papierstau." << QString();
    QTest::newRow("a printer deleted meanwhile")
        << "weg" << "Den Drucker gibt es nicht (mehr)" << QString();
    QTest::newRow("a stopped queue") << "angehalten"
                                     << "wartet in der Warteschlange, denn der Drucker ist "
                                        "angehalten: Wartung. Gedruckt wird er erst, wenn"
                                     << QString();
    // A backend that takes the job and fails: after Qt's engine has long said it went out.
    QTest::newRow("a backend failing, abort-job")
        << "bricht_ab" << "abgebrochen: " + broken + u'.' << QString();
    QTest::newRow("a backend failing, stop-printer")
        << "stockt" << "Der Drucker meldet einen Fehler: " + broken + ".\nCUPS hat ihn deshalb"
        << "denn CUPS hat den Drucker angehalten, als ein Auftrag an ihm scheiterte: " + broken
            + ". Ob er gedruckt werden kann, zeigt sich erst";
    QTest::newRow("a backend still at work")
        << "zoegert" << "ist noch nicht bekannt.\nDer Auftrag" << QString();
    // Last: cupsd itself stops while the dialog is open.
    QTest::newRow("a print service gone")
        << "frostelle" << "Der Druckdienst CUPS antwortet nicht" << QString();
}

void PrintTest::printsThroughCups()
{
    QFETCH(QString, queue);
    QFETCH(QString, told);
    QFETCH(QString, then);
    // A private cupsd, its queues and the folder its backend writes jobs into; with-cupsd.sh
    // starts one.
    const QString jobs = qEnvironmentVariable("FROSTELLE_CUPS_JOBS");
    if (jobs.isEmpty() || qEnvironmentVariable("CUPS_SERVER").isEmpty())
        QSKIP("needs a cupsd of its own (see tests/window/print/with-cupsd.sh)");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftocairo")).isEmpty())
        QSKIP("needs pdftocairo (poppler-utils) to read the printed page");
    press(4);

    const QStringList before = QDir(jobs).entryList(QDir::Files);
    const bool prints = told.startsWith(QStringLiteral("Das Bild ist"));
    // A backend at work at the end keeps cupsd from stopping: the job is cancelled, whatever
    // came of the test.
    const auto cancel = qScopeGuard([&] {
        if (queue == u"zoegert")
            QProcess::execute(QStringLiteral("cancel"), { QStringLiteral("-a"), queue });
    });
    // The printer chosen in the dialog, as the user chooses it, and "Drucken"; then the message
    // box, shown while the dialog's print runs or a moment after, when CUPS knows more.
    const auto print = [&](QString& said) {
        whileEachOpen<QDialog>(
            [&] {
                form_->pictureMenu()->printAction()->trigger();
                // The job's news is due in a tenth of a second; for a backend still at work, after
                // JobWatch::defaultPatience, here shortened. (A QTRY that fails waits twice its
                // time more, so a short one keeps a failure quick.)
                if (queue == u"zoegert") {
                    auto* watch = dynamic_cast<JobWatch*>(
                        form_->findChild<QObject*>(QStringLiteral("printJobWatch")));
                    QVERIFY(watch);
                    watch->setPatience(std::chrono::milliseconds(300));
                }
                QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), 3000);
            },
            [&](QDialog* dialog) {
                if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                    QVERIFY2(said.isEmpty(), qPrintable(said + u'|' + box->text()));
                    said = box->text();
                    box->accept();
                    return;
                }
                auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                QVERIFY(qobject_cast<QPrintDialog*>(dialog) && printers);
                const int index = printers->findText(queue);
                QVERIFY2(index >= 0, qPrintable(queue));
                printers->setCurrentIndex(index);
                // Deleted while the dialog is open, after the user chose it.
                if (queue == u"weg") {
                    QProcess::execute(QStringLiteral("lpadmin"), { QStringLiteral("-x"), queue });
                    QTest::qWait(100);
                }
                if (told.startsWith(u"Der Druckdienst")) {
                    ::kill(pid_t(qEnvironmentVariableIntValue("FROSTELLE_CUPSD_PID")), SIGTERM);
                    QTRY_VERIFY_WITH_TIMEOUT(
                        [] {
                            QProcess lpstat;
                            lpstat.start(QStringLiteral("lpstat"), { QStringLiteral("-r") });
                            lpstat.waitForFinished(10000);
                            return lpstat.readAllStandardOutput().contains("not running");
                        }(),
                        10000);
                }
                dialog->accept();
            });
    };
    QString said;
    print(said);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(said.contains(u'„' + queue + u'“'), qPrintable(said));
    QVERIFY2(said.contains(told), qPrintable(said));
    if (!then.isNull()) {
        QString saidThen;
        print(saidThen);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(saidThen.contains(then), qPrintable(saidThen));
    }
    if (!prints) {
        // Nothing came out.
        QCOMPARE(QDir(jobs).entryList(QDir::Files), before);
        return;
    }

    // The job completes: its backend writes the document it got, then renames it into place.
    QDir folder(jobs);
    QTRY_VERIFY_WITH_TIMEOUT(
        folder.entryList({ QStringLiteral("job-*[0-9]") }, QDir::Files).size() == 1, 30000);
    const QString job = folder.filePath(folder.entryList({ QStringLiteral("job-*[0-9]") }).first());
    QProcess lpstat;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            lpstat.start(QStringLiteral("lpstat"), { QStringLiteral("-o"), queue });
            lpstat.waitForFinished(10000);
            return lpstat.exitCode() == 0 && lpstat.readAllStandardOutput().trimmed().isEmpty();
        }(),
        30000);

    // The page CUPS got is the page the same printer's layout gives in a file, which
    // printedPageHoldsTheFigure measures against the figure.
    const QPrinter& used = form_->pictureMenu()->printer();
    QPrinter same(QPrinter::HighResolution);
    const QString file = folder_->filePath("datei.pdf");
    printToFile(same, file);
    same.setResolution(used.resolution());
    QVERIFY(same.setPageLayout(used.pageLayout()));
    QCOMPARE(complaintOfPrinting(same), QString());
    const QImage printed = rendered(job, 100, folder_->filePath("gedruckt"));
    const QImage expected = rendered(file, 100, folder_->filePath("erwartet"));
    QVERIFY(!printed.isNull());
    QVERIFY(!expected.isNull());
    QCOMPARE(printed.size(), expected.size());
    int differing = 0, inked = 0;
    for (int y = 0; y < printed.height(); ++y) {
        for (int x = 0; x < printed.width(); ++x) {
            differing += printed.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            inked += qGray(printed.pixel(x, y)) < 200 ? 1 : 0;
        }
    }
    QVERIFY2(inked > 100, qPrintable(QString::number(inked)));
    QCOMPARE(differing, 0);

    // The next dialog starts on the same printer, and so does the one after it, when another
    // entry was chosen in the first and it was cancelled.
    for (const QString& other : { QStringLiteral("angehalten"), QString() }) {
        VERIFY_OPENED(
            whileOpen<QPrintDialog>([&] { form_->pictureMenu()->printAction()->trigger(); },
                [&](QPrintDialog* dialog) {
                    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                    QCOMPARE(printers->currentText(), queue);
                    if (!other.isEmpty())
                        printers->setCurrentIndex(printers->findText(other));
                    dialog->reject();
                }));
    }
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

// Dialog tests that fail on purpose, each in a run of its own (FROSTELLE_FAILING_DIALOGS set):
// the test above runs them and sees them end at their failure, not at a timeout.
class FailingDialogs : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form_ = std::make_unique<TFrostellenForm>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->findChild<TSpinEdit*>("TiefenSpinEdit")->editor()->setText(QStringLiteral("2"));
        QTest::mouseClick(form_->findChild<QPushButton*>("ZeichnenButton"), Qt::LeftButton);
    }
    void cleanup() { form_.reset(); }

    void checkInTheAnswer()
    {
        VERIFY_OPENED(whileOpen<QPrintDialog>([&] { print(); },
            [](QPrintDialog* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("kein Titel"));
                dialog->reject();
            }));
        qInfo("went on");
    }
    void boxNobodyAnswers()
    {
        // A print into a folder complains in a box, while the test waits for a dialog.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir::tempPath());
        VERIFY_NOT_OPENED(whileOpen<QPrintDialog>(
            [&] { form_->pictureMenu()->printOn(printer); }, [](QPrintDialog*) {}));
        qInfo("went on");
    }
    void answerLeavesItOpen()
    {
        VERIFY_OPENED(whileOpen<QPrintDialog>([&] { print(); }, [](QPrintDialog*) {}));
        qInfo("went on");
    }

private:
    void print() { form_->pictureMenu()->printAction()->trigger(); }
    std::unique_ptr<TFrostellenForm> form_;
};

void PrintTest::failedCheckInADialogEndsTheTest_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("message");
    QTest::newRow("a check in the answer") << "checkInTheAnswer"
                                           << "Compared values are not the same";
    QTest::newRow("a box nobody answers")
        << "boxNobodyAnswers" << "a QMessageBox \"printFailedBox\" saying \"Das Bild konnte nicht";
    QTest::newRow("an answer that leaves it open")
        << "answerLeavesItOpen" << "the answer left the QPrintDialog \"printDialog\" open";
}

void PrintTest::failedCheckInADialogEndsTheTest()
{
    QFETCH(QString, function);
    QFETCH(QString, message);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FROSTELLE_FAILING_DIALOGS"), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), { function });
    // Within seconds; a modal loop left running would keep it for good.
    const bool ended = run.waitForFinished(20000);
    if (!ended)
        run.kill();
    const QString output = QString::fromUtf8(run.readAll());
    QVERIFY2(ended, qPrintable(output));
    QCOMPARE(run.exitCode(), 1); // its one failure
    QVERIFY2(output.contains(QStringLiteral("FAIL!  : FailingDialogs::%1()").arg(function)),
        qPrintable(output));
    QVERIFY2(output.contains(message), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("went on")), qPrintable(output));
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    application.setQuitOnLastWindowClosed(false); // each test makes a window and closes it
    if (qEnvironmentVariableIsSet("FROSTELLE_FAILING_DIALOGS")) {
        FailingDialogs failing;
        return QTest::qExec(&failing, argc, argv);
    }
    PrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print.moc"
