#pragma once

#include "PictureExport.h"
#include "PressPicture.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QPrinter;
class QWidget;

namespace frostelle {

// What takes the picture out of the window: the drawing area's context menu with "Bild speichern
// …" (Ctrl+S), "Bild kopieren" (Ctrl+Shift+C, since Ctrl+C copies the depth field's text),
// "Drucken …" (Ctrl+P) and "Beenden" (Ctrl+Q), the shortcuts working anywhere in the window. It
// saves, copies and prints the window's last press, and stays disabled until there is one.
class PictureMenu : public QObject {
    Q_OBJECT

public:
    PictureMenu(QWidget* window, const PressPicture& press);
    ~PictureMenu() override;

    // The press has changed: a new one, or the first.
    void pressChanged();

    // Opens the menu at a point on the screen.
    void popup(QPoint global);

    // Asks for a file name in Qt's own file dialog, the same on every desktop, and saves there.
    void save();
    // Writes the picture into path; a failure is shown in a message box. True when written.
    bool saveTo(const QString& path, PictureFormat format);
    // Puts the picture on the clipboard as PNG.
    void copy();
    // Asks for a printer in Qt's print dialog and prints there; cancelling prints nothing. The
    // dialog starts from the last print's printer, file and page, as long as the program runs.
    void print();
    // Prints the figure on the printer as it is set up; a failure is shown in a message box
    // naming the printer and the reason, as is a job that waits in a stopped printer's queue.
    // True when printed, or sent to a printer: what becomes of the job is told later.
    bool printOn(QPrinter& printer);
    // The printer the dialog sets up, kept from one print to the next.
    QPrinter& printer();

    QMenu* menu() const { return menu_; }
    QAction* saveAction() const { return save_; }
    QAction* copyAction() const { return copy_; }
    QAction* printAction() const { return print_; }
    QAction* quitAction() const { return quit_; }
    // The keyboard's way to the menu: the Menu key and Shift+F10, from anywhere in the window.
    QAction* menuKeyAction() const { return menuKey_; }

    // The file name the save dialog proposes, say "frostelle-tiefe-4.png".
    QString defaultFileName() const;
    // The message a failed save shows.
    static QString failureMessage(const QString& path, const WriteFailure& failure);

private:
    QWidget* window_;
    const PressPicture& press_;
    QMenu* menu_;
    QAction* save_;
    QAction* copy_;
    QAction* print_;
    QAction* quit_;
    QAction* menuKey_;
    QString folder_; // where the dialog opens: the last folder saved into
    std::unique_ptr<QPrinter> printer_; // made at the first print
};

} // namespace frostelle
