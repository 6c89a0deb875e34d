#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QWidget;
typedef struct _http_s http_t;

namespace frostelle {

// A job CUPS has taken: its queue, its number, and the printer as a sentence names it.
struct SentJob {
    QString queue;
    int id = 0;
    QString where; // "auf dem Drucker „Büro“"
};

// Follows a job for a short while after it is sent, and tells in a message box over the window
// what became of it: printed, failed with CUPS's words for why, held by a printer CUPS stopped,
// or not yet known when the time is up. A backend may take the job and fail a moment later, and
// Qt's print engine is long done by then. CUPS is asked every tenth of a second on a connection
// of the watch's own that gives up after a second, so a print service that hangs cannot hold the
// window for long; the watch is the window's child and deletes itself once it has told.
class JobWatch : public QObject {
public:
    // How long a job is followed before its outcome is called not yet known.
    static constexpr std::chrono::milliseconds defaultPatience { 10000 };

    JobWatch(SentJob job, QWidget* window);
    ~JobWatch() override;
    JobWatch(const JobWatch&) = delete;
    JobWatch& operator=(const JobWatch&) = delete;

    // Shortens (or lengthens) the time from the send to "not yet known".
    void setPatience(std::chrono::milliseconds wait);

private:
    void look();
    void tell(bool failed, const QString& text);

    SentJob job_;
    QWidget* window_;
    QTimer poll_;
    std::chrono::steady_clock::time_point deadline_;
    http_t* http_ = nullptr;
};

} // namespace frostelle
