#include "Raster.h"
#include "RasterCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace frostelle;

namespace {

constexpr Pixel white = opaquePixel(255, 255, 255);
constexpr Pixel black = opaquePixel(0, 0, 0);
constexpr Pixel red = opaquePixel(255, 0, 0);
constexpr Pixel guardColour = opaquePixel(0, 255, 0);
constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
constexpr auto highest = std::numeric_limits<std::int32_t>::max();

// A white surface inside a larger buffer, in a ring of guard pixels three wide: a pixel painted
// past the surface's edges, or in the row before or after it, shows in the ring.
class GuardedSurface {
public:
    GuardedSurface(std::int32_t width, std::int32_t height)
        : width_(width)
        , height_(height)
        , buffer_(width + 2 * guard, height + 2 * guard, guardColour)
    {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                view().line(y)[x] = white;
    }

    PixelView view()
    {
        const PixelView whole = buffer_.view();
        return { whole.line(guard) + guard, width_, height_, whole.pixelsPerLine };
    }
    Pixel at(std::int32_t x, std::int32_t y) const { return buffer_.pixel(x + guard, y + guard); }

    bool guardIntact() const
    {
        for (std::int32_t y = -guard; y < height_ + guard; ++y)
            for (std::int32_t x = -guard; x < width_ + guard; ++x)
                if ((x < 0 || y < 0 || x >= width_ || y >= height_) && at(x, y) != guardColour)
                    return false;
        return true;
    }

