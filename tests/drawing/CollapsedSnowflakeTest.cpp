#include "CollapsedSnowflake.h"
#include "RecordingWindow.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace frostelle {
namespace {

    using test::Call;
    using test::RecordingWindow;
    using test::WindowSizes;

    // Records like RecordingWindow but leaves out each LineTo whose point equals the one of the
    // LineTo just before it, so even a depth-12 reference fits in memory.
    class DroppingWindow : public RecordingWindow {
    public:
        using RecordingWindow::RecordingWindow;

        void LineTo(std::int32_t x, std::int32_t y)
        {
            if (anyLine_ && x == lastX_ && y == lastY_)
                return;
            anyLine_ = true;
            lastX_ = x;
            lastY_ = y;
            RecordingWindow::LineTo(x, y);
        }

    private:
        bool anyLine_ = false;
        std::int32_t lastX_ = 0, lastY_ = 0;
    };

    struct FinalState {
        std::uint32_t x, y, sideX, sideY, sideLength;
        friend bool operator==(const FinalState&, const FinalState&) = default;
    };

    FinalState finalState()
    {
        return { std::bit_cast<std::uint32_t>(PosX), std::bit_cast<std::uint32_t>(PosY),
            std::bit_cast<std::uint32_t>(Side.X), std::bit_cast<std::uint32_t>(Side.Y),
            std::bit_cast<std::uint32_t>(SideLength) };
    }

    void expectSameAsReference(int depth, WindowSizes sizes)
    {
        DroppingWindow reference(depth, sizes);
        ZeichnenButtonClick(reference);
        const FinalState referenceEnd = finalState();

        RecordingWindow collapsed(depth, sizes);
        ZeichnenButtonClickCollapsed(collapsed);

        ASSERT_EQ(collapsed.calls.size(), reference.calls.size());
        EXPECT_EQ(collapsed.calls, reference.calls);
        EXPECT_EQ(finalState(), referenceEnd) << "bit for bit";
    }

    class CollapsedSizesTest : public testing::TestWithParam<WindowSizes> { };

    TEST_P(CollapsedSizesTest, EqualsTheReferenceWithRepeatsDroppedAtDepthsUpTo11)
    {
        for (int depth = 0; depth <= 11; ++depth) {
            SCOPED_TRACE(testing::Message() << "depth " << depth);
            expectSameAsReference(depth, GetParam());
            if (HasFailure())
                return;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Windows, CollapsedSizesTest,
        testing::Values(WindowSizes {}, WindowSizes { 100, 100, 108, 139, 65 },
            WindowSizes { 2560, 1440, 2568, 1479, 65 }, WindowSizes { 300, 1400, 308, 1439, 65 },
            WindowSizes { 2000, 200, 2008, 239, 65 }, WindowSizes { 40, 300, 48, 339, 65 },
            WindowSizes { 727, 0, 735, 39, 65 }, WindowSizes { 1, 1, 1, 1, 65 },
            WindowSizes { 4000, 3000, 4000, 3000, 65 }));

    class CollapsedDepth12Test : public testing::TestWithParam<WindowSizes> { };

    TEST_P(CollapsedDepth12Test, EqualsTheReferenceWithRepeatsDropped)
    {
        expectSameAsReference(12, GetParam());
    }

    INSTANTIATE_TEST_SUITE_P(Windows, CollapsedDepth12Test,
        testing::Values(WindowSizes {}, WindowSizes { 2560, 1440, 2568, 1479, 65 },
            WindowSizes { 727, 0, 735, 39, 65 }, WindowSizes { 40, 300, 48, 339, 65 }));

    TEST(CollapsedSnowflakeTest, DefaultWindowAtDepth12KeepsFiftyFiveThousandPoints)
    {
        RecordingWindow collapsed(12);
        ZeichnenButtonClickCollapsed(collapsed);
        EXPECT_EQ(collapsed.calls.size(), 2u + 55920u);
    }

    TEST(CollapsedSnowflakeTest, ZeroHeightStillMarksTheStartPixel)
    {
        RecordingWindow collapsed(5, { 727, 0, 735, 39, 65 });
        ZeichnenButtonClickCollapsed(collapsed);
        const std::vector expected { test::rectangle(0, 0, 735, 39), test::moveTo(396, 0),
            test::lineTo(396, 0) };
        EXPECT_EQ(collapsed.calls, expected);
    }

    // Sizes from a fixed seed, including odd panels, at every depth up to 9.
    TEST(CollapsedSnowflakeTest, EqualsTheReferenceForRandomWindows)
    {
        std::mt19937 random(20261222);
        std::uniform_int_distribution<std::int32_t> size(0, 3000);
        std::uniform_int_distribution<std::int32_t> panel(0, 200);
        for (int round = 0; round < 24; ++round) {
            const WindowSizes sizes { size(random), size(random), size(random), size(random),
                panel(random) };
            for (int depth = 0; depth <= 9; ++depth) {
                SCOPED_TRACE(testing::Message()
                    << "client " << sizes.clientWidth << "x" << sizes.clientHeight << " panel "
                    << sizes.panelWidth << " depth " << depth);
                expectSameAsReference(depth, sizes);
                if (HasFailure())
                    return;
            }
        }
    }

} // namespace
} // namespace frostelle
