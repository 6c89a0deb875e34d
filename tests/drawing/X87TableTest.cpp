// The drawings against x87's, recorded on x86-64: the same calls, final point and steps on every
// architecture and with either arithmetic. Needs no window: the drawing core and the trace tool's
// call printer, whose hash frostelle-trace --summary prints.

#include "CallPrinter.h"
#include "DrawingState.h"
#include "FixedWindow.h"
#include "Press.h"
#include "StepHash.h"
#include "X87Drawings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

namespace frostelle {
namespace {

    std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

} // namespace

// How GoogleTest shows a row: as the trace tool's arguments.
void PrintTo(const RecordedDrawing& r, std::ostream* out)
{
    *out << "--depth " << r.depth << " --client " << r.window.client.width << "x"
         << r.window.client.height << " --outer " << r.window.outer.width << "x"
         << r.window.outer.height << " --panel " << r.window.panel
         << (r.drawing == Drawing::collapsed ? " --collapsed" : " --every-call");
}

namespace {

    class X87DrawingTest : public testing::TestWithParam<RecordedDrawing> { };

    TEST_P(X87DrawingTest, DrawsX87sCalls)
    {
        const RecordedDrawing& recorded = GetParam();
        CallPrinter printer(nullptr);
        FixedWindow window(recorded.window, recorded.depth, printer);
        CollapsedDrawing collapsed;
        drawPress(window, recorded.drawing, collapsed);
        ASSERT_TRUE(printer.flush()); // hashes what is still in its buffer
        EXPECT_EQ(printer.rectangles(), 1U);
        EXPECT_EQ(printer.moves(), 1U);
        EXPECT_EQ(printer.lines(), recorded.lines);
        EXPECT_EQ(bits(PosX), bits(recorded.finalX)) << PosX << " for " << recorded.finalX;
        EXPECT_EQ(bits(PosY), bits(recorded.finalY)) << PosY << " for " << recorded.finalY;
        EXPECT_EQ(printer.fnv1a64(), recorded.fnv1a64);
    }

    // A row is named by its client size, _s2 for the window in device pixels at scale 2 (twice
    // the panel's 65) or the panel when it is another, its depth and its drawing:
    // 727x580_d6_everyCall, 1454x1160_s2_d12_collapsed.
    std::string drawingName(const testing::TestParamInfo<RecordedDrawing>& info)
    {
        const RecordedDrawing& r = info.param;
        std::string name
            = std::to_string(r.window.client.width) + "x" + std::to_string(r.window.client.height);
        if (r.window.panel == 2 * 65)
            name += "_s2";
        else if (r.window.panel != 65)
            name += "_panel" + std::to_string(r.window.panel);
        return name + "_d" + std::to_string(r.depth)
            + (r.drawing == Drawing::collapsed ? "_collapsed" : "_everyCall");
    }

    INSTANTIATE_TEST_SUITE_P(, X87DrawingTest, testing::ValuesIn(recordedDrawings), drawingName);

    // All windows in one test: two hundred of them, each some 25 thousand steps.
    TEST(X87StepsTest, EveryStepIsX87s)
    {
        std::size_t differing = 0;
        for (const RecordedSteps& recorded : recordedSteps) {
            const FigureLayout layout
                = layoutFor(recorded.client.width, recorded.client.height, recorded.panel);
            const StepHash steps = hashSteps(layout.side, 12);
            const bool same = steps.distinct == recorded.distinct && steps.hash == recorded.hash;
            if (!same && ++differing <= 10)
                ADD_FAILURE() << recorded.client.width << "x" << recorded.client.height << " panel "
                              << recorded.panel << ": " << steps.distinct
                              << " distinct steps hashing to " << std::hex << steps.hash;
        }
        EXPECT_EQ(differing, 0U) << "windows whose steps are not x87's, of "
                                 << std::size(recordedSteps);
    }

} // namespace
} // namespace frostelle
