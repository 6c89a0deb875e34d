// Frostelle: draws the Koch snowflake to the depth the user picks.

#include "ApplicationIcon.h"
#include "CommandLine.h"
#include "FrostellenUnit.h"
#include "TApplication.h"
#include "Utf8Locale.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace {

// Identifies the application once the form's window is first shown on the screen (exposed) and
// has painted for it, after that frame has gone out. The icon is read and, on X11, converted at
// every size for the window manager: 5 ms of a start of 40 that the first frame does not show
// (docs/performance.md). The desktop entry's name goes first, as the window is made with it
// (Wayland's app id, X11's desktop file hint).
class IdentifyAfterFirstFrame : public QObject {
public:
    explicit IdentifyAfterFirstFrame(QWidget* form)
        : QObject(form)
        , form_(form)
    {
        QGuiApplication::setDesktopFileName(frostelle::applicationId);
        // The form's window is made only as it is shown.
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A Wayland window may paint before the compositor has configured it; its frame goes out
        // only once it is exposed.
        const QWindow* window = form_->windowHandle();
        if (event->type() == QEvent::Expose && window && watched == window && window->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued: the frame is painted and goes out as the expose event is handled.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    frostelle::identifyApplication();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* form_;
};

} // namespace

int main(int argc, char** argv)
{
    frostelle::chooseUtf8CharacterType();
    if (const auto answered = frostelle::answerCommandLine(argc, argv))
        return *answered;
    frostelle::TApplication Application(argc, argv);
    Application.Initialize();
    Application.CreateForm(frostelle::FrostellenForm);
    new IdentifyAfterFirstFrame(frostelle::FrostellenForm);
    return Application.Run();
}
