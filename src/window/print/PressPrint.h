#pragma once

#include "PressPicture.h"

#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

class QPrinter;
class QWidget;

namespace frostelle {

// Asks in Qt's own print dialog (German with Qt's German texts) for the printer, the paper and
// its orientation, on the printers CUPS has, or Qt's PDF file when there are none. False when
// the user cancelled: then nothing is to be printed.
bool askForPrinter(QPrinter& printer, QWidget* parent);

// Where the figure's points (pixel centres of the drawing area) go on a page: centred in the
// area and as large as it allows with the figure's proportions kept.
QTransform figureOnPage(const QRectF& figure, const QRectF& area);

// Why a print did not come out, in words for the user.
struct PrintFailure {
    // The printer or file as a sentence names it, "auf dem Drucker „Büro“", "in die Datei
    // „/tmp/a.pdf“"; empty when there was none.
    QString where;
    QString reason;
};

// Prints the press's figure on one page: the pen's path through the same points as the saved
// SVG, in black lines of 0.2 mm, filling the printable area centred, without the form's colour
// and without the drawing area's top line (the window's frame, not the figure).
std::optional<PrintFailure> printPress(QPrinter& printer, const PressPicture& press);

} // namespace frostelle
