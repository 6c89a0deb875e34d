/*
 * Takes the window's last press, which it only refers to and never changes, to a file, the
 * clipboard or a printer. The constructor makes the actions and connects them; pressChanged then
 * switches save, copy and print by whether the press is empty, and the owner has to call it after
 * each change, as nothing here watches the press. Saving goes from the dialog to saveTo and
 * printing from the dialog to printOn; those two show a failure themselves and return false.
 */
#include "PictureMenu.h"

#include "NameOnlyIcons.h"
#include "PressPrint.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QStandardPaths>
#include <QWidget>

namespace frostelle {
namespace {

    // The save dialog's entry of a format in its list of types: "PNG-Bild (*.png)".
    QString filterOf(const PictureFormatEntry& entry)
    {
        // The length goes along with the bytes, so the decoding does not look for a terminating
        // zero.
        return QString::fromUtf8(entry.dialogName.data(), qsizetype(entry.dialogName.size()))
            + QStringLiteral(" (*.") + extensionOf(entry.format) + u')';
    }

    // The table's order becomes the order of the dialog's list, whose first entry is selected at
    // the start.
    QStringList offeredFilters()
    {
        QStringList filters;
        for (const PictureFormatEntry& entry : pictureFormats) {
            if (entry.offered)
                filters += filterOf(entry);
        }
        return filters;
    }

    // What an entry of the save dialog's list of types writes.
    PictureFormat formatOfFilter(const QString& filter)
    {
        // The dialog hands back only the entry's text, so it is matched against the text built
        // anew by filterOf. A text that matches none gives the table's first format.
        for (const PictureFormatEntry& entry : pictureFormats) {
            if (entry.offered && filterOf(entry) == filter)
                return entry.format;
        }
        return pictureFormats.front().format;
    }

    // A name without a known extension has no format; the check for that must come before entryOf,
    // which needs a value.
    bool offered(std::optional<PictureFormat> format) { return format && entryOf(*format).offered; }

    QAction* addAction(
        QWidget* window, const QString& text, const QKeySequence& shortcut, const char* name)
    {
        auto* action = new QAction(text, window);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only through a widget that holds its action. Adding it to the window
        // itself lets the key work while the menu is closed.
        window->addAction(action);
        return action;
    }

} // namespace

// The press is kept by reference and read anew by each command, so it must outlive every call made
// here. The window is the parent of this object, the menu and the actions, and deletes them.
PictureMenu::PictureMenu(QWidget* window, const PressPicture& press)
    : QObject(window)
    , window_(window)
    , press_(press)
    , menu_(new QMenu(window))
    , save_(addAction(window, QStringLiteral("Bild speichern …"),
          QKeySequence(Qt::CTRL | Qt::Key_S), "saveAction"))
    , copy_(addAction(window, QStringLiteral("Bild kopieren"),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), "copyAction"))
    , print_(addAction(
          window, QStringLiteral("Drucken …"), QKeySequence(Qt::CTRL | Qt::Key_P), "printAction"))
    , quit_(addAction(
          window, QStringLiteral("Beenden"), QKeySequence(Qt::CTRL | Qt::Key_Q), "quitAction"))
    , menuKey_(addAction(window, QStringLiteral("Kontextmenü"), QKeySequence(), "menuKeyAction"))
{
    // addAction takes a single shortcut, so this one starts with none and gets its two keys here.
    // It is not put in the menu, which it serves to open.
    menuKey_->setShortcuts({ QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10) });
    menu_->setObjectName(QStringLiteral("pictureMenu"));
    menu_->addAction(save_);
    menu_->addAction(copy_);
    menu_->addAction(print_);
    menu_->addSeparator();
    menu_->addAction(quit_);

    connect(save_, &QAction::triggered, this, &PictureMenu::save);
    connect(copy_, &QAction::triggered, this, &PictureMenu::copy);
    connect(print_, &QAction::triggered, this, &PictureMenu::print);
    connect(quit_, &QAction::triggered, window, &QWidget::close);

    // The location may name a folder that was never created; the home folder then takes its place.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    folder_ = QDir(pictures).exists() ? pictures : QDir::homePath();
    // Sets the actions' first state, disabled as long as the press is empty.
    pressChanged();
}

PictureMenu::~PictureMenu() = default;

void PictureMenu::pressChanged()
{
    const bool available = !press_.isEmpty();
    save_->setEnabled(available);
    copy_->setEnabled(available);
    print_->setEnabled(available);
}

// Returns at once, with the menu still open; the chosen action's signal does the work later.
void PictureMenu::popup(QPoint global) { menu_->popup(global); }

