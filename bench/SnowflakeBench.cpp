// How long the drawing takes when the canvas costs nothing: every point is folded into a
// checksum so the compiler cannot drop the work.

#include "Snowflake.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace frostelle;

class ChecksumWindow {
public:
    explicit ChecksumWindow(int depth)
        : depth_(depth)
    {
    }

    std::int32_t Depth() const { return depth_; }
    std::int32_t ClientWidth() const { return 727; }
    std::int32_t ClientHeight() const { return 580; }
    std::int32_t Width() const { return 735; }
    std::int32_t Height() const { return 619; }
    std::int32_t PanelWidth() const { return 65; }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        fold(x1, y1);
        fold(x2, y2);
    }
    void MoveTo(std::int32_t x, std::int32_t y) { fold(x, y); }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        fold(x, y);
        ++lines;
    }

    std::uint64_t checksum = 0;
    std::uint64_t lines = 0;

private:
    void fold(std::int32_t x, std::int32_t y)
    {
        checksum = (checksum ^ static_cast<std::uint32_t>(x)) * 31 + static_cast<std::uint32_t>(y);
    }

    int depth_;
};

void BM_Reference(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    std::uint64_t lines = 0;
    for (auto _ : state) {
        ChecksumWindow window(depth);
        ZeichnenButtonClick(window);
        benchmark::DoNotOptimize(window.checksum);
        lines += window.lines;
    }
    state.counters["ns_per_LineTo"] = benchmark::Counter(double(lines),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Reference)->DenseRange(6, 12, 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
