#include "CollapsedDrawing.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace frostelle {
namespace {

    using test::Call;
    using test::DroppingCanvas;
    using test::FailingCanvas;
    using test::finalState;
    using test::FinalState;
    using test::PreparingCanvas;
    using test::recordCalls;

    // Each test draws with a drawing of its own, so that none depends on what another left in
    // its tables or on the order the tests run in.
    void expectSameAsReference(CollapsedDrawing& drawing, int depth, const WindowGeometry& window)
    {
        const auto reference = recordCalls<DroppingCanvas>(depth, window);
        const FinalState referenceEnd = finalState();

        const auto collapsed = recordCalls(depth, window, drawing);

        ASSERT_EQ(collapsed.size(), reference.size());
        EXPECT_EQ(collapsed, reference);
        EXPECT_EQ(finalState(), referenceEnd) << "bit for bit";
    }

    // One window walked at the depths first..last in turn, by a drawing of its own.
    struct WindowWalk {
        std::string name;
        WindowGeometry window;
        int first, last;
    };

    std::ostream& operator<<(std::ostream& out, const WindowWalk& walk)
    {
        return out << walk.window << " depths " << walk.first << ".." << walk.last;
    }

    // Every window at the depths up to 11 on one drawing; some of them at depth 12 too, on a
    // drawing whose first press that is, in a case of its own so that the long walks run side by
    // side under ctest. A case is named by its client size or default, _s2 at scale 2 in device
    // pixels, and its depths: 3840x2160_s2_d0to11, 3840x2160_s2_d12.
    std::vector<WindowWalk> windowWalks()
    {
        struct Window {
            const char* name;
            WindowGeometry geometry;
            bool atMaxDepth;
        };
        const Window windows[] = {
            { "default", {}, true },
            { "100x100", { { 100, 100 }, { 108, 139 }, 65 }, false },
            { "2560x1440", { { 2560, 1440 }, { 2568, 1479 }, 65 }, true },
            { "300x1400", { { 300, 1400 }, { 308, 1439 }, 65 }, false },
            { "2000x200", { { 2000, 200 }, { 2008, 239 }, 65 }, false },
            { "40x300", { { 40, 300 }, { 48, 339 }, 65 }, true },
            { "727x0", { { 727, 0 }, { 735, 39 }, 65 }, true },
            { "1x1", { { 1, 1 }, { 1, 1 }, 65 }, false },
            { "4000x3000", { { 4000, 3000 }, { 4000, 3000 }, 65 }, false },
            // In device pixels: the default window at scale 2, and 3840x2160 at scale 1 and 2.
            { "default_s2", { { 1454, 1160 }, { 1470, 1238 }, 130 }, true },
            { "3840x2160", { { 3840, 2160 }, { 3848, 2199 }, 65 }, true },
            { "3840x2160_s2", { { 3840, 2160 }, { 3856, 2238 }, 130 }, true },
        };
        std::vector<WindowWalk> walks;
        for (const Window& window : windows)
            walks.push_back({ std::string(window.name) + "_d0to" + std::to_string(maxDepth - 1),
                window.geometry, 0, maxDepth - 1 });
        for (const Window& window : windows)
            if (window.atMaxDepth)
                walks.push_back({ std::string(window.name) + "_d" + std::to_string(maxDepth),
                    window.geometry, maxDepth, maxDepth });
        return walks;
    }

    class CollapsedWindowsTest : public testing::TestWithParam<WindowWalk> { };

    // The reference recursion's calls with repeats dropped, and its final state bit for bit.
    TEST_P(CollapsedWindowsTest, EqualsReference)
    {
        CollapsedDrawing drawing;
        for (int depth = GetParam().first; depth <= GetParam().last; ++depth) {
            SCOPED_TRACE(testing::Message() << "depth " << depth);
            expectSameAsReference(drawing, depth, GetParam().window);
            if (HasFailure())
                return;
        }
    }

    INSTANTIATE_TEST_SUITE_P(, CollapsedWindowsTest, testing::ValuesIn(windowWalks()),
        [](const testing::TestParamInfo<WindowWalk>& row) { return row.param.name; });

    // The default window at depth 12 keeps some fifty-five thousand points of the recursion's
    // fifty million LineTo calls.
    TEST(CollapsedSnowflakeTest, DefaultDepth12Keeps55920Points)
    {
        CollapsedDrawing drawing;
        EXPECT_EQ(recordCalls(12, {}, drawing).size(), 2u + 55920u);
    }

