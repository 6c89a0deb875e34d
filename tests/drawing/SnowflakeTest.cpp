#include "Snowflake.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace frostelle {
namespace {

    using test::lineTo;
    using test::moveTo;
    using test::rectangle;

    std::vector<test::Call> draw(int depth, const WindowGeometry& window = {})
    {
        return test::recordCalls(depth, window);
    }

    TEST(SnowflakeTest, DefaultWindowDepthZeroIsTheBaseTriangle)
    {
        const std::vector expected { rectangle(0, 0, 735, 619), moveTo(150, 146), lineTo(642, 146),
            lineTo(396, 573), lineTo(150, 146) };
        EXPECT_EQ(draw(0), expected);
        EXPECT_EQ(SideLength, 493);
        EXPECT_EQ(Side, Turn(Turn(TVector { 493, 0 }, true), true))
            << "the third side stays in Side";
    }

    TEST(SnowflakeTest, DefaultWindowDepthOneIsTheSixPointedStar)
    {
        const std::vector expected { rectangle(0, 0, 735, 619), moveTo(150, 146), lineTo(314, 146),
            lineTo(396, 4), lineTo(478, 146), lineTo(642, 146), lineTo(560, 289), lineTo(642, 431),
            lineTo(478, 431), lineTo(396, 573), lineTo(314, 431), lineTo(150, 431),
            lineTo(232, 289), lineTo(150, 146) };
        EXPECT_EQ(draw(1), expected);
    }

    TEST(SnowflakeTest, RoundToPixelTakesHalvesToEven)
    {
        EXPECT_EQ(roundToPixel(149.5f), 150);
        EXPECT_EQ(roundToPixel(642.5f), 642);
        EXPECT_EQ(roundToPixel(-0.5f), 0);
        EXPECT_EQ(roundToPixel(-1.5f), -2);
    }

    // Windows (panel 65) whose start point lies exactly halfway between two pixels, in x, in y or
    // in both; the last two are narrower than the panel, so the start lies left of the client area.
    // A case is named by the way each half goes to its even neighbour: up or down (a negative x
    // up is towards zero).
    struct HalfwayStart {
        const char* name;
        std::int32_t clientWidth, clientHeight;
        float posX, posY; // as layOut leaves them
        std::int32_t x, y; // where the press puts the pen

        friend void PrintTo(const HalfwayStart& start, std::ostream* out)
        {
            *out << "client " << start.clientWidth << "x" << start.clientHeight;
        }
    };

    class StartPointTest : public testing::TestWithParam<HalfwayStart> { };

