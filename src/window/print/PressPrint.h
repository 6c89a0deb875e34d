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
    // The job is in the printer's queue but held there (a stopped printer): it comes out once
    // the printer is let go, so it is news rather than a failure.
    bool waiting = false;
};

// Prints the press's figure on one page: the pen's path through the same points as the saved
// SVG, in black lines of 0.2 mm, filling the printable area centred, without the form's colour
// and without the drawing area's top line (the window's frame, not the figure).
//
// Into a file (Qt's "print to file"), the page goes through a temporary file beside the target
// that takes its place only once complete, as a saved picture does: a failure leaves an existing
// file as it was and no new one. On a printer, CUPS is asked before and after: a printer that is
// gone or takes no jobs is named with its reason, and a job held by a stopped printer is told of
// (Qt's own print engine hands the job to CUPS without looking at the answer). A job sent is
// followed a while longer, and what became of it told over the window (see JobWatch).
std::optional<PrintFailure> printPress(
    QPrinter& printer, const PressPicture& press, QWidget* window);

// The figure drawn through the printer's own print engine, its failures told at every step: one
// that will not start, one that will not finish, or a printer that reports an error after.
std::optional<PrintFailure> paintOnPrinter(QPrinter& printer, const QPolygonF& figure);

} // namespace frostelle
