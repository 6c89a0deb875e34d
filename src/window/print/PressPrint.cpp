#include "PressPrint.h"

#include "PressColors.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace frostelle {
namespace {

    constexpr double lineMillimetres = 0.2;

    QString quoted(const QString& text) { return u'„' + QDir::toNativeSeparators(text) + u'“'; }

    bool toFile(const QPrinter& printer)
    {
        return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
    }

    QString nameOf(const QPrinter& printer)
    {
        if (toFile(printer) && printer.outputFileName().isEmpty())
            return {};
        if (toFile(printer))
            return QStringLiteral("in die Datei %1").arg(quoted(printer.outputFileName()));
        if (printer.printerName().isEmpty())
            return {};
        return QStringLiteral("auf dem Drucker %1").arg(quoted(printer.printerName()));
    }

    // Qt's print engines tell only that they could not start; the likely cause is worked out here.
    QString whyNotStarted(const QPrinter& printer)
    {
        if (toFile(printer)) {
            const QFileInfo target(printer.outputFileName());
            if (printer.outputFileName().isEmpty())
                return QStringLiteral("Es ist keine Datei angegeben.");
            if (!target.absoluteDir().exists())
                return QStringLiteral("Den Ordner %1 gibt es nicht.")
                    .arg(quoted(target.absolutePath()));
            if (target.exists() && !target.isFile())
                return QStringLiteral("%1 ist keine gewöhnliche Datei.")
                    .arg(quoted(target.filePath()));
            return QStringLiteral("Die Datei lässt sich nicht schreiben.");
        }
        if (printer.printerName().isEmpty())
            return QStringLiteral("Es ist kein Drucker eingerichtet.");
        return QStringLiteral("Der Drucker nimmt keinen Auftrag an.");
    }

} // namespace

bool askForPrinter(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // One page: there is no range or selection to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

QTransform figureOnPage(const QRectF& figure, const QRectF& area)
{
    // A figure of no width (or no height) is placed by its other extent; a single point keeps
    // its size, since it has none to scale.
    double scale = 1;
    if (figure.width() > 0 && figure.height() > 0)
        scale = std::min(area.width() / figure.width(), area.height() / figure.height());
    else if (figure.width() > 0)
        scale = area.width() / figure.width();
    else if (figure.height() > 0)
        scale = area.height() / figure.height();
    QTransform transform;
    transform.translate(area.center().x(), area.center().y());
    transform.scale(scale, scale);
    transform.translate(-figure.center().x(), -figure.center().y());
    return transform;
}

std::optional<PrintFailure> printPress(QPrinter& printer, const PressPicture& press)
{
    if (press.isEmpty())
        return PrintFailure { nameOf(printer), QStringLiteral("Es ist noch nichts gezeichnet.") };
    const QPolygonF figure = figurePoints(press);

    QPainter painter;
    if (!painter.begin(&printer))
        return PrintFailure { nameOf(printer), whyNotStarted(printer) };
    // The painter starts at the printable area's corner, in the printer's dots. The pen's own
    // width stays inside the area: the path runs half a line within its edges.
    const double line = lineMillimetres / 25.4 * printer.resolution();
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    const QRectF area = QRectF(QPointF(0, 0), printable.size())
                            .adjusted(line / 2, line / 2, -line / 2, -line / 2);
    // Mapped here rather than by the painter, so that the pen keeps its width in millimetres.
    const QPolygonF onPage = figureOnPage(figure.boundingRect(), area).map(figure);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(penColor), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (onPage.size() == 1)
        painter.drawPoint(onPage.first());
    else
        painter.drawPolyline(onPage);
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return PrintFailure { nameOf(printer), QStringLiteral("Der Auftrag wurde abgewiesen.") };
    return std::nullopt;
}

} // namespace frostelle
