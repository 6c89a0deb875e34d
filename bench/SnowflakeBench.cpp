// How long a press takes: the exact recursion against the collapsed walk, first with a canvas
// that costs nothing (every point folded into a checksum so no work can be dropped), then on the
// real form's canvas; then a depth-12 press on a surface of the form's kind at several window
// sizes, warm and as the first press of a new process. Every benchmark runs five times; the
// closing tables give the medians and the ratio to the recursion at depth 12 with the checksum,
// the yardstick.

#include "ButtonFace.h"
#include "ClientSurface.h"
#include "FixedWindow.h"
#include "FrostellenUnit.h"
#include "Press.h"
#include "PressKeeper.h"
#include "PressPainting.h"
#include "TSpinEdit.h"

#include <QApplication>
#include <QLineEdit>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace frostelle;

// A canvas that only folds every point into a checksum.
class ChecksumCanvas {
public:
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        fold(x1, y1);
        fold(x2, y2);
    }
    void MoveTo(std::int32_t x, std::int32_t y) { fold(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) { fold(x, y); }

    std::uint64_t checksum = 0;

private:
    void fold(std::int32_t x, std::int32_t y)
    {
        checksum = (checksum ^ static_cast<std::uint32_t>(x)) * 31 + static_cast<std::uint32_t>(y);
    }
};

double referenceLines(int depth) { return 3.0 * double(std::uint64_t { 1 } << (2 * depth)); }

