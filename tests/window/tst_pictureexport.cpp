#include "FrostellenUnit.h"
#include "PictureMenu.h"
#include "PressPainting.h"
#include "QTestTry.h"
#include "RecordingCanvas.h"
#include "TApplication.h"
#include "TSpinEdit.h"
#include "UnknownExtension.h"
#include "WhileOpen.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <unistd.h>

using namespace frostelle;
using frostelle::test::whileOpen;

Q_DECLARE_METATYPE(frostelle::PictureFormat)

namespace {

// How a file of each format starts, to tell what the dialog wrote.
QByteArray signatureOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::png:
        return "\x89PNG";
    case PictureFormat::ppm:
        return "P6";
    case PictureFormat::bmp:
        return "BM";
    case PictureFormat::svg:
        return "<?xml";
    case PictureFormat::pdf:
        return "%PDF-";
    }
    return {};
}

// Where a format stands in the save dialog's list of types; -1 when the window does not offer it.
int dialogEntryOf(PictureFormat format)
{
    int entry = 0;
    for (const PictureFormatEntry& offered : pictureFormats) {
        if (offered.format == format)
            return offered.offered ? entry : -1;
        entry += offered.offered;
    }
    return -1;
}

} // namespace

namespace {

// What a test needs of a saved SVG: its size, background and the two paths' points.
struct SvgContent {
    QString width, height, viewBox, background;
    QStringList figureNumbers; // as written, "85.5", ..., the parts' joints once
    std::vector<PixelPoint> figure; // back in the client area's pixels
    bool figureIsMoveThenLines = false;
};

SvgContent readSvg(const QString& path, int panel)
{
    SvgContent svg;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return svg;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"svg") {
            svg.width = attributes.value("width").toString();
            svg.height = attributes.value("height").toString();
            svg.viewBox = attributes.value("viewBox").toString();
        } else if (xml.name() == u"rect") {
            svg.background = attributes.value("fill").toString();
        } else if (xml.name() == u"path" && attributes.value("class") == u"figure") {
            // The first part has the id; each further one starts where the one before ends.
            const bool first = attributes.value("id") == u"figure";
            const bool inOrder = first == svg.figureNumbers.isEmpty(); // the first part once
            const QString d = attributes.value("d").toString();
            // One M with the first point, then one L whose further points follow without
            // repeating the L.
            const QStringList parts = d.mid(1).split(u'L');
            const bool wellFormed = d.startsWith(u'M') && d.count(u'M') == 1 && parts.size() <= 2
                && parts.first().split(u' ').size() == 2;
            QStringList numbers = d.mid(1).replace(u'L', u' ').split(u' ', Qt::SkipEmptyParts);
            bool joins = true;
            if (!first) {
                joins = numbers.mid(0, 2) == svg.figureNumbers.mid(svg.figureNumbers.size() - 2);
                numbers.remove(0, 2);
            }
            svg.figureIsMoveThenLines
                = (first || svg.figureIsMoveThenLines) && inOrder && wellFormed && joins;
            svg.figureNumbers += numbers;
        }
    }
    for (qsizetype i = 0; i + 1 < svg.figureNumbers.size(); i += 2) {
        svg.figure.push_back({ int(svg.figureNumbers[i].toDouble() - 0.5) + panel,
            int(svg.figureNumbers[i + 1].toDouble() - 0.5) });
    }
    if (xml.hasError())
        svg.width = QStringLiteral("invalid XML: ") + xml.errorString();
    return svg;
}

// Black pixels of one picture that have no dark pixel of the other within a pixel.
int strayPixels(const QImage& from, const QImage& near, int darkness)
{
    int stray = 0;
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < from.width(); ++x) {
            if (qGray(from.pixel(x, y)) >= darkness)
                continue;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = near.valid(x + dx, y + dy) && qGray(near.pixel(x + dx, y + dy)) < 128;
            stray += found ? 0 : 1;
        }
    }
    return stray;
}

} // namespace

