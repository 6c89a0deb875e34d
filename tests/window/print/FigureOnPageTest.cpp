#include "PressPrint.h"

#include <gtest/gtest.h>

namespace frostelle {
namespace {

    struct Placement {
        const char* name;
        QRectF figure;
        QRectF area;
        QRectF expected; // where the figure's bounding box lands
    };

    // The figure fills the area along its longer side, its proportions kept, and sits in the
    // area's centre; a figure of no width or height is scaled by its other side, and a point,
    // which has neither, only moved.
    TEST(FigureOnPageTest, CentredAndAsLargeAsTheAreaAllows)
    {
        const Placement cases[] = {
            { "wide figure, square area", { 0, 0, 100, 50 }, { 0, 0, 400, 400 },
                { 0, 100, 400, 200 } },
            { "tall figure, wide area off the origin", { 10, 10, 50, 100 }, { 10, 20, 600, 300 },
                { 235, 20, 150, 300 } },
            { "a horizontal line", { 0, 5, 100, 0 }, { 0, 0, 200, 100 }, { 0, 50, 200, 0 } },
            { "a vertical line", { 3, 0, 0, 10 }, { 0, 0, 200, 100 }, { 100, 0, 0, 100 } },
            { "a point", { 7, 7, 0, 0 }, { 0, 0, 200, 100 }, { 100, 50, 0, 0 } },
        };
        for (const Placement& placement : cases) {
            SCOPED_TRACE(placement.name);
            const QTransform transform = figureOnPage(placement.figure, placement.area);
            const QPointF topLeft = transform.map(placement.figure.topLeft());
            const QPointF bottomRight = transform.map(placement.figure.bottomRight());
            EXPECT_NEAR(topLeft.x(), placement.expected.left(), 1e-9);
            EXPECT_NEAR(topLeft.y(), placement.expected.top(), 1e-9);
            EXPECT_NEAR(bottomRight.x(), placement.expected.right(), 1e-9);
            EXPECT_NEAR(bottomRight.y(), placement.expected.bottom(), 1e-9);
        }
    }

} // namespace
} // namespace frostelle