void perReferenceLine(benchmark::State& state, int depth)
{
    state.counters["ns_per_LineTo"]
        = benchmark::Counter(referenceLines(depth) * double(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <Drawing drawing> void BM_Checksum(benchmark::State& state, CollapsedDrawing* collapsed)
{
    const int depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ChecksumCanvas canvas;
        FixedWindow window(WindowGeometry {}, depth, canvas); // the window as it first opens
        drawPress(window, drawing, *collapsed);
        benchmark::DoNotOptimize(canvas.checksum);
    }
    perReferenceLine(state, depth);
}
constexpr int repetitions = 5;

// The real form, shown offscreen at its stored size.
TFrostellenForm& form()
{
    static TFrostellenForm* shown = [] {
        auto* f = new TFrostellenForm;
        f->show();
        QApplication::processEvents();
        return f;
    }();
    return *shown;
}

template <Drawing drawing> void BM_Form(benchmark::State& state, CollapsedDrawing* collapsed)
{
    const int depth = static_cast<int>(state.range(0));
    TFrostellenForm& f = form();
    f.findChild<TSpinEdit*>("TiefenSpinEdit")->setValue(depth);
    for (auto _ : state) {
        if constexpr (drawing == Drawing::collapsed) {
            f.ZeichnenButtonClick();
        } else {
            // The recursion drawing every call on the form's own canvas.
            FixedWindow window(f.windowGeometry(), depth, f.Canvas());
            drawPress(window, drawing, *collapsed);
        }
        benchmark::DoNotOptimize(f.picture().constBits());
    }
    perReferenceLine(state, depth);
}

// The windows of the press table, in device pixels.
struct PressWindow {
    const char* name;
    WindowGeometry geometry;
};
// clang-format off
const PressWindow pressWindows[] = {
    { "default", {} },
    { "1920x1080", { { 1920, 1080 }, { 1928, 1119 }, 65 } },
    { "3840x2160", { { 3840, 2160 }, { 3848, 2199 }, 65 } },
    { "default@2", { { 1454, 1160 }, { 1470, 1238 }, 130 } },
};
// clang-format on

// A depth-12 press as ZeichnenButtonClick makes it, on a surface of the form's kind (canvas,
// colour and clip) of the window's client size, up to the finished picture, path and picture
// kept for saving as the window keeps them (press holds the last one).
double pressMilliseconds(PressKeeper& keeper, ClientSurface& surface, PressPicture& press)
{
    const auto start = std::chrono::steady_clock::now();
    keeper.press(press, surface.canvas(), [&surface] { return surface.picture(); });
    benchmark::DoNotOptimize(press.client.constBits());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_WarmPress(benchmark::State& state, const WindowGeometry& geometry)
{
    ClientSurface surface(buttonFace(), geometry);
    PressKeeper keeper;
    PressPicture press { geometry, 12, surface.color(), {}, {} };
    pressMilliseconds(keeper, surface, press); // the first press of the series
    for (auto _ : state)
        state.SetIterationTime(pressMilliseconds(keeper, surface, press) / 1000);
}

// The memory the process holds now, in kilobytes: what a press keeps stays allocated after it.
long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The first press of a process, timed in a new one: this program run again with
// --first-press N or --cold-press N, which prints the press's time and how much more memory the
// process holds after it (the drawing's tables, threads and the recorded path; the picture
// itself was there before). The first press comes as in the window, whose size and depth were
// there for a moment before the click and were prepared for (the pause is shorter than any
// user's); a cold press without that, as if the click came at once.
int firstPress(const char* which, bool prepared)
{
    const PressWindow& window = pressWindows[std::atoi(which)];
    ClientSurface surface(buttonFace(), window.geometry);
    surface.picture();
    const long before = residentKilobytes();
    const WindowGeometry& g = window.geometry;
    PressKeeper keeper;
    if (prepared) {
        keeper.prepare(g, 12);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    PressPicture press { g, 12, surface.color(), {}, {} };
    const double milliseconds = pressMilliseconds(keeper, surface, press);
    const long extra = residentKilobytes() - before;
    // A later press after the same pause: a press after a pause, the drawing's threads asleep,
    // is slower than one straight after another whether first or not.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double later = pressMilliseconds(keeper, surface, press);
    std::printf("%.6f %ld %.6f\n", milliseconds, extra, later);
    return 0;
}

void BM_FirstPress(benchmark::State& state, int which, const char* kind)
{
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const std::string index = std::to_string(which);
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl("/proc/self/exe", "frostelle-bench", kind, index.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        char text[128] = {};
        const ssize_t got = read(out[0], text, sizeof text - 1);
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        double milliseconds = 0;
        long kilobytes = 0;
        double later = 0;
        if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0
            || std::sscanf(text, "%lf %ld %lf", &milliseconds, &kilobytes, &later) != 3) {
            state.SkipWithError("the press in a new process failed");
            return;
        }
        state.SetIterationTime(milliseconds / 1000);
        state.counters["extra_MB"] = double(kilobytes) / 1024;
        state.counters["later_ms"] = later;
    }
}

void registerPresses()
{
    for (int which = 0; which < int(std::size(pressWindows)); ++which) {
        const PressWindow& window = pressWindows[which];
        benchmark::RegisterBenchmark(
            (std::string("press/warm/") + window.name).c_str(), BM_WarmPress, window.geometry)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(20)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true);
        for (const char* kind : { "first", "cold" })
            benchmark::RegisterBenchmark((std::string("press/") + kind + "/" + window.name).c_str(),
                BM_FirstPress, which,
                kind == std::string("first") ? "--first-press" : "--cold-press")
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true);
    }
}

// The window's press less what it keeps for saving (the recorded path, the picture held): the
// cost of keeping the press is the difference to collapsed/canvas.
void BM_FormUnrecorded(benchmark::State& state, CollapsedDrawing* collapsed)
{
    const int depth = static_cast<int>(state.range(0));
    TFrostellenForm& f = form();
    for (auto _ : state) {
        FixedWindow window(f.windowGeometry(), depth, f.Canvas());
        drawPress(window, Drawing::collapsed, *collapsed);
        benchmark::DoNotOptimize(f.picture().constBits());
    }
    perReferenceLine(state, depth);
}

// The canvas alone: a press's clearing rectangle and its recorded path (the MoveTo point, then
// every kept LineTo) painted again onto a surface of the form's kind, up to the finished
// picture, without the walk that found the path. Depth 12 is nearly all one-pixel steps; depth
// 4 lines of tens to hundreds of pixels. One thread, so it shows the canvas's own cost where
// the machine's load blurs a whole press.
void BM_CanvasReplay(benchmark::State& state, const WindowGeometry& geometry)
{
    const int depth = static_cast<int>(state.range(0));
    const PressPicture press = recordPress(geometry, depth);
    ClientSurface surface(buttonFace(), geometry);
    TCanvas& canvas = surface.canvas();
    for (auto _ : state) {
        canvas.Rectangle(0, 0, geometry.outer.width, geometry.outer.height);
        canvas.MoveTo(press.path.front().x, press.path.front().y);
        for (const PixelPoint& point : press.path)
            canvas.LineTo(point.x, point.y);
        benchmark::DoNotOptimize(surface.picture().constBits());
    }
    state.counters["lines"] = double(press.path.size());
}

void registerReplays()
{
    for (const PressWindow& window : { pressWindows[0], pressWindows[2] })
        benchmark::RegisterBenchmark(
            (std::string("canvas/replay/") + window.name).c_str(), BM_CanvasReplay, window.geometry)
            ->Arg(4)
            ->Arg(12)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true);
}

