#include "JobWatch.h"

#include "CupsLibrary.h"

#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <iterator>
#include <utility>

namespace frostelle {
namespace {

    constexpr std::chrono::milliseconds interval { 100 };
    // For the connection and each answer: a local cupsd answers in a millisecond or two.
    constexpr int connectMilliseconds = 1000;
    constexpr double answerSeconds = 1.0;

    // What CUPS says of the job and its printer at one look.
    struct Look {
        bool answered = false; // CUPS answered and knows the job
        bool known = false;
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        QStringList reasons;
        QString message; // the printer's words while it had the job, else its words now
        bool printerStopped = false;
    };

    QString text(const CupsLibrary& cups, ipp_t* response, const char* name)
    {
        ipp_attribute_t* attribute = cups.ippFindAttribute(response, name, IPP_TAG_TEXT);
        return attribute ? QString::fromUtf8(cups.ippGetString(attribute, 0, nullptr)).trimmed()
                         : QString();
    }

    ipp_t* ask(const CupsLibrary& cups, http_t* http, ipp_op_t operation, const char* uriName,
        const QByteArray& uri, const std::initializer_list<const char*>& wanted)
    {
        ipp_t* request = cups.ippNewRequest(operation);
        cups.ippAddString(
            request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri.constData());
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
            cups.cupsUser());
        cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
            int(wanted.size()), nullptr, std::data(wanted));
        return cups.cupsDoRequest(http, request, "/");
    }

    Look lookAt(http_t* http, const SentJob& job)
    {
        Look look;
        if (!http)
            return look;
        const CupsLibrary& cups = cupsLibrary();
        // The printer first, then the job: a printer stopped by the time it is asked is stopped
        // before the job is asked, so a job that failed and stopped it shows its mark in the
        // answer after. The other way round, a job seen waiting a moment before its failure
        // stopped the printer would pass for one waiting behind it.
        char uri[HTTP_MAX_URI];
        cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
            "/printers/%s", job.queue.toUtf8().constData());
        ipp_t* response = ask(cups, http, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", uri,
            { "printer-state", "printer-state-message" });
        QString printerMessage;
        if (response && cups.ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
            ipp_attribute_t* state = cups.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
            look.printerStopped = state && cups.ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
            printerMessage = text(cups, response, "printer-state-message");
        }
        cups.ippDelete(response);

        response = ask(cups, http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri",
            QStringLiteral("ipp://localhost/jobs/%1").arg(job.id).toUtf8(),
            { "job-state", "job-state-reasons", "job-printer-state-message" });
        if (!response)
            return look;
        look.answered = true;
        look.known = cups.ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
        if (ipp_attribute_t* state = cups.ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            look.state = ipp_jstate_t(cups.ippGetInteger(state, 0));
        if (ipp_attribute_t* reasons
            = cups.ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < cups.ippGetCount(reasons); ++i)
                look.reasons += QString::fromUtf8(cups.ippGetString(reasons, i, nullptr));
        }
        look.message = text(cups, response, "job-printer-state-message");
        if (look.message.isEmpty())
            look.message = printerMessage;
        cups.ippDelete(response);
        return look;
    }

    QString because(const QString& message)
    {
        return message.isEmpty() ? QString() : QStringLiteral(": %1").arg(message);
    }

} // namespace

JobWatch::JobWatch(SentJob job, QWidget* window)
    : QObject(window)
    , job_(std::move(job))
    , window_(window)
    , deadline_(std::chrono::steady_clock::now() + defaultPatience)
{
    setObjectName(QStringLiteral("printJobWatch"));
    // Without libcups there is no connection, and the first look tells that CUPS did not answer.
    const CupsLibrary& cups = cupsLibrary();
    if (cups.loaded())
        http_ = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
            cups.cupsEncryption(), 1, connectMilliseconds, nullptr);
    if (http_)
        cups.httpSetTimeout(http_, answerSeconds, nullptr, nullptr); // no callback: give up
    poll_.setInterval(interval);
    connect(&poll_, &QTimer::timeout, this, &JobWatch::look);
    poll_.start();
    QTimer::singleShot(0, this, &JobWatch::look);
}