// The depth is the one the kept press was drawn with, not the depth control's present value, which
// may have moved on.
QString PictureMenu::defaultFileName() const
{
    return QStringLiteral("frostelle-tiefe-%1.").arg(press_.depth)
        + extensionOf(pictureFormats.front().format);
}

void PictureMenu::save()
{
    // A direct call does not pass through the disabled action, so the empty press is checked here
    // too.
    if (press_.isEmpty())
        return;
    // Declared before the dialog, which uses it to the end.
    NameOnlyIcons icons;
    QFileDialog dialog(window_, QStringLiteral("Bild speichern"));
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Its list and its name field's completer read no file's contents for an icon (/proc/kmsg).
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(offeredFilters());
    dialog.setDefaultSuffix(extensionOf(pictureFormats.front().format));
    dialog.setDirectory(folder_);
    dialog.selectFile(defaultFileName());
    // Choosing another filter changes a proposed name's extension with it.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        // The default suffix is set before the files are read, because selectedFiles adds it to a
        // name without an extension.
        const QString suffix = extensionOf(formatOfFilter(filter));
        dialog.setDefaultSuffix(suffix);
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty())
            return;
        // Only the last extension is exchanged, so "bild.v2.png" keeps "bild.v2". A name whose
        // extension is not an offered format stays as typed.
        const QFileInfo name(chosen.first());
        if (offered(formatOfFileName(name.fileName())))
            dialog.selectFile(name.completeBaseName() + u'.' + suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    QString path = dialog.selectedFiles().first();
    // The name's own extension decides when the dialog offers its format; any other name gets the
    // chosen filter's extension added.
    auto format = formatOfFileName(path);
    if (!offered(format)) {
        format = formatOfFilter(dialog.selectedNameFilter());
        path += u'.' + extensionOf(*format);
    }
    // Remembered before writing, so that the next dialog opens here even if this save fails.
    folder_ = QFileInfo(path).absolutePath();
    saveTo(path, *format);
}

bool PictureMenu::saveTo(const QString& path, PictureFormat format)
{
    // An empty result means success; otherwise it holds what the message needs.
    const auto failure = writePicture(press_, path, format);
    if (!failure)
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Bild speichern"),
        failureMessage(path, *failure), QMessageBox::Ok, window_);
    box.setObjectName(QStringLiteral("saveFailedBox"));
    box.exec();
    return false;
}

QString PictureMenu::failureMessage(const QString& path, const WriteFailure& failure)
{
    const QFileInfo target(path);
    const QString reason = failureReason(path, failure);
    // Both texts go into one arg call, which fills the places in a single pass: a "%2" inside a
    // file name is not taken for a place.
    return QStringLiteral("Das Bild konnte nicht als %1 gespeichert werden.\n%2")
               .arg(quoted(target.filePath()), reason)
        + QStringLiteral("\nEine vorhandene Datei dieses Namens bleibt, wie sie war.");
}

// Made on first use and then kept, so the dialog's settings last until this object goes.
QPrinter& PictureMenu::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void PictureMenu::print()
{
    if (press_.isEmpty())
        return;
    QPrinter& chosen = printer();
    // Set at each print, since the printer is kept while the depth may change. The extension is
    // dropped, as in "frostelle-tiefe-4".
    chosen.setDocName(QFileInfo(defaultFileName()).completeBaseName());
    if (!askForPrinter(chosen, window_))
        return;
    printOn(chosen);
}

bool PictureMenu::printOn(QPrinter& printer)
{
    const auto failure = printPress(printer, press_, window_);
    if (!failure)
        return true;
    // The place brings its own trailing space, so the sentence reads properly with or without it:
    // an empty one gives "nicht gedruckt".
    const QString where = failure->where.isEmpty() ? QString() : failure->where + u' ';
    const QString text = failure->waiting
        ? QStringLiteral("Das Bild ist %1noch nicht gedruckt.\n%2").arg(where, failure->reason)
        : QStringLiteral("Das Bild konnte nicht %1gedruckt werden.\n%2")
              .arg(where, failure->reason);
    // A waiting job is told as information, not as a warning, yet the method returns false for it
    // as well.
    QMessageBox box(failure->waiting ? QMessageBox::Information : QMessageBox::Warning,
        QStringLiteral("Drucken"), text, QMessageBox::Ok, window_);
    box.setObjectName(QStringLiteral("printFailedBox"));
    box.exec();
    return false;
}

void PictureMenu::copy()
{
    if (press_.isEmpty())
        return;
    auto* data = new QMimeData;
    // The picture is offered in two forms: finished PNG bytes for programs that ask for that type,
    // and an image that Qt can convert to others.
    data->setData(QStringLiteral("image/png"), drawingAreaPng(press_));
    data->setImageData(drawingAreaImage(press_));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

} // namespace frostelle