// Every benchmark, in the order they run. The drawings without the form press through one
// drawing of the benchmark's own, kept from one benchmark to the next; the form has its own.
void registerBenchmarks(CollapsedDrawing& collapsed)
{
    benchmark::RegisterBenchmark("recursion/checksum", BM_Checksum<Drawing::everyCall>, &collapsed)
        ->DenseRange(6, 12, 2)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("collapsed/checksum", BM_Checksum<Drawing::collapsed>, &collapsed)
        ->DenseRange(6, 12, 2)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    // The recursion on the canvas is slow at depth 12: one run of each depth.
    benchmark::RegisterBenchmark("recursion/canvas", BM_Form<Drawing::everyCall>, &collapsed)
        ->DenseRange(6, 12, 2)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(1);
    benchmark::RegisterBenchmark("collapsed/canvas", BM_Form<Drawing::collapsed>, &collapsed)
        ->DenseRange(6, 12, 2)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("collapsed/canvas-unrecorded", BM_FormUnrecorded, &collapsed)
        ->DenseRange(6, 12, 2)
        ->Unit(benchmark::kMillisecond);
    registerPresses();
    registerReplays();
}

// Collects each benchmark's median wall time for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            medians[name] = run.GetAdjustedRealTime(); // in the benchmark's unit, ms
            if (const auto extra = run.counters.find("extra_MB"); extra != run.counters.end())
                extraMegabytes[name] = extra->second;
            if (const auto later = run.counters.find("later_ms"); later != run.counters.end())
                laterMilliseconds[name] = later->second;
        }
    }

    void printTable() const
    {
        for (const char* canvas : { "checksum", "canvas" }) {
            std::printf(
                "\n%-8s depth  recursion ms  ns/LineTo  collapsed ms  ns/LineTo  ratio\n", canvas);
            for (int depth = 6; depth <= 12; ++depth) {
                const std::string suffix = std::string("/") + canvas + "/" + std::to_string(depth);
                const auto slow = medians.find("recursion" + suffix);
                const auto fast = medians.find("collapsed" + suffix);
                if (slow == medians.end() || fast == medians.end())
                    continue;
                const double lines = referenceLines(depth);
                std::printf("%-8s %5d  %12.3f  %9.3f  %12.3f  %9.3f  %5.0f\n", "", depth,
                    slow->second, slow->second * 1e6 / lines, fast->second,
                    fast->second * 1e6 / lines, slow->second / fast->second);
            }
        }

        const auto yardstick = medians.find("recursion/checksum/12");
        if (yardstick == medians.end())
            return;
        std::printf(
            "\ndepth-12 press, the form's canvas; ratio: the share of recursion/checksum/12 "
            "(%.1f ms)\n",
            yardstick->second);
        std::printf("warm: one press straight after another; first: the first press of a new "
                    "process, made ready\nfor as the window does; later: its next press after "
                    "the same pause; cold: a first press\nnot made ready for\n");
        std::printf("%-10s  %8s  %6s  %8s  %6s  %8s  %11s  %8s  %8s\n", "window", "warm ms",
            "ratio", "first ms", "ratio", "later ms", "first/later", "cold ms", "extra MB");
        for (const PressWindow& window : pressWindows) {
            const auto warm = medians.find(std::string("press/warm/") + window.name);
            const auto first = medians.find(std::string("press/first/") + window.name);
            const auto cold = medians.find(std::string("press/cold/") + window.name);
            if (warm == medians.end() || first == medians.end())
                continue;
            const auto extra = extraMegabytes.find(first->first);
            const auto later = laterMilliseconds.find(first->first);
            const double laterMs = later == laterMilliseconds.end() ? 0.0 : later->second;
            std::printf("%-10s  %8.2f  1/%-4.0f  %8.2f  1/%-4.0f  %8.2f  %11.2f  %8.2f  %8.1f\n",
                window.name, warm->second, yardstick->second / warm->second, first->second,
                yardstick->second / first->second, laterMs, first->second / laterMs,
                cold == medians.end() ? 0.0 : cold->second,
                extra == extraMegabytes.end() ? 0.0 : extra->second);
        }
    }

    std::map<std::string, double> medians;
    std::map<std::string, double> extraMegabytes;
    std::map<std::string, double> laterMilliseconds;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-press") == 0)
        return firstPress(argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "--cold-press") == 0)
        return firstPress(argv[2], false);
    CollapsedDrawing collapsed;
    registerBenchmarks(collapsed);
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