    TEST_P(StartPointTest, PenStartsOnTheEvenPixel)
    {
        const HalfwayStart start = GetParam();
        layOut(start.clientWidth, start.clientHeight, 65);
        EXPECT_EQ(PosX, start.posX);
        EXPECT_EQ(PosY, start.posY);

        const auto calls = draw(0,
            { .client = { start.clientWidth, start.clientHeight },
                .outer = { start.clientWidth + 8, start.clientHeight + 39 } });
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[1], moveTo(start.x, start.y));
    }

    // clang-format off
    // The fast drawing's preparation reads the layout without a press: layoutFor gives the same
    // start, and leaves the drawing state as it was.
    TEST_P(StartPointTest, LayoutForSetsNoState)
    {
        const HalfwayStart start = GetParam();
        PosX = 1.25f;
        PosY = -3.5f;
        Side = { 7, 8 };
        SideLength = 9;
        const FigureLayout layout = layoutFor(start.clientWidth, start.clientHeight, 65);
        EXPECT_EQ(layout.posX, start.posX);
        EXPECT_EQ(layout.posY, start.posY);
        EXPECT_EQ(layout.side, (TVector { layout.sideLength, 0 }));
        EXPECT_EQ(PosX, 1.25f);
        EXPECT_EQ(PosY, -3.5f);
        EXPECT_EQ(Side, (TVector { 7, 8 }));
        EXPECT_EQ(SideLength, 9);
        layOut(start.clientWidth, start.clientHeight, 65);
        EXPECT_EQ(SideLength, layout.sideLength);
    }

    INSTANTIATE_TEST_SUITE_P(, StartPointTest, testing::Values(
        HalfwayStart { "default_x_up", 727, 580, 149.5f, 146.208328f, 150, 146 },
        HalfwayStart { "x_down", 725, 580, 148.5f, 146.208328f, 148, 146 },
        HalfwayStart { "both_up", 786, 720, 119.5f, 181.5f, 120, 182 },
        HalfwayStart { "x_down_y_up", 788, 720, 120.5f, 181.5f, 120, 182 },
        HalfwayStart { "x_up_y_down", 306, 240, 83.5f, 60.5f, 84, 60 },
        HalfwayStart { "both_down", 308, 240, 84.5f, 60.5f, 84, 60 },
        HalfwayStart { "negative_x_up", 6, 240, -66.5f, 60.5f, -66, 60 },
        HalfwayStart { "negative_x_down", 4, 240, -67.5f, 60.5f, -68, 60 }),
        [](const testing::TestParamInfo<HalfwayStart>& row) { return row.param.name; });
    // clang-format on

    TEST(SnowflakeTest, FigureDoesNotClose)
    {
        layOut(727, 580, 65);
        EXPECT_EQ(PosX, 149.5f);
        EXPECT_NEAR(PosY, 146.21f, 0.005f);

        draw(0);
        EXPECT_NE(PosX, 149.5f);
        EXPECT_NEAR(PosX, 149.52f, 0.005f);
    }

    TEST(SnowflakeTest, CountsPerDepth)
    {
        for (int depth = 0; depth <= 6; ++depth) {
            const auto calls = draw(depth);
            ASSERT_EQ(calls.size(), 2 + 3 * (std::size_t { 1 } << (2 * depth)))
                << "depth " << depth;
            EXPECT_EQ(calls[0].kind, test::Call::Rectangle);
            EXPECT_EQ(calls[1].kind, test::Call::MoveTo);
            EXPECT_TRUE(std::all_of(calls.begin() + 2, calls.end(),
                [](const test::Call& call) { return call.kind == test::Call::LineTo; }));
        }
    }

    // A client narrower than the panel: the figure starts left of the panel's edge.
    TEST(SnowflakeTest, NarrowClientStartsLeftOfThePanelEdge)
    {
        // W = 40 - 65 = -25 is huge as an unsigned value, so the height decides: 300 * 0.85 = 255.
        const auto calls = draw(0, { .client = { 40, 300 }, .outer = { 48, 339 } });
        EXPECT_EQ(SideLength, 255);
        EXPECT_EQ(calls[1], moveTo(-75, 76)); // (-25 - 255) / 2 + 65, 45 / 2 + 255 / 4.8
        EXPECT_EQ(calls[2], lineTo(180, 76));
    }

    TEST(SnowflakeTest, ZeroHeightDrawsEveryLineAtTheStartPoint)
    {
        const auto calls = draw(2, { .client = { 727, 0 }, .outer = { 735, 39 } });
        EXPECT_EQ(SideLength, 0);
        ASSERT_EQ(calls.size(), 2u + 48u);
        EXPECT_EQ(calls[0], rectangle(0, 0, 735, 39));
        EXPECT_EQ(calls[1], moveTo(396, 0)); // 65 + 662 / 2
        for (std::size_t i = 2; i < calls.size(); ++i)
            EXPECT_EQ(calls[i], lineTo(396, 0));
    }

    class SnowflakeSizesTest : public testing::TestWithParam<WindowGeometry> { };

    // The triangle of depth 0 is centred in the drawing area and the figure of depth 3 fits in it.
    TEST_P(SnowflakeSizesTest, FigureIsCentredAndFits)
    {
        const WindowGeometry window = GetParam();
        const auto triangle = draw(0, window);
        ASSERT_EQ(triangle.size(), 5u);
        EXPECT_EQ(triangle[0], rectangle(0, 0, window.outer.width, window.outer.height));

        // The top side is symmetric about the drawing area's centre line, the bottom tip on it.
        const double centre2 = 2 * window.panel + double(window.client.width - window.panel);
        EXPECT_LE(std::abs(triangle[1].a + triangle[2].a - centre2), 1.0);
        EXPECT_LE(std::abs(2 * triangle[3].a - centre2), 1.0);
        EXPECT_EQ(triangle[1].b, triangle[2].b);

        const auto flake = draw(3, window);
        ASSERT_EQ(flake.size(), 2u + 192u);
        for (std::size_t i = 2; i < flake.size(); ++i) {
            EXPECT_GE(flake[i].a, window.panel);
            EXPECT_LE(flake[i].a, window.client.width);
            EXPECT_GE(flake[i].b, 0);
            EXPECT_LE(flake[i].b, window.client.height);
        }
    }

    // Named by the client size, and the panel when it is not the window's 65.
    INSTANTIATE_TEST_SUITE_P(, SnowflakeSizesTest,
        testing::Values(WindowGeometry { { 100, 100 }, { 108, 139 }, 65 },
            WindowGeometry { { 2560, 1440 }, { 2568, 1479 }, 65 },
            WindowGeometry { { 300, 1000 }, { 308, 1039 }, 65 },
            WindowGeometry { { 1000, 200 }, { 1008, 239 }, 65 },
            WindowGeometry { { 640, 480 }, { 640, 480 }, 0 }),
        [](const testing::TestParamInfo<WindowGeometry>& row) {
            const WindowGeometry& window = row.param;
            return std::to_string(window.client.width) + "x" + std::to_string(window.client.height)
                + (window.panel == 65 ? "" : "_panel" + std::to_string(window.panel));
        });

} // namespace
} // namespace frostelle