// Saving and copying the window's last press: the files' pixels and vectors, the menu and
// shortcuts that reach them, and the failures that must leave an old file as it was.
class PictureExportTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedFilesAreThePress_data();
    void savedFilesAreThePress();
    void pdfIsThePngWithinAPixel_data();
    void pdfIsThePngWithinAPixel();
    void aResizeAfterThePressDoesNotChangeWhatIsSaved();
    void nothingToSaveBeforeTheFirstPress();
    void contextMenuOnTheDrawingAreaOnly();
    void keyboardOpensTheMenu_data();
    void keyboardOpensTheMenu();
    void ctrlSSavesThroughTheDialog_data();
    void ctrlSSavesThroughTheDialog();
    void cancellingTheDialogWritesNothing();
    void failedSaveSaysWhyAndKeepsTheOldFile_data();
    void failedSaveSaysWhyAndKeepsTheOldFile();
    void fullDiskSaysWhyAndKeepsTheOldFile();
    void copyPutsThePngOnTheClipboard();
    void ctrlQCloses();

private:
    TSpinEdit* depth() const { return form_->findChild<TSpinEdit*>("TiefenSpinEdit"); }
    QPushButton* button() const { return form_->findChild<QPushButton*>("ZeichnenButton"); }
    // In device pixels, as the press reads it and the picture has it.
    int panelWidth() const { return form_->windowGeometry().panel; }
    // What the window shows, in device pixels.
    QImage onScreen() const;
    void press(int depthValue);
    QImage drawingArea(const QImage& picture) const;

    TFrostellenForm* form_ = nullptr;
    std::unique_ptr<QTemporaryDir> folder_;
};

void PictureExportTest::init()
{
    // The dialogs and menus show no picture that is missing (a null icon scaled in the save
    // dialog's side bar, say).
    QTest::failOnWarning(QRegularExpression(QStringLiteral("null pixmap")));
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    form_ = new TFrostellenForm;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->activateWindow();
    QTRY_VERIFY(depth()->editor()->hasFocus());
}

void PictureExportTest::cleanup()
{
    delete form_;
    form_ = nullptr;
    folder_.reset();
}

void PictureExportTest::press(int depthValue)
{
    depth()->editor()->setText(QString::number(depthValue));
    QTest::mouseClick(button(), Qt::LeftButton);
}

