#include "PressPrint.h"

#include "CupsLibrary.h"
#include "JobWatch.h"
#include "NameOnlyIcons.h"
#include "PressColors.h"
#include "SaveTarget.h"

#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <string_view>
#include <vector>

namespace frostelle {
namespace {

    constexpr double lineMillimetres = 0.2;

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

    // The figure on a page whose printable area, of the given size in dots, starts at the
    // painter's origin. The pen's own width stays inside the area: the path runs half a line
    // within its edges.
    void drawFigure(QPainter& painter, const QPolygonF& figure, int resolution, QSizeF printable)
    {
        const double line = lineMillimetres / 25.4 * resolution;
        const QRectF area
            = QRectF(QPointF(0, 0), printable).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        // Mapped here rather than by the painter, so that the pen keeps its width in millimetres.
        const QPolygonF onPage = figureOnPage(figure.boundingRect(), area).map(figure);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(penColor), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (onPage.size() == 1)
            painter.drawPoint(onPage.first());
        else
            painter.drawPolyline(onPage);
    }

    // Qt's PDF print engine opens the target itself and truncates it at once, and writes on past
    // a full disk without a word; so the page for a file is made by Qt's PDF writer on a save
    // file, with the printer's page, resolution and title.
    std::optional<PrintFailure> printIntoFile(const QPrinter& printer, const QPolygonF& figure)
    {
        const QString where = nameOf(printer);
        const QString path = printer.outputFileName();
        const auto failure = [&where](const QString& reason) {
            return std::optional<PrintFailure>(PrintFailure { where, reason });
        };
        if (path.isEmpty())
            return failure(QStringLiteral("Es ist keine Datei angegeben."));
        const auto failed = writeThroughSaveFile(path, [&](QSaveFile& file, QString&) {
            QPdfWriter writer(&file);
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion(printer.pdfVersion()));
            writer.setTitle(printer.docName());
            writer.setCreator(printer.creator());
            writer.setResolution(printer.resolution());
            writer.setPageLayout(printer.pageLayout());
            QPainter painter;
            if (!painter.begin(&writer))
                return false;
            drawFigure(painter, figure, writer.resolution(),
                writer.pageLayout().paintRectPixels(writer.resolution()).size());
            return painter.end();
        });
        if (failed)
            return failure(failureReason(path, *failed));
        return std::nullopt;
    }

    // What CUPS says of a queue: whether it is there, takes jobs, or is stopped, and why.
    struct Queue {
        // The print service did not answer. CUPS's own words for it say little ("Bad file
        // descriptor" for a socket whose server has gone) and are not German: left out.
        bool unreachable = false;
        QString library; // why libcups could not be loaded, in a sentence; empty when it was
        bool found = false;
        bool accepting = false;
        bool stopped = false;
        QString message; // the printer's state message, "Papierstau"; often empty
    };

    // The queue's own name: Qt names an instance "drucker/instanz".
    QByteArray queueName(const QString& printerName)
    {
        return printerName.section(u'/', 0, 0).toUtf8();
    }

