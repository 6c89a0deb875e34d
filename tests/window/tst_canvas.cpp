/*
 * Draws on small images through TCanvas and checks single pixels, pixel counts or whole images. A
 * canvas gets its clip region before it draws, and its painting is ended, by its scope or by
 * finish(), before the image is read. Far rectangles are compared with near ones that have the
 * same visible part, so coordinates at the ends of the 32-bit range need no separate expected
 * image. Whole presses are painted twice by paintPress, with every call as the reference for the
 * collapsed drawing.
 */
#include "PressPainting.h"
#include "TCanvas.h"

#include <QTest>

#include <limits>

using namespace frostelle;

// The canvas's pixels, and that the collapsed press paints exactly what every call paints.
class CanvasTest : public QObject {
    Q_OBJECT

private slots:
    void lineCoversBothEndsAndZeroLengthMarksItsPixel();
    void rectangleExcludesRightAndBottom();
    void neverPaintsOutsideTheClip();
    void farLinesPaintWhereTheyCrossTheSurface();
    void farRectanglePaintsLikeANearOne_data();
    void farRectanglePaintsLikeANearOne();
    void collapsedPressPaintsTheSamePixels_data();
    void collapsedPressPaintsTheSamePixels();

private:
    static QImage blank(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    // Counts exact matches only. An RGB32 image reports its pixels as opaque, as qRgb makes them,
    // so the two can be compared directly.
    static int pixelsOf(const QImage& image, QRgb colour)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == colour;
        return count;
    }
    static int blackPixels(const QImage& image) { return pixelsOf(image, qRgb(0, 0, 0)); }

    static constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    static constexpr auto highest = std::numeric_limits<std::int32_t>::max();
};

void CanvasTest::lineCoversBothEndsAndZeroLengthMarksItsPixel()
{
    QImage image = blank(10, 10);
    {
        // The inner scope ends the canvas before the image it paints on is read.
        TCanvas canvas(&image);
        canvas.setClipRegion(image.rect());
        canvas.MoveTo(1, 1);
        canvas.LineTo(4, 1);
        canvas.LineTo(4, 1); // repeats the pen's own point: nothing new
        canvas.MoveTo(7, 7);
        canvas.LineTo(7, 7);
        QCOMPARE(canvas.penPosition(), QPoint(7, 7));
    }
    for (int x = 1; x <= 4; ++x)
        QCOMPARE(image.pixel(x, 1), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(7, 7), qRgb(0, 0, 0));
    // Four pixels from x 1 to 4 in row 1 and the single one at (7, 7); a stray pixel anywhere else
    // would raise the count.
    QCOMPARE(blackPixels(image), 5);
}