QImage PictureExportTest::onScreen() const
{
    QImage image = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

QImage PictureExportTest::drawingArea(const QImage& picture) const
{
    return picture.copy(panelWidth(), 0, picture.width() - panelWidth(), picture.height());
}

void PictureExportTest::savedFilesAreThePress_data()
{
    QTest::addColumn<int>("depthValue");
    QTest::addColumn<QSize>("client"); // in the form's own pixels
    QTest::newRow("0 in the first window") << 0 << QSize(727, 580);
    QTest::newRow("3 wide and low") << 3 << QSize(900, 300);
    QTest::newRow("5 narrow and tall") << 5 << QSize(260, 700);
    QTest::newRow("12 in the first window") << 12 << QSize(727, 580);
}

void PictureExportTest::savedFilesAreThePress()
{
    QFETCH(int, depthValue);
    QFETCH(QSize, client);
    form_->resize(client);
    const QSize device(form_->toDevice(client.width()), form_->toDevice(client.height()));
    QTRY_COMPARE(QSize(form_->ClientWidth(), form_->ClientHeight()), device);
    press(depthValue);
    const QImage shown = drawingArea(form_->picture());
    QCOMPARE(shown.size(), QSize(device.width() - panelWidth(), device.height()));
    // What the window keeps is what it shows, device pixel for device pixel.
    QTRY_COMPARE(drawingArea(onScreen()), shown);

    const QString png = folder_->filePath("bild.png");
    const QString svg = folder_->filePath("bild.svg");
    QVERIFY(form_->pictureMenu()->saveTo(png, PictureFormat::png));
    QVERIFY(form_->pictureMenu()->saveTo(svg, PictureFormat::svg));

    // The PNG is the pixels the window showed.
    const QImage saved(png);
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), shown);
    // And what frostelle-trace -o writes for the window's sizes in device pixels.
    QCOMPARE(drawingAreaImage(recordPress(form_->windowGeometry(), depthValue)), shown);

    // The SVG's figure is the fast drawing's MoveTo and LineTo points, as pixel centres.
    const SvgContent content = readSvg(svg, panelWidth());
    const QString width = QString::number(shown.width()), height = QString::number(shown.height());
    QCOMPARE(content.width, width);
    QCOMPARE(content.height, height);
    QCOMPARE(content.viewBox, QStringLiteral("0 0 %1 %2").arg(width, height));
    QCOMPARE(content.background, form_->Color().name());
    QVERIFY(content.figureIsMoveThenLines);
    const QRegularExpression compact(QStringLiteral("^-?(0|[1-9][0-9]*)\\.5$"));
    for (const QString& number : content.figureNumbers)
        QVERIFY2(compact.match(number).hasMatch(), qPrintable(number));
    std::vector<PixelPoint> drawn;
    CollapsedDrawing drawing;
    for (const test::Call& call : test::recordCalls(depthValue, form_->windowGeometry(), drawing)) {
        if (call.kind != test::Call::Rectangle)
            drawn.push_back({ call.a, call.b });
    }
    QCOMPARE(content.figure.size(), drawn.size());
    QVERIFY(content.figure == drawn);

    // Rendered at 1:1, the vectors put their pen within a pixel of the PNG's and miss none of it.
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QImage rendered(shown.size(), QImage::Format_RGB32);
    rendered.fill(Qt::white);
    QPainter painter(&rendered);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(shown.size())));
    painter.end();
    QCOMPARE(strayPixels(rendered, saved, 128), 0);
    QCOMPARE(strayPixels(saved, rendered, 1), 0);
}

void PictureExportTest::pdfIsThePngWithinAPixel_data()
{
    QTest::addColumn<int>("depthValue");
    QTest::addColumn<QSize>("client"); // in the form's own pixels
    QTest::newRow("0 in the first window") << 0 << QSize(727, 580);
    QTest::newRow("5 in the first window") << 5 << QSize(727, 580);
    QTest::newRow("5 narrow and tall") << 5 << QSize(260, 701);
    QTest::newRow("12 in the first window") << 12 << QSize(727, 580);
}

void PictureExportTest::pdfIsThePngWithinAPixel()
{
    QFETCH(int, depthValue);
    QFETCH(QSize, client);
    const QString pdftocairo = QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
    if (pdftocairo.isEmpty())
        QSKIP("needs pdftocairo (poppler-utils) to render the PDF");
    form_->resize(client);
    QTRY_COMPARE(form_->ClientWidth(), form_->toDevice(client.width()));
    QTRY_COMPARE(form_->ClientHeight(), form_->toDevice(client.height()));
    press(depthValue);
    const QImage shown = drawingArea(form_->picture());

    const QString png = folder_->filePath("bild.png");
    const QString pdf = folder_->filePath("bild.pdf");
    QVERIFY(form_->pictureMenu()->saveTo(png, PictureFormat::png));
    QVERIFY(form_->pictureMenu()->saveTo(pdf, PictureFormat::pdf));

    // A page of the drawing area at 96 pixels per inch, to the fraction of a point; vectors only.
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(!bytes.contains("/Image"));
    QVERIFY(!bytes.contains("/Font"));
    const QRegularExpression mediaBox(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const auto box = mediaBox.match(QString::fromLatin1(bytes));
    QVERIFY(box.hasMatch());
    QCOMPARE(box.captured(1).toDouble(), shown.width() * 0.75);
    QCOMPARE(box.captured(2).toDouble(), shown.height() * 0.75);

    // Rendered at 96 dpi, as poppler shows it, it is the PNG's figure within a pixel.
    QProcess render;
    render.start(pdftocairo,
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
            QStringLiteral("-singlefile"), pdf, folder_->filePath("gerendert") });
    QVERIFY(render.waitForFinished(120000));
    QVERIFY2(render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0,
        render.readAllStandardError().constData());
    const QImage rendered(folder_->filePath("gerendert.png"));
    QCOMPARE(rendered.size(), shown.size());
    const QImage saved(png);
    QCOMPARE(strayPixels(rendered, saved, 128), 0);
    QCOMPARE(strayPixels(saved, rendered, 128), 0);
    // The form's colour behind it, as in the SVG.
    QCOMPARE(rendered.pixelColor(rendered.width() - 1, rendered.height() - 1).name(),
        form_->Color().name());
}