    Queue askCups(const QString& printerName)
    {
        const CupsLibrary& cups = cupsLibrary();
        Queue queue;
        if (!cups.loaded()) {
            queue.unreachable = true;
            queue.library = cups.failure();
            return queue;
        }
        const QByteArray name = queueName(printerName);
        char uri[HTTP_MAX_URI];
        cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
            "/printers/%s", name.constData());
        ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        static const char* const wanted[]
            = { "printer-state", "printer-state-message", "printer-is-accepting-jobs" };
        cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
            int(std::size(wanted)), nullptr, wanted);
        ipp_t* response = cups.cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        if (!response && cups.cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
            queue.unreachable = true;
        } else if (!response || cups.ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND) {
            queue.found = false;
        } else if (cups.ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
            // An answer that tells nothing of the queue (not allowed to ask, say): the job may
            // still go through, and Qt's engine tries.
            queue.found = true;
            queue.accepting = true;
        } else {
            queue.found = true;
            ipp_attribute_t* accepting
                = cups.ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
            queue.accepting = !accepting || cups.ippGetBoolean(accepting, 0);
            ipp_attribute_t* state = cups.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
            queue.stopped = state && cups.ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
            ipp_attribute_t* message
                = cups.ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
            if (message)
                queue.message = QString::fromUtf8(cups.ippGetString(message, 0, nullptr)).trimmed();
        }
        cups.ippDelete(response);
        return queue;
    }

    QString becauseOf(const Queue& queue)
    {
        return queue.message.isEmpty() ? QString() : QStringLiteral(": %1").arg(queue.message);
    }

    // Why a queue takes no job; empty when it does.
    QString refusal(const Queue& queue)
    {
        if (queue.unreachable)
            return QStringLiteral("Der Druckdienst CUPS antwortet nicht.")
                + (queue.library.isEmpty() ? QString() : u' ' + queue.library);
        if (!queue.found)
            return QStringLiteral("Den Drucker gibt es nicht (mehr); er ist nicht bei CUPS "
                                  "eingerichtet.");
        if (!queue.accepting)
            return QStringLiteral("Der Drucker nimmt keine Aufträge an%1.").arg(becauseOf(queue));
        return {};
    }

    struct Job {
        int id = 0;
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        QString title;
        // CUPS marks the job whose failure stopped its printer ("stop-printer" as its error
        // policy) with "printer-stopped".
        bool stoppedItsPrinter = false;
    };

    // The queue's jobs numbered above `after` (this user's or everyone's), finished ones
    // included, in the order of their numbers: a job that failed or printed at once is done
    // before it can be asked for.
    std::vector<Job> jobsAfter(const QString& printerName, int after, bool mine)
    {
        const CupsLibrary& cups = cupsLibrary();
        if (!cups.loaded())
            return {};
        char uri[HTTP_MAX_URI];
        cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
            "/printers/%s", queueName(printerName).constData());
        ipp_t* request = cups.ippNewRequest(IPP_OP_GET_JOBS);
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
            cups.cupsUser());
        cups.ippAddString(
            request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
        cups.ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", mine ? 1 : 0);
        if (after > 0)
            cups.ippAddInteger(
                request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "first-job-id", after + 1);
        static const char* const wanted[]
            = { "job-id", "job-name", "job-state", "job-state-reasons" };
        cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
            int(std::size(wanted)), nullptr, wanted);
        ipp_t* response = cups.cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        std::vector<Job> jobs;
        Job job;
        const auto keep = [&] {
            if (job.id > after)
                jobs.push_back(job);
            job = Job {};
        };
        for (ipp_attribute_t* attribute = cups.ippFirstAttribute(response); attribute;
            attribute = cups.ippNextAttribute(response)) {
            const char* name = cups.ippGetName(attribute);
            if (!name) { // between two jobs
                keep();
                continue;
            }
            const std::string_view field(name);
            if (field == "job-id")
                job.id = cups.ippGetInteger(attribute, 0);
            else if (field == "job-name")
                job.title = QString::fromUtf8(cups.ippGetString(attribute, 0, nullptr));
            else if (field == "job-state")
                job.state = ipp_jstate_t(cups.ippGetInteger(attribute, 0));
            else if (field == "job-state-reasons") {
                for (int i = 0; i < cups.ippGetCount(attribute); ++i)
                    job.stoppedItsPrinter = job.stoppedItsPrinter
                        || std::string_view(cups.ippGetString(attribute, i, nullptr))
                            == "printer-stopped";
            }
        }
        keep();
        cups.ippDelete(response);
        return jobs;
    }

    std::optional<PrintFailure> printOnQueue(
        QPrinter& printer, const QPolygonF& figure, QWidget* window)
    {
        const QString name = printer.printerName();
        if (name.isEmpty())
            return PrintFailure { {}, QStringLiteral("Es ist kein Drucker eingerichtet.") };
        const QString where = nameOf(printer);
        const Queue before = askCups(name);
        if (const QString reason = refusal(before); !reason.isEmpty())
            return PrintFailure { where, reason };
        const std::vector<Job> earlier = jobsAfter(name, 0, true);
        const int last = earlier.empty() ? 0 : earlier.back().id;

        if (auto failure = paintOnPrinter(printer, figure))
            return failure;

        // The job has reached CUPS, or not, when the engine's end returns. A job no longer
        // listed may as well have printed already, so only a queue that explains a missing job
        // makes it a failure.
        const Queue after = askCups(name);
        std::optional<Job> job;
        for (const Job& one : jobsAfter(name, last, true)) {
            if (printer.docName().isEmpty() || one.title == printer.docName())
                job = one;
        }
        if (!job) {
            if (const QString reason = refusal(after); !reason.isEmpty())
                return PrintFailure { where, reason };
            return std::nullopt;
        }
        // A job that failed at once, on a printer CUPS stops for it, is pending again by now and
        // carries CUPS's mark: its own failure, which the watch tells, not one it waits behind.
        if ((job->state == IPP_JSTATE_PENDING || job->state == IPP_JSTATE_HELD) && after.stopped
            && !job->stoppedItsPrinter) {
            // Stopped by hand, the printer prints the job once it is let go; stopped by CUPS
            // for a job that failed, it may well fail again.
            const std::vector<Job> queued = jobsAfter(name, 0, false);
            const bool byFailure = std::any_of(queued.begin(), queued.end(), [](const Job& one) {
                return one.stoppedItsPrinter
                    && (one.state == IPP_JSTATE_PENDING || one.state == IPP_JSTATE_HELD);
            });
            if (byFailure)
                return PrintFailure { where,
                    QStringLiteral("Der Auftrag %1 wartet in der Warteschlange, denn CUPS hat "
                                   "den Drucker angehalten, als ein Auftrag an ihm scheiterte%2. "
                                   "Ob er gedruckt werden kann, zeigt sich erst, wenn der Drucker "
                                   "wieder freigegeben ist.")
                        .arg(job->id)
                        .arg(becauseOf(after)),
                    true };
            return PrintFailure { where,
                QStringLiteral("Der Auftrag %1 wartet in der Warteschlange, denn der Drucker ist "
                               "angehalten%2. Gedruckt wird er erst, wenn der Drucker wieder "
                               "freigegeben ist.")
                    .arg(job->id)
                    .arg(becauseOf(after)),
                true };
        }
        // What becomes of it is told once CUPS knows.
        if (window)
            new JobWatch(SentJob { QString::fromUtf8(queueName(name)), job->id, where }, window);
        return std::nullopt;
    }

} // namespace

