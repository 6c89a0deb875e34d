// From a click on "Zeichnen" to the new picture on the X server, in a window of 3840x2160
// device pixels, and where that time goes: the press itself, the paint that copies the picture
// into the window's backing store, Qt's flush of it to the server, and the server's own work until
// it answers a request sent after the flush. Beside them one plain copy of such a picture, the
// yardstick of the goal (click to pixels within twice a press and one copy). It needs an X
// server with room for such a window (bench/click-to-pixels.sh starts one) and exits with 77
// without one.

#include "FrostellenUnit.h"
#include "TSpinEdit.h"
#include "X11Window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace frostelle;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

const QSize client(3840, 2160);

TFrostellenForm* openForm()
{
    auto* form = new TFrostellenForm;
    form->setLeft(0);
    form->setTop(0);
    form->resize(client);
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return nullptr;
    form->findChild<TSpinEdit*>("TiefenSpinEdit")->editor()->setText("12");
    // The stored size is the outer one: once a window manager has framed the window, the client
    // area is given its size. Then, as before a user's click, the window holds its size and
    // depth for a moment, which the drawing makes ready for.
    QTest::qWait(300);
    form->resize(client);
    QTest::qWait(300);
    if (QSize(form->ClientWidth(), form->ClientHeight()) != client)
        return nullptr;
    return form;
}

void BM_ClickToPixels(benchmark::State& state, TFrostellenForm* form)
{
    auto* button = form->findChild<QPushButton*>("ZeichnenButton");
    double press = 0, paint = 0, server = 0;
    button->click(); // the first press works out the drawing's tables
    form->repaint();
    x11::windowSize(form->winId());
    for (auto _ : state) {
        const auto clicked = Clock::now();
        button->click();
        const auto pressed = Clock::now();
        form->repaint();
        const auto painted = Clock::now();
        x11::windowSize(form->winId()); // a round trip: the server has done the flush before it
        const auto shown = Clock::now();
        press += milliseconds(pressed - clicked);
        paint += milliseconds(painted - pressed);
        server += milliseconds(shown - painted);
        state.SetIterationTime(std::chrono::duration<double>(shown - clicked).count());
    }
    const double n = double(state.iterations());
    state.counters["press_ms"] = press / n;
    state.counters["paint_flush_ms"] = paint / n;
    state.counters["server_ms"] = server / n;
}

// The same through the event loop, as a real click goes: the press asks for a repaint, which
// comes when the event loop hands it out.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

void BM_ClickThroughEventLoop(benchmark::State& state, TFrostellenForm* form)
{
    auto* button = form->findChild<QPushButton*>("ZeichnenButton");
    PaintWatch watch;
    form->installEventFilter(&watch);
    double press = 0, wait = 0, server = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        watch.painted = false;
        const auto clicked = Clock::now();
        button->click();
        const auto pressed = Clock::now();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto painted = Clock::now();
        x11::windowSize(form->winId());
        const auto shown = Clock::now();
        press += milliseconds(pressed - clicked);
        wait += milliseconds(painted - pressed);
        server += milliseconds(shown - painted);
        state.SetIterationTime(std::chrono::duration<double>(shown - clicked).count());
    }
    form->removeEventFilter(&watch);
    const double n = double(state.iterations());
    state.counters["press_ms"] = press / n;
    state.counters["to_paint_ms"] = wait / n;
    state.counters["server_ms"] = server / n;
}

void BM_OneCopy(benchmark::State& state)
{
    QImage from(client, QImage::Format_RGB32), to(client, QImage::Format_RGB32);
    from.fill(Qt::gray);
    to.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&to);
        painter.drawImage(QPoint(), from);
        painter.end();
        benchmark::DoNotOptimize(to.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    TFrostellenForm* form = x11::available() ? openForm() : nullptr;
    if (!form) {
        std::fprintf(stderr,
            "click-to-pixels: needs an X server with room for a client area of 3840x2160\n");
        return 77;
    }
    benchmark::RegisterBenchmark("click-to-pixels/3840x2160", BM_ClickToPixels, form)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("click-event-loop/3840x2160", BM_ClickThroughEventLoop, form)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("one-copy/3840x2160", BM_OneCopy)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete form;
    return 0;
}