void PictureExportTest::aResizeAfterThePressDoesNotChangeWhatIsSaved()
{
    press(4);
    const QImage shown = drawingArea(form_->picture());
    form_->resize(400, 300);
    QTRY_COMPARE(form_->ClientWidth(), form_->toDevice(400));
    const QString png = folder_->filePath("vorher.png");
    QVERIFY(form_->pictureMenu()->saveTo(png, PictureFormat::png));
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), shown);
    QCOMPARE(readSvg(png.chopped(3) + "svg", panelWidth()).width, QString());
    QVERIFY(form_->pictureMenu()->saveTo(png.chopped(3) + "svg", PictureFormat::svg));
    QCOMPARE(readSvg(png.chopped(3) + "svg", panelWidth()).width, QString::number(shown.width()));
}

void PictureExportTest::nothingToSaveBeforeTheFirstPress()
{
    PictureMenu* menu = form_->pictureMenu();
    QVERIFY(!menu->saveAction()->isEnabled());
    QVERIFY(!menu->copyAction()->isEnabled());
    QVERIFY(menu->quitAction()->isEnabled());
    press(2);
    QVERIFY(menu->saveAction()->isEnabled());
    QVERIFY(menu->copyAction()->isEnabled());
    QCOMPARE(menu->defaultFileName(), QStringLiteral("frostelle-tiefe-2.png"));
}

void PictureExportTest::contextMenuOnTheDrawingAreaOnly()
{
    press(1);
    const QPoint onDrawing(400, 300);
    QContextMenuEvent right(QContextMenuEvent::Mouse, onDrawing, form_->mapToGlobal(onDrawing));
    QApplication::sendEvent(form_, &right);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            entries += action->text() + u'|' + action->shortcut().toString();
    }
    QCOMPARE(entries,
        QStringList({ QStringLiteral("Bild speichern …|Ctrl+S"),
            QStringLiteral("Bild kopieren|Ctrl+Shift+C"), QStringLiteral("Drucken …|Ctrl+P"),
            QStringLiteral("Beenden|Ctrl+Q") }));
    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());

    const QPoint onPanel(30, 300);
    QContextMenuEvent onControls(QContextMenuEvent::Mouse, onPanel, form_->mapToGlobal(onPanel));
    QApplication::sendEvent(form_, &onControls);
    QVERIFY(!QApplication::activePopupWidget());
}