    // The surface row by row: '.' white, '#' black, 'r' red, '?' anything else.
    std::string picture() const
    {
        std::string rows;
        for (std::int32_t y = 0; y < height_; ++y) {
            for (std::int32_t x = 0; x < width_; ++x) {
                const Pixel pixel = at(x, y);
                rows += pixel == white ? '.' : pixel == black ? '#' : pixel == red ? 'r' : '?';
            }
            rows += '\n';
        }
        return rows;
    }

private:
    static constexpr std::int32_t guard = 3;
    std::int32_t width_;
    std::int32_t height_;
    PixelBuffer buffer_;
};

std::string rows(std::initializer_list<const char*> lines)
{
    std::string joined;
    for (const char* line : lines)
        joined += std::string(line) + '\n';
    return joined;
}

// --- The clip ---

struct ClipCase {
    const char* name;
    bool clipped; // else the raster's own: the whole surface
    std::vector<PixelRect> clip;
};

class RasterClip : public testing::TestWithParam<ClipCase> { };

// A fill and rectangles larger than the surface, steps over its edges, and lines from far away
// over every row: the pixels painted are exactly the clip's, the last lines cover all of them.
TEST_P(RasterClip, PaintsItAlone)
{
    constexpr std::int32_t width = 13, height = 9;
    GuardedSurface surface(width, height);
    Raster raster(surface.view());
    if (GetParam().clipped)
        raster.setClip(GetParam().clip);
    raster.setBrushColor(red);
    raster.fill({ lowest, lowest, highest, highest });
    raster.rectangle(lowest, lowest, highest, highest);
    raster.rectangle(-1, -1, width + 1, height + 1);
    RasterCanvas steps(raster);
    steps.MoveTo(-1, -1);
    for (std::int32_t i = 0; i <= height; ++i)
        steps.LineTo(i, i); // down the diagonal and past the bottom edge
    for (std::int32_t y = -1; y <= height; ++y) // every row, from far left to far right
        raster.line(lowest, y, highest, y);

    const auto inClip = [&](std::int32_t x, std::int32_t y) {
        if (!GetParam().clipped)
            return true;
        for (const PixelRect& rect : GetParam().clip)
            if (rect.contains(x, y))
                return true;
        return false;
    };
    EXPECT_TRUE(surface.guardIntact());
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            EXPECT_EQ(surface.at(x, y), inClip(x, y) ? black : white) << x << ", " << y;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Clip, RasterClip, testing::Values(
    ClipCase { "WholeSurfaceUnlessSet", false, {} },
    ClipCase { "OneRectangleInside", true, { { 2, 1, 9, 7 } } },
    ClipCase { "TheFormsClientLessItsPanel", true, { { 4, 0, 13, 9 } } },
    ClipCase { "RectanglesAroundAHole", true,
        { { 0, 0, 13, 3 }, { 0, 3, 4, 6 }, { 8, 3, 13, 6 }, { 0, 6, 13, 9 } } },
    ClipCase { "ReachingPastTheSurface", true, { { -5, 2, 30, 5 }, { 3, 7, 8, 40 } } },
    ClipCase { "NothingAtAll", true, {} },
    ClipCase { "EmptyRectangles", true, { { 5, 5, 5, 9 }, { 2, 3, 1, 8 } } }),
    [](const testing::TestParamInfo<ClipCase>& row) { return row.param.name; });
// clang-format on

TEST(RasterSurface, ANewSurfaceKeepsTheClip)
{
    GuardedSurface first(6, 4), second(6, 4);
    Raster raster(first.view());
    raster.setClip({ 2, 1, 4, 3 });
    raster.setSurface(second.view());
    raster.setBrushColor(red);
    raster.fill({ 0, 0, 6, 4 });
    EXPECT_EQ(first.picture(), rows({ "......", "......", "......", "......" }));
    EXPECT_EQ(second.picture(), rows({ "......", "..rr..", "..rr..", "......" }));
    // Cut to a smaller surface, it paints no further than that one.
    GuardedSurface small(3, 2);
    raster.setSurface(small.view());
    raster.fill({ 0, 0, 6, 4 });
    EXPECT_EQ(small.picture(), rows({ "...", "..r" }));
    EXPECT_TRUE(small.guardIntact());
}

TEST(RasterSurface, ANullSurfacePaintsNothing)
{
    Raster raster;
    raster.line(0, 0, 5, 5);
    raster.rectangle(0, 0, 5, 5);
    raster.fill({ 0, 0, 5, 5 });
    EXPECT_TRUE(raster.clip().empty());
}

// --- Rectangle ---

struct RectangleCase {
    const char* name;
    std::int32_t x1, y1, x2, y2;
    std::string picture; // of a 7x5 surface
};

class RasterRectangle : public testing::TestWithParam<RectangleCase> { };

// Filled and outlined, the columns and rows up to the far corner's.
TEST_P(RasterRectangle, Paints)
{
    const RectangleCase& c = GetParam();
    GuardedSurface surface(7, 5);
    Raster raster(surface.view());
    raster.setBrushColor(red);
    raster.rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(surface.picture(), c.picture);
    EXPECT_TRUE(surface.guardIntact());
}

const std::string insideOneToFive = rows({ ".......", ".####..", ".#rr#..", ".####..", "......." });
const std::string allRed = rows({ "rrrrrrr", "rrrrrrr", "rrrrrrr", "rrrrrrr", "rrrrrrr" });

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rect, RasterRectangle, testing::Values(
    RectangleCase { "RightAndBottomExclusive", 1, 1, 5, 4, insideOneToFive },
    RectangleCase { "CornersSwapped", 5, 4, 1, 1, insideOneToFive },
    RectangleCase { "OnlyXSwapped", 5, 1, 1, 4, insideOneToFive },
    RectangleCase { "OnePixel", 2, 2, 3, 3, rows({ ".......", ".......", "..#....", ".......", "......." }) },
    RectangleCase { "OneColumn", 2, 1, 3, 4, rows({ ".......", "..#....", "..#....", "..#....", "......." }) },
    RectangleCase { "EdgesOnTheBorder", 0, 0, 7, 5,
        rows({ "#######", "#rrrrr#", "#rrrrr#", "#rrrrr#", "#######" }) },
    RectangleCase { "EdgesJustOutside", -1, -1, 8, 6, allRed },
    RectangleCase { "EdgesFarOutside", -900, -900, 900, 900, allRed },
    RectangleCase { "TheWhole32BitRange", lowest, lowest, highest, highest, allRed },
    // The last column inside an edge at INT32_MIN would be INT32_MIN - 1.
    RectangleCase { "FarCornerAtInt32Min", 3, 2, lowest, lowest,
        rows({ "rr#....", "###....", ".......", ".......", "......." }) }),
    [](const testing::TestParamInfo<RectangleCase>& row) { return row.param.name; });
// clang-format on