    TEST(CollapsedSnowflakeTest, ZeroHeightStillMarksTheStartPixel)
    {
        const std::vector expected { test::rectangle(0, 0, 735, 39), test::moveTo(396, 0),
            test::lineTo(396, 0) };
        CollapsedDrawing drawing;
        EXPECT_EQ(recordCalls(5, { { 727, 0 }, { 735, 39 }, 65 }, drawing), expected);
    }

    // Sizes from a fixed seed, including odd panels, at every depth up to 9.
    TEST(CollapsedSnowflakeTest, EqualsTheReferenceForRandomSizes)
    {
        CollapsedDrawing drawing;
        std::mt19937 random(20261222);
        std::uniform_int_distribution<std::int32_t> size(0, 3000);
        std::uniform_int_distribution<std::int32_t> panel(0, 200);
        for (int round = 0; round < 24; ++round) {
            const WindowGeometry window { { size(random), size(random) },
                { size(random), size(random) }, panel(random) };
            for (int depth = 0; depth <= 9; ++depth) {
                SCOPED_TRACE(testing::Message() << window << " depth " << depth);
                expectSameAsReference(drawing, depth, window);
                if (HasFailure())
                    return;
            }
        }
    }

    // A deep press whose canvas fails part way leaves the drawing's threads walking that press
    // unless it waits for them; the next press, in another window so that its tables are built
    // afresh, must not share them with it and must draw as if nothing had failed: as the reference.
    TEST(CollapsedSnowflakeTest, AFailedCanvasSparesTheNextPress)
    {
        CollapsedDrawing drawing;
        const WindowGeometry failing {};
        const WindowGeometry next { { 2560, 1440 }, { 2568, 1479 }, 65 };
        const auto reference = recordCalls<DroppingCanvas>(maxDepth, next);
        const FinalState referenceEnd = finalState();
        // The Rectangle, the MoveTo, the first LineTo, one early and one late in the sides.
        for (const std::size_t failAt : { 1u, 2u, 3u, 12u, 50000u }) {
            SCOPED_TRACE(testing::Message() << "failing at call " << failAt);
            FailingCanvas canvas(failAt);
            FixedWindow window(failing, maxDepth, canvas);
            EXPECT_THROW(ZeichnenButtonClickCollapsed(window, drawing), std::runtime_error);
            EXPECT_EQ(canvas.calls.size(), failAt - 1);

            const auto collapsed = recordCalls(maxDepth, next, drawing);
            ASSERT_EQ(collapsed.size(), reference.size());
            ASSERT_EQ(collapsed, reference);
            ASSERT_EQ(finalState(), referenceEnd) << "bit for bit";
        }
    }

    // A preparation for one window leaves the drawing state alone; the press for that window that
    // follows, and one for another, draw as the reference. Depth 6 needs nothing ahead, 7 is the
    // shallowest walked on several threads.
    TEST(CollapsedSnowflakeTest, PreparedPressesEqualTheReference)
    {
        CollapsedDrawing drawing;
        const WindowGeometry prepared { { 1454, 1160 }, { 1470, 1238 }, 130 };
        const WindowGeometry other { { 300, 1400 }, { 308, 1439 }, 65 };
        for (const int depth : { 6, 7, maxDepth }) {
            SCOPED_TRACE(testing::Message() << "depth " << depth);
            const auto reference = recordCalls<DroppingCanvas>(depth, prepared);
            const FinalState referenceEnd = finalState();
            const auto otherReference = recordCalls<DroppingCanvas>(depth, other);
            const FinalState otherEnd = finalState();

            drawing.prepareSides(depth, prepared);
            EXPECT_EQ(finalState(), otherEnd) << "the state of the last press, untouched";
            EXPECT_EQ(recordCalls(depth, prepared, drawing), reference);
            EXPECT_EQ(finalState(), referenceEnd) << "bit for bit";

            // Prepared twice, then pressed in another window: the preparation goes unused.
            drawing.prepareSides(depth, prepared);
            drawing.prepareSides(depth, prepared);
            EXPECT_EQ(recordCalls(depth, other, drawing), otherReference);
            EXPECT_EQ(finalState(), otherEnd) << "bit for bit";
        }
    }