void PictureExportTest::keyboardOpensTheMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void PictureExportTest::keyboardOpensTheMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QTest::keyClick(depth()->editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QMenu* menu = form_->pictureMenu()->menu();
    QTRY_COMPARE(QApplication::activePopupWidget(), menu);
    menu->close();

    // Down and Enter choose the first entry; after a press that is "Bild speichern …".
    press(1);
    QTest::keyClick(depth()->editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(QApplication::activePopupWidget(), menu);
    QVERIFY(whileOpen<QFileDialog>(
        [&] {
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        },
        [](QFileDialog* dialog) { dialog->close(); }));
}

void PictureExportTest::ctrlSSavesThroughTheDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<PictureFormat>("filter"); // the entry chosen in the list of types
    QTest::addColumn<QString>("written");
    QTest::addColumn<PictureFormat>("format");
    using enum PictureFormat;
    QTest::newRow("png by name") << "a.png" << png << "a.png" << png;
    QTest::newRow("svg by name, png filter") << "b.SVG" << png << "b.SVG" << svg;
    QTest::newRow("svg by filter") << "c" << svg << "c.svg" << svg;
    const QString other = QString::fromLatin1(test::unknownExtension());
    QTest::newRow("png filter, other extension")
        << "d." + other << png << "d." + other + ".png" << png;
    QTest::newRow("pdf by name, png filter") << "e.PDF" << png << "e.PDF" << pdf;
    QTest::newRow("pdf by filter") << "f" << pdf << "f.pdf" << pdf;
    QTest::newRow("pdf filter, other extension")
        << "g." + other << pdf << "g." + other + ".pdf" << pdf;
    // Every format of the table: offered ones by their entry and their extension, the others by
    // the name alone, which then gets the chosen entry's extension.
    for (const PictureFormatEntry& entry : pictureFormats) {
        const QString extension = extensionOf(entry.format);
        if (entry.offered) {
            QTest::addRow("%s by filter", entry.name.data())
                << "h" << entry.format << "h." + extension << entry.format;
            QTest::addRow("%s by name, png filter", entry.name.data())
                << "i." + extension.toUpper() << png << "i." + extension.toUpper() << entry.format;
        } else {
            QTest::addRow("%s by name, not offered", entry.name.data())
                << "j." + extension << png << "j." + extension + ".png" << png;
        }
    }
}