// A translucent brush is blended over what is there, as a premultiplied colour: half-opaque red
// (128 of 255, premultiplied 0x80800000) over white leaves 127/255 of the white.
TEST(RasterBrush, ATranslucentBrushBlendsOverThePixels)
{
    GuardedSurface surface(4, 3);
    Raster raster(surface.view());
    raster.setBrushColor(0x80800000u);
    raster.fill({ 1, 1, 3, 2 });
    raster.fill({ 2, 1, 4, 2 }); // twice over one pixel
    EXPECT_EQ(surface.at(1, 1), 0xffff7f7fu);
    EXPECT_EQ(surface.at(2, 1), 0xffff3f3fu);
    EXPECT_EQ(surface.at(3, 1), 0xffff7f7fu);
    EXPECT_EQ(surface.at(0, 1), white);
}

// --- Lines ---

// A step to any neighbour, or to the pen's own pixel, is its two ends and nothing else.
TEST(RasterLine, AStepIsItsTwoEnds)
{
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            GuardedSurface surface(3, 3);
            Raster raster(surface.view());
            raster.line(1, 1, 1 + dx, 1 + dy);
            for (std::int32_t y = 0; y < 3; ++y)
                for (std::int32_t x = 0; x < 3; ++x) {
                    const bool end = (x == 1 && y == 1) || (x == 1 + dx && y == 1 + dy);
                    EXPECT_EQ(surface.at(x, y), end ? black : white)
                        << "step " << dx << ", " << dy << " at " << x << ", " << y;
                }
        }
}

TEST(RasterLine, TheCanvasDrawsFromThePenAndMovesIt)
{
    GuardedSurface surface(6, 4);
    Raster raster(surface.view());
    RasterCanvas canvas(raster);
    canvas.MoveTo(1, 1);
    canvas.LineTo(4, 1);
    canvas.LineTo(4, 3);
    canvas.MoveTo(0, 3);
    canvas.LineTo(0, 3);
    EXPECT_EQ(canvas.penX(), 0);
    EXPECT_EQ(canvas.penY(), 3);
    EXPECT_EQ(surface.picture(), rows({ "......", ".####.", "....#.", "#...#." }));
}

// The canvas leaves out a step's first end when the line before set it; a Rectangle over that
// pixel, or a longer line (whose rule can end beside its end point), make it set it again.
TEST(RasterLine, TheCanvasSetsThePensPixelAgainAfterARectangle)
{
    GuardedSurface surface(6, 4);
    Raster raster(surface.view());
    raster.setBrushColor(red);
    RasterCanvas canvas(raster);
    canvas.MoveTo(2, 1);
    canvas.LineTo(3, 1);
    canvas.Rectangle(0, 0, 6, 4); // paints over the pen's pixel (3, 1) in red
    canvas.LineTo(4, 2);
    EXPECT_EQ(surface.picture(), rows({ "######", "#rr#r#", "#rrr##", "######" }));
}

struct RecordedLine {
    const char* name;
    std::int32_t x1, y1, x2, y2;
    std::string picture; // of an 8x5 surface
};

class RasterRecordedLine : public testing::TestWithParam<RecordedLine> { };

// A few lines as QPainter drew them in the window (Qt 6.4), for a build without Qt to hold to:
// the table test against the painter itself is tests/window/canvas/tst_rasterlines.cpp.
TEST_P(RasterRecordedLine, Draws)
{
    const RecordedLine& c = GetParam();
    GuardedSurface surface(8, 5);
    Raster raster(surface.view());
    raster.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(surface.picture(), c.picture);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Painter, RasterRecordedLine, testing::Values(
    // Not the nearest pixels (those would put x = 2 in row 1 and x = 5 in row 2).
    RecordedLine { "FlatDown", 0, 0, 6, 2, rows({ "###.....", "...###..", "......#.", "........", "........" }) },
    RecordedLine { "FlatUpTheSamePixels", 6, 2, 0, 0, rows({ "###.....", "...###..", "......#.", "........", "........" }) },
    RecordedLine { "Steep", 0, 0, 1, 4, rows({ "#.......", "#.......", "#.......", "#.......", ".#......" }) },
    // Cut to the surface first, a pixel out: the row it enters in is not the nearest one.
    RecordedLine { "FromFarLeft", -1000, 1, 7, 3, rows({ "........", "........", "#######.", ".......#", "........" }) },
    RecordedLine { "ToFarLeft", 7, 3, -1000, 1, rows({ "........", "........", "#######.", ".......#", "........" }) },
    RecordedLine { "ThroughTheCorners", -2, -1, 9, 4, rows({ "##......", "..###...", ".....##.", ".......#", "........" }) }),
    [](const testing::TestParamInfo<RecordedLine>& row) { return row.param.name; });
// clang-format on

} // namespace