    // A preparation asked for during a press walks only once the press has handed on its points
    // (the press and the walk ahead share the drawing's tables and parts), and the press's finish
    // waits for it: the press is the reference's, and so is a press in the prepared window.
    TEST(CollapsedSnowflakeTest, APreparationInAPressWaitsForIt)
    {
        const WindowGeometry pressed { { 1454, 1160 }, { 1470, 1238 }, 130 };
        const WindowGeometry prepared { { 3840, 2160 }, { 3848, 2199 }, 65 };
        const auto reference = recordCalls<DroppingCanvas>(maxDepth, pressed);
        const FinalState referenceEnd = finalState();
        const auto preparedReference = recordCalls<DroppingCanvas>(maxDepth, prepared);
        const FinalState preparedEnd = finalState();
        CollapsedDrawing drawing;
        for (const std::size_t at : { 1u, 700u, 20000u }) {
            SCOPED_TRACE(testing::Message() << "prepared at LineTo " << at);
            // The second preparation takes the first one's place.
            PreparingCanvas canvas(drawing, prepared, maxDepth, { at, 2 * at });
            FixedWindow window(pressed, maxDepth, canvas);
            ZeichnenButtonClickCollapsed(window, drawing);
            ASSERT_EQ(canvas.calls.size(), reference.size());
            ASSERT_EQ(canvas.calls, reference);
            ASSERT_EQ(finalState(), referenceEnd) << "bit for bit";
            ASSERT_EQ(recordCalls(maxDepth, prepared, drawing), preparedReference);
            ASSERT_EQ(finalState(), preparedEnd) << "bit for bit";
        }
    }

    // The drawing is used from the thread that made it; debug builds stop a call from another.
    TEST(CollapsedSnowflakeTest, ADrawingIsUsedFromItsOwnThread)
    {
#ifdef NDEBUG
        GTEST_SKIP() << "the thread is checked in debug builds";
#else
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        CollapsedDrawing drawing;
        EXPECT_DEATH(std::thread([&drawing] { drawing.drawSides(1, { nullptr, nullptr }); }).join(),
            "the thread that made it");
#endif
    }

    // The recursion has no drawing below depth 0, and the fast drawing's tables go no deeper than
    // maxDepth, the window's and the trace tool's deepest; it says so rather than indexing its
    // tables with such a depth, and the next press is unharmed.
    TEST(CollapsedSnowflakeTest, DepthsOutsideTheTablesAreRejected)
    {
        CollapsedDrawing drawing;
        const WindowGeometry window {};
        for (const int depth : { -1, -2, INT_MIN, maxDepth + 1, maxDepth + 2, INT_MAX }) {
            SCOPED_TRACE(testing::Message() << "depth " << depth);
            test::RecordingCanvas canvas;
            FixedWindow fixed(window, depth, canvas);
            EXPECT_THROW(ZeichnenButtonClickCollapsed(fixed, drawing), std::invalid_argument);
            EXPECT_THROW(drawing.drawSides(depth, { nullptr, nullptr }), std::invalid_argument);
            EXPECT_THROW(drawing.prepareSides(depth, WindowGeometry {}), std::invalid_argument);
        }
        expectSameAsReference(drawing, maxDepth, window);
    }

    // The three sides from a start point and first side set directly, without a window's layout:
    // the calls of the recursion with repeats dropped and those of the collapsed walk, and the
    // state each leaves behind.
    struct SidesDrawn {
        std::vector<Call> calls;
        FinalState end;
    };

    SidesDrawn referenceSides(int depth, float x, float y, TVector side)
    {
        PosX = x;
        PosY = y;
        Side = side;
        DroppingCanvas canvas;
        FixedWindow window(WindowGeometry {}, depth, canvas);
        drawSides(window, depth);
        return { canvas.calls, finalState() };
    }

    SidesDrawn collapsedSides(CollapsedDrawing& drawing, int depth, float x, float y, TVector side)
    {
        PosX = x;
        PosY = y;
        Side = side;
        std::vector<Call> calls;
        auto receive = [](void* context, std::span<const PixelPoint> points) {
            for (const PixelPoint point : points)
                static_cast<std::vector<Call>*>(context)->push_back(test::lineTo(point.x, point.y));
        };
        drawing.drawSides(depth, { receive, &calls });
        return { calls, finalState() };
    }

