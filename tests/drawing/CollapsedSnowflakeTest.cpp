#include "CollapsedSnowflake.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace frostelle {
namespace {

    using test::Call;
    using test::recordPress;

    // Records like RecordingCanvas but leaves out each LineTo whose point equals the one of the
    // LineTo just before it, so even a depth-12 reference fits in memory.
    class DroppingCanvas : public test::RecordingCanvas {
    public:
        void LineTo(std::int32_t x, std::int32_t y)
        {
            if (anyLine_ && x == lastX_ && y == lastY_)
                return;
            anyLine_ = true;
            lastX_ = x;
            lastY_ = y;
            RecordingCanvas::LineTo(x, y);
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

    void expectSameAsReference(int depth, const WindowGeometry& window)
    {
        const auto reference = recordPress<DroppingCanvas>(depth, window);
        const FinalState referenceEnd = finalState();

        const auto collapsed = recordPress(depth, window, Drawing::collapsed);

        ASSERT_EQ(collapsed.size(), reference.size());
        EXPECT_EQ(collapsed, reference);
        EXPECT_EQ(finalState(), referenceEnd) << "bit for bit";
    }

    class CollapsedSizesTest : public testing::TestWithParam<WindowGeometry> { };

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
        testing::Values(WindowGeometry {}, WindowGeometry { { 100, 100 }, { 108, 139 }, 65 },
            WindowGeometry { { 2560, 1440 }, { 2568, 1479 }, 65 },
            WindowGeometry { { 300, 1400 }, { 308, 1439 }, 65 },
            WindowGeometry { { 2000, 200 }, { 2008, 239 }, 65 },
            WindowGeometry { { 40, 300 }, { 48, 339 }, 65 },
            WindowGeometry { { 727, 0 }, { 735, 39 }, 65 },
            WindowGeometry { { 1, 1 }, { 1, 1 }, 65 },
            WindowGeometry { { 4000, 3000 }, { 4000, 3000 }, 65 }));

    class CollapsedDepth12Test : public testing::TestWithParam<WindowGeometry> { };

    TEST_P(CollapsedDepth12Test, EqualsTheReferenceWithRepeatsDropped)
    {
        expectSameAsReference(12, GetParam());
    }

    INSTANTIATE_TEST_SUITE_P(Windows, CollapsedDepth12Test,
        testing::Values(WindowGeometry {}, WindowGeometry { { 2560, 1440 }, { 2568, 1479 }, 65 },
            WindowGeometry { { 727, 0 }, { 735, 39 }, 65 },
            WindowGeometry { { 40, 300 }, { 48, 339 }, 65 }));

    TEST(CollapsedSnowflakeTest, DefaultWindowAtDepth12KeepsFiftyFiveThousandPoints)
    {
        EXPECT_EQ(recordPress(12, {}, Drawing::collapsed).size(), 2u + 55920u);
    }

    TEST(CollapsedSnowflakeTest, ZeroHeightStillMarksTheStartPixel)
    {
        const std::vector expected { test::rectangle(0, 0, 735, 39), test::moveTo(396, 0),
            test::lineTo(396, 0) };
        EXPECT_EQ(recordPress(5, { { 727, 0 }, { 735, 39 }, 65 }, Drawing::collapsed), expected);
    }

    // Sizes from a fixed seed, including odd panels, at every depth up to 9.
    TEST(CollapsedSnowflakeTest, EqualsTheReferenceForRandomWindows)
    {
        std::mt19937 random(20261222);
        std::uniform_int_distribution<std::int32_t> size(0, 3000);
        std::uniform_int_distribution<std::int32_t> panel(0, 200);
        for (int round = 0; round < 24; ++round) {
            const WindowGeometry window { { size(random), size(random) },
                { size(random), size(random) }, panel(random) };
            for (int depth = 0; depth <= 9; ++depth) {
                SCOPED_TRACE(testing::Message() << window << " depth " << depth);
                expectSameAsReference(depth, window);
                if (HasFailure())
                    return;
            }
        }
    }

} // namespace
} // namespace frostelle