JobWatch::~JobWatch()
{
    if (http_)
        cupsLibrary().httpClose(http_);
}

void JobWatch::setPatience(std::chrono::milliseconds wait)
{
    deadline_ = std::chrono::steady_clock::now() + wait;
}

void JobWatch::look()
{
    if (!poll_.isActive())
        return; // told already; the deletion is on its way
    const Look now = lookAt(http_, job_);
    const QString where = job_.where.isEmpty() ? QString() : job_.where + u' ';
    const QString failed = QStringLiteral("Das Bild konnte nicht %1gedruckt werden.\n").arg(where);
    const QString notYet = QStringLiteral("Das Bild ist %1noch nicht gedruckt.\n").arg(where);
    const QString unknown
        = QStringLiteral("Ob das Bild %1gedruckt ist, ist noch nicht bekannt.\n").arg(where);
    if (!now.answered) {
        const QString library = cupsLibrary().failure();
        return tell(false,
            unknown + QStringLiteral("Der Druckdienst CUPS antwortet nicht.")
                + (library.isEmpty() ? QString() : u' ' + library));
    }
    if (!now.known)
        return tell(false,
            unknown + QStringLiteral("CUPS führt den Auftrag %1 nicht (mehr).").arg(job_.id));
    switch (now.state) {
    case IPP_JSTATE_COMPLETED:
        return tell(false,
            QStringLiteral("Das Bild ist %1gedruckt: CUPS hat den Auftrag %2 abgeschlossen.")
                .arg(where)
                .arg(job_.id));
    case IPP_JSTATE_ABORTED:
        return tell(true,
            failed
                + QStringLiteral("CUPS hat den Auftrag %1 abgebrochen%2.")
                    .arg(job_.id)
                    .arg(because(now.message)));
    case IPP_JSTATE_CANCELED:
        return tell(true,
            failed
                + QStringLiteral("Der Auftrag %1 wurde abgebrochen%2.")
                    .arg(job_.id)
                    .arg(because(now.message)));
    default:
        break;
    }
    const bool waiting = now.state == IPP_JSTATE_PENDING || now.state == IPP_JSTATE_HELD;
    // CUPS's error policy "stop-printer": the job that failed stops the printer and waits on;
    // CUPS marks that job, and only that one: not one stopped by hand or queued behind it. The
    // mark comes in the same answer as the job's state, so it decides, whatever the printer
    // was at the look before.
    if (waiting && now.reasons.contains(QStringLiteral("printer-stopped")))
        return tell(true,
            failed
                + QStringLiteral("Der Drucker meldet einen Fehler%1.\nCUPS hat ihn deshalb "
                                 "angehalten; der Auftrag %2 bleibt in der Warteschlange, "
                                 "bis der Drucker wieder freigegeben ist.")
                    .arg(because(now.message))
                    .arg(job_.id));
    if (waiting && now.printerStopped)
        return tell(false,
            notYet
                + QStringLiteral("Der Auftrag %1 wartet in der Warteschlange, denn der Drucker "
                                 "ist angehalten%2. Gedruckt wird er erst, wenn der Drucker "
                                 "wieder freigegeben ist.")
                    .arg(job_.id)
                    .arg(because(now.message)));
    if (std::chrono::steady_clock::now() < deadline_)
        return;
    const QString still = waiting ? QStringLiteral("wartet noch in der Warteschlange")
                                  : QStringLiteral("ist noch in Arbeit");
    tell(false,
        unknown
            + QStringLiteral("Der Auftrag %1 %2%3.").arg(job_.id).arg(still, because(now.message)));
}

void JobWatch::tell(bool failed, const QString& text)
{
    poll_.stop();
    auto* box = new QMessageBox(failed ? QMessageBox::Warning : QMessageBox::Information,
        QStringLiteral("Drucken"), text, QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("printJobBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Over the window, without stopping it: the user may be drawing already.
    box->open();
    deleteLater();
}

} // namespace frostelle
