// How long a press takes: the exact recursion against the collapsed walk, first with a canvas
// that costs nothing (every point folded into a checksum so no work can be dropped), then on the
// real form's canvas. Ends with a table of medians and ratios.

#include "FixedWindow.h"
#include "FrostellenUnit.h"
#include "Press.h"
#include "TSpinEdit.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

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

template <Drawing drawing> void BM_Checksum(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ChecksumCanvas canvas;
        FixedWindow window(WindowGeometry {}, depth, canvas); // the window as it first opens
        drawPress(window, drawing);
        benchmark::DoNotOptimize(canvas.checksum);
    }
    perReferenceLine(state, depth);
}
BENCHMARK(BM_Checksum<Drawing::everyCall>)
    ->Name("recursion/checksum")
    ->DenseRange(6, 12, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Checksum<Drawing::collapsed>)
    ->Name("collapsed/checksum")
    ->DenseRange(6, 12, 1)
    ->Unit(benchmark::kMillisecond);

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

template <Drawing drawing> void BM_Form(benchmark::State& state)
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
            drawPress(window, drawing);
        }
        benchmark::DoNotOptimize(f.picture().constBits());
    }
    perReferenceLine(state, depth);
}
BENCHMARK(BM_Form<Drawing::everyCall>)
    ->Name("recursion/canvas")
    ->DenseRange(6, 12, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Form<Drawing::collapsed>)
    ->Name("collapsed/canvas")
    ->DenseRange(6, 12, 2)
    ->Unit(benchmark::kMillisecond);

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
    }

    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