bool askForPrinter(QPrinter& printer, QWidget* parent)
{
    // The output file's completer lists folders as the user types; its icons by name only, so
    // that typing /proc/ does not hang the window (see NameOnlyIcons). Declared before the
    // dialog, whose file model uses it to its end.
    NameOnlyIcons icons;
    // Qt's dialog, as it is made, switches the printer to its queue or to CUPS's default one, a
    // file chosen last time included: it would open on that queue with the file's name greyed
    // out. So a file is taken before and given back to the printer, which the dialog then shows
    // on its "print to file" entry as it opens. Choosing another entry switches the printer at
    // once, too; a cancelled dialog leaves the last choice as it was.
    const bool intoFile = toFile(printer);
    const QString file = printer.outputFileName();
    const QString queue = printer.printerName();
    const auto takeTheFile = [&] {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    };
    QPrintDialog dialog(&printer, parent);
    if (intoFile)
        takeTheFile();
    dialog.setObjectName(QStringLiteral("printDialog"));
    // One page: there is no range or selection to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    for (const QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
        if (!field->completer())
            continue;
        if (auto* files = qobject_cast<QFileSystemModel*>(field->completer()->model()))
            files->setIconProvider(&icons);
    }
    if (dialog.exec() == QDialog::Accepted)
        return true;
    if (intoFile)
        takeTheFile();
    else if (!queue.isEmpty())
        printer.setPrinterName(queue);
    return false;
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

std::optional<PrintFailure> paintOnPrinter(QPrinter& printer, const QPolygonF& figure)
{
    const QString where = nameOf(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintFailure { where, QStringLiteral("Der Drucker nimmt keinen Auftrag an.") };
    // The painter starts at the printable area's corner, in the printer's dots.
    drawFigure(
        painter, figure, printer.resolution(), printer.pageRect(QPrinter::DevicePixel).size());
    if (!painter.end())
        return PrintFailure { where, QStringLiteral("Der Auftrag ließ sich nicht abschließen.") };
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return PrintFailure { where, QStringLiteral("Der Drucker meldet einen Fehler.") };
    return std::nullopt;
}

std::optional<PrintFailure> printPress(
    QPrinter& printer, const PressPicture& press, QWidget* window)
{
    if (press.isEmpty())
        return PrintFailure { nameOf(printer), QStringLiteral("Es ist noch nichts gezeichnet.") };
    const QPolygonF figure = figurePoints(press);
    if (toFile(printer))
        return printIntoFile(printer, figure);
    return printOnQueue(printer, figure, window);
}

} // namespace frostelle