void CanvasTest::rectangleExcludesRightAndBottom()
{
    QImage image = blank(10, 10);
    {
        TCanvas canvas(&image);
        canvas.setClipRegion(image.rect());
        canvas.setBrushColor(Qt::red);
        // Right 6 and bottom 5 are excluded, so columns 2 to 5 and rows 2 to 4 are covered: 12
        // pixels, of which the 2 inside are red and the other 10 black.
        canvas.Rectangle(2, 2, 6, 5);
    }
    QCOMPARE(image.pixel(2, 2), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(5, 4), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(3, 3), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(6, 4), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(blackPixels(image), 10); // the outline of a 4x3 rectangle
}

void CanvasTest::neverPaintsOutsideTheClip()
{
    QImage image = blank(20, 10);
    {
        TCanvas canvas(&image);
        canvas.setClipRegion(QRegion(image.rect()) - QRegion(0, 0, 8, 10)); // a panel on the left
        canvas.Rectangle(0, 0, 100, 100);
        // The line starts left of the image and crosses the excluded columns 0 to 7, so its first
        // visible pixel is (8, 5).
        canvas.MoveTo(-5, 5);
        canvas.LineTo(19, 5);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(8, 5), qRgb(0, 0, 0));
}

void CanvasTest::farLinesPaintWhereTheyCrossTheSurface()
{
    QImage image = blank(10, 10);
    {
        TCanvas canvas(&image);
        canvas.setClipRegion(image.rect());
        // The ends lie 4294967295 apart on each axis, more than a 32-bit integer holds.
        canvas.MoveTo(lowest, lowest);
        canvas.LineTo(highest, highest); // the main diagonal
        // Around x = 0 this line is about halfway between y = 2147483647 and y = 5, near
        // 1073741826, so it adds nothing to the 10 rows checked.
        canvas.LineTo(lowest, 5); // passes far below the surface
        canvas.MoveTo(lowest, 5);
        canvas.LineTo(highest, 5);
        canvas.MoveTo(3, highest);
        canvas.LineTo(3, lowest);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Diagonal, row 5 and column 3 have 10 pixels each and cross at (3, 3), (5, 5) and (3,
            // 5), which leaves 27 black ones.
            const bool onALine = x == y || y == 5 || x == 3;
            QVERIFY2(image.pixel(x, y) == (onALine ? qRgb(0, 0, 0) : qRgb(255, 255, 255)),
                qPrintable(QString("(%1, %2)").arg(x).arg(y)));
        }
}

void CanvasTest::farRectanglePaintsLikeANearOne_data()
{
    // Rectangles whose corners lie at the ends of the 32-bit range, each beside a rectangle with
    // the same visible part whose corners lie just off the 10x10 surface. An edge at INT32_MIN
    // leaves the last column or row inside at INT32_MIN - 1, which must not be computed.
    QTest::addColumn<QRect>("far"); // x1, y1, x2, y2 as left, top, right, bottom
    QTest::addColumn<QRect>("near");
    QTest::addColumn<int>("outline"); // black pixels of the near rectangle
    QTest::addColumn<int>("fill"); // pixels in the brush's colour

    // setCoords keeps the four numbers as given. The QRect constructor that takes a width and
    // height would need sizes that do not fit an int.
    const auto corners = [](int x1, int y1, int x2, int y2) {
        QRect rect;
        rect.setCoords(x1, y1, x2, y2);
        return rect;
    };
    // clang-format off
    QTest::newRow("right at INT32_MIN") << corners(5, 2, lowest, 8) << corners(5, 2, -50, 8) << 14 << 16;
    // The corners may come in either order: this covers columns 2 to 7 and the rows up to 4. Row 4
    // shows 6 black pixels and columns 2 and 7 show 5 each, less 2 shared corners: 14. Inside are
    // 4 by 4, so 16.
    QTest::newRow("bottom at INT32_MIN") << corners(2, 5, 8, lowest) << corners(2, 5, 8, -50) << 14 << 16;
    QTest::newRow("right and bottom at INT32_MIN") << corners(5, 5, lowest, lowest) << corners(5, 5, -50, -50) << 9 << 16;
    QTest::newRow("left and top at INT32_MIN") << corners(lowest, lowest, 5, 5) << corners(-50, -50, 5, 5) << 9 << 16;
    // Both side edges are off the surface: rows 2 and 7 give 20 black pixels, and the 4 rows
    // between them 40 red ones.
    QTest::newRow("right at INT32_MAX") << corners(-3, 2, highest, 8) << corners(-3, 2, 60, 8) << 20 << 40;
    // The whole outline is off the surface, so only the fill is seen.
    QTest::newRow("the whole range") << corners(lowest, lowest, highest, highest) << corners(-50, -50, 60, 60) << 0 << 100;
    // clang-format on
}

void CanvasTest::farRectanglePaintsLikeANearOne()
{
    QFETCH(QRect, far);
    QFETCH(QRect, near);
    QFETCH(int, outline);
    QFETCH(int, fill);
    const auto paint = [](const QRect& corners) {
        QImage image = blank(10, 10);
        TCanvas canvas(&image);
        canvas.setClipRegion(image.rect());
        canvas.setBrushColor(Qt::red);
        canvas.Rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
        // The image is returned while the canvas still exists, so painting has to be ended
        // explicitly.
        canvas.finish();
        return image;
    };
    const QImage expected = paint(near);
    // The near rectangle is checked against counted numbers first; otherwise two images that were
    // both wrong in the same way would pass as equal.
    QCOMPARE(blackPixels(expected), outline);
    QCOMPARE(pixelsOf(expected, qRgb(255, 0, 0)), fill);
    QCOMPARE(paint(far), expected);
}

void CanvasTest::collapsedPressPaintsTheSamePixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("maximumDepth");
    QTest::newRow("default") << 727 << 580 << 65 << 9;
    QTest::newRow("small") << 100 << 100 << 65 << 9;
    QTest::newRow("large") << 2560 << 1440 << 65 << 8;
    QTest::newRow("tall") << 300 << 1400 << 65 << 8;
    QTest::newRow("wide") << 2000 << 200 << 65 << 8;
    // Here the panel, 65 wide, is wider than the whole client area of 40.
    QTest::newRow("narrower than the panel") << 40 << 300 << 65 << 8;
    QTest::newRow("no panel") << 640 << 480 << 0 << 8;
    QTest::newRow("1x1") << 1 << 1 << 65 << 8;
}

void CanvasTest::collapsedPressPaintsTheSamePixels()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, panel);
    QFETCH(int, maximumDepth);
    // The second size is the client size plus 8 and 39; the default row gives 735 by 619, the
    // form's stored Width and Height.
    const WindowGeometry window { { width, height }, { width + 8, height + 39 }, panel };
    for (int depth = 0; depth <= maximumDepth; ++depth) {
        const QImage everyCall = paintPress(window, depth, Drawing::everyCall);
        const QImage collapsed = paintPress(window, depth, Drawing::collapsed);
        // Compares the whole image, the panel's columns included, and stops at the first depth
        // that differs.
        QVERIFY2(collapsed == everyCall, qPrintable(QString("depth %1").arg(depth)));
    }
}

// No form is shown in these tests, so the application object that QTEST_MAIN makes is enough.
QTEST_MAIN(CanvasTest)
#include "tst_canvas.moc"