    // The float `count` representable steps from value, towards +infinity for a positive count.
    float floatsAway(float value, int count)
    {
        for (; count > 0; --count)
            value = std::nextafter(value, INFINITY);
        for (; count < 0; ++count)
            value = std::nextafter(value, -INFINITY);
        return value;
    }

    // A skipped subtree moves the point by whole ulps of the binade it starts in, which holds only
    // while every partial position stays inside that binade, no step lies halfway between two
    // ulps and the subtree stays on one pixel. So the start points sit on a binade edge and a few
    // floats either side of it, in both coordinates, and the sides are sized so that the leaf steps
    // at the depth drawn are a few ulps of that edge: every subtree is a candidate for skipping,
    // and its partial positions touch the edge.
    TEST(CollapsedSnowflakeTest, EqualsTheReferenceAtBinadeEdges)
    {
        CollapsedDrawing drawing;
        // clang-format off
        struct Shape { float x, y; }; // a side in ulps of the edge per leaf
        const Shape shapes[] = {
            { 0.5f, 0 },      // the first leaf step exactly half an ulp
            { 1.5f, 0 },      // and one and a half
            { 1.37f, -0.61f },
            { -2.2f, 0.93f },
            { 0.3f, 0.27f },  // leaf steps mostly under half an ulp
        };
        // clang-format on
        for (const float edge : { 256.0f, 512.0f, 1024.0f, 2048.0f, -256.0f, -2048.0f }) {
            const float ulp = std::nextafter(std::fabs(edge), INFINITY) - std::fabs(edge);
            for (int depth = 1; depth <= 6; ++depth) {
                const auto leaves = static_cast<float>(std::pow(3.0, depth));
                for (const Shape shape : shapes) {
                    const TVector side { shape.x * ulp * leaves, shape.y * ulp * leaves };
                    for (int offset = -2; offset <= 3; ++offset) {
                        const float x = floatsAway(edge, offset);
                        const float y = floatsAway(edge, 1 - offset);
                        SCOPED_TRACE(testing::Message()
                            << std::hexfloat << "start " << x << ", " << y << " side " << side.X
                            << ", " << side.Y << std::defaultfloat << " depth " << depth);
                        const SidesDrawn reference = referenceSides(depth, x, y, side);
                        const SidesDrawn collapsed = collapsedSides(drawing, depth, x, y, side);
                        ASSERT_EQ(collapsed.calls, reference.calls);
                        ASSERT_EQ(collapsed.end, reference.end) << "bit for bit";
                    }
                }
            }
        }
    }

    // Start points at and near zero: pixel (0, 0), where the first point must still be kept;
    // -0, which a step of +0 turns into +0 (only a single leaf per side keeps the pen on -0 long
    // enough for a skip to be tried); and subnormals, which have no binade of their own.
    TEST(CollapsedSnowflakeTest, EqualsTheReferenceAtAndNearZero)
    {
        CollapsedDrawing drawing;
        constexpr float subnormal = 0x1.8p-127f;
        // clang-format off
        struct Start { float x, y; };
        const Start starts[] = {
            { 0.0f, 0.0f },
            { -0.0f, -0.0f },
            { -0.0f, 0.25f },
            { 0.3f, -0.3f },
            { 1.45f, -1.45f }, // a side of 0.1 crosses into the next pixel
            { subnormal, -subnormal },
            { 0x1p-126f, 0x1p-149f },
        };
        const TVector sides[] = {
            { 0, 0 },
            { -0.0f, -0.0f },
            { 0x1p-140f, -0x1p-141f },
            { 0x1p-120f, 0x1.8p-121f },
            { 0.1f, 0.05f },
        };
        // clang-format on
        for (int depth = 0; depth <= 6; ++depth) {
            for (const Start start : starts) {
                for (const TVector side : sides) {
                    SCOPED_TRACE(testing::Message()
                        << std::hexfloat << "start " << start.x << ", " << start.y << " side "
                        << side.X << ", " << side.Y << std::defaultfloat << " depth " << depth);
                    const SidesDrawn reference = referenceSides(depth, start.x, start.y, side);
                    const SidesDrawn collapsed
                        = collapsedSides(drawing, depth, start.x, start.y, side);
                    ASSERT_EQ(collapsed.calls, reference.calls);
                    ASSERT_EQ(collapsed.end, reference.end) << "bit for bit";
                }
            }
        }
    }

} // namespace
} // namespace frostelle