void PictureExportTest::ctrlSSavesThroughTheDialog()
{
    QFETCH(QString, typed);
    QFETCH(PictureFormat, filter);
    QFETCH(QString, written);
    QFETCH(PictureFormat, format);
    QVERIFY(dialogEntryOf(filter) >= 0);
    QString chosenType;
    press(3);
    QString proposed;
    bool nonNative = false;
    const bool opened = whileOpen<QFileDialog>(
        [&] { QTest::keyClick(depth()->editor(), Qt::Key_S, Qt::ControlModifier); },
        [&](QFileDialog* dialog) {
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            for (int entry = 0; entry < dialogEntryOf(filter); ++entry) // down the list, by key
                QTest::keyClick(types, Qt::Key_Down);
            chosenType = types->currentText();
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText(folder_->filePath(typed));
            QTest::keyClick(name, Qt::Key_Return);
        });
    QVERIFY(opened);
    QVERIFY(nonNative);
    QCOMPARE(proposed, QStringLiteral("frostelle-tiefe-3.png"));
    // The entry says which files it means.
    QVERIFY2(chosenType.endsWith("(*." + extensionOf(filter) + ")"), qPrintable(chosenType));
    const QString path = folder_->filePath(written);
    QVERIFY2(QFile::exists(path), qPrintable(QDir(folder_->path()).entryList().join(u' ')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray start = file.read(8);
    QVERIFY2(start.startsWith(signatureOf(format)), start.toHex().constData());
}

void PictureExportTest::cancellingTheDialogWritesNothing()
{
    press(1);
    QVERIFY(whileOpen<QFileDialog>([&] { form_->pictureMenu()->saveAction()->trigger(); },
        [&](QFileDialog* dialog) {
            dialog->selectFile(folder_->filePath("nicht.png"));
            dialog->reject();
        }));
    QCOMPARE(
        QDir(folder_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void PictureExportTest::failedSaveSaysWhyAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to the temporary folder unless absolute
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << "nur-lesen/alt.png"
                                      << "lässt sich keine Datei anlegen";
    QTest::newRow("read-only file") << "schreibgeschuetzt/alt.png"
                                    << "Die vorhandene Datei ist schreibgeschützt";
    QTest::newRow("missing folder") << "fehlt/bild.png"
                                    << "gibt es nicht";
    QTest::newRow("device") << "/dev/full"
                            << "keine gewöhnliche Datei";
    // The folder is there, but its file system makes no files: the system's "no such file or
    // directory" for the temporary file would contradict the sentence.
    QTest::newRow("/proc") << "/proc/bild.png"
                           << "lässt sich keine Datei anlegen (sein Dateisystem nimmt keine "
                              "neuen Dateien auf)";
}

void PictureExportTest::failedSaveSaysWhyAndKeepsTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    press(2);
    const QString path = QDir(folder_->path()).filePath(target);
    // A read-only folder, or a folder that anyone may write into holding a read-only file.
    const bool readOnlyFile = target.startsWith(u"schreibgeschuetzt");
    const bool readOnly = target.startsWith(u"nur-lesen") || readOnlyFile;
    if (readOnly) {
        QVERIFY(QDir(folder_->path()).mkdir(QFileInfo(target).path()));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("das alte Bild");
        old.close();
        const auto readable
            = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const auto enterable
            = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        const auto writable
            = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // Only the folder or only the file keeps the picture out.
        QVERIFY(QFile::setPermissions(
            path, readable | (readOnlyFile ? QFileDevice::Permissions() : writable)));
        QVERIFY(QFile::setPermissions(QFileInfo(path).absolutePath(),
            readable | enterable | (readOnlyFile ? writable : QFileDevice::Permissions())));
        QVERIFY(QFile::setPermissions(folder_->path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::ExeOther));
    }
    const QFileInfo before(path);
    // Root writes into any folder and any file; they are read-only to everyone else. Real and
    // effective user both change, as Qt asks the system what the real user may write; the saved
    // one stays root's, to come back. (Root's groups stay, hence the group's bits above.)
    const bool asNobody = readOnly && geteuid() == 0;
    if (asNobody)
        QCOMPARE(setresuid(65534, 65534, 0), 0);
    QString message;
    bool written = true;
    const bool boxCame = whileOpen<QMessageBox>(
        [&] { written = form_->pictureMenu()->saveTo(path, PictureFormat::png); },
        [&](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
    if (asNobody)
        QCOMPARE(setresuid(0, 0, 0), 0);
    QVERIFY(boxCame);
    QVERIFY(!written);
    QVERIFY2(message.contains(u'„' + path + u'“'), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));

    const QFileInfo after(path);
    QCOMPARE(after.exists(), before.exists());
    if (readOnly) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("das alte Bild"));
        QCOMPARE(QDir(after.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList("alt.png"));
    }
    if (target.startsWith(u"/dev/"))
        QVERIFY(!after.isFile()); // still the device
}

void PictureExportTest::fullDiskSaysWhyAndKeepsTheOldFile()
{
    // A small file system that the test fills; tests/window/full-disk.sh mounts one.
    const QString full = qEnvironmentVariable("FROSTELLE_FULL_FOLDER");
    if (full.isEmpty())
        QSKIP("needs FROSTELLE_FULL_FOLDER, a small empty file system (see full-disk.sh)");
    press(12);
    const QString path = QDir(full).filePath("alt.png");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("das alte Bild");
        QVERIFY(old.flush());
        QFile filler(QDir(full).filePath("füllung"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) { }
    }
    QString message;
    QVERIFY(whileOpen<QMessageBox>(
        [&] { QVERIFY(!form_->pictureMenu()->saveTo(path, PictureFormat::png)); },
        [&](QMessageBox* box) {
            message = box->text();
            box->accept();
        }));
    QVERIFY2(message.contains(QStringLiteral("nicht vollständig schreiben")), qPrintable(message));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("das alte Bild"));
    QCOMPARE(QDir(full).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}

void PictureExportTest::copyPutsThePngOnTheClipboard()
{
    press(5);
    const QImage shown = drawingArea(form_->picture());
    QApplication::clipboard()->clear();
    QTest::keyClick(depth()->editor(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasFormat("image/png"));
    QCOMPARE(QImage::fromData(data->data("image/png"), "PNG").convertToFormat(QImage::Format_RGB32),
        shown);
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), shown);

    // Ctrl+C still copies the depth field's text.
    depth()->editor()->selectAll();
    QTest::keyClick(depth()->editor(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("5"));
}

void PictureExportTest::ctrlQCloses()
{
    QTest::keyClick(depth()->editor(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!form_->isVisible());
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    application.setQuitOnLastWindowClosed(false); // each test makes a window and closes it
    PictureExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pictureexport.moc"
