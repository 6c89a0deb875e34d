#include "ButtonFace.h"
#include "EndTest.h"
#include "FixedWindow.h"
#include "PressPainting.h"
#include "TCanvas.h"

#include <QPainter>
#include <QTest>

#include <limits>
#include <optional>
#include <random>

using namespace frostelle;

Q_DECLARE_METATYPE(frostelle::WindowGeometry)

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
    void rectangleMatchesThePaintersFill_data();
    void rectangleMatchesThePaintersFill();
    void collapsedPressPaintsTheSamePixels_data();
    void collapsedPressPaintsTheSamePixels();

    // The lines to neighbouring pixels that the canvas writes straight into its image.
    void neighbourStepsMatchThePaintersLines_data();
    void neighbourStepsMatchThePaintersLines();
    void stepsOverAnEdgeMatchThePaintersLine_data();
    void stepsOverAnEdgeMatchThePaintersLine();
    void stepsAfterFinishGoToTheNewSurface();
    void stepAfterARectangleSetsThePensPixel();
    void deepPressMatchesThePaintersLines_data();
    void deepPressMatchesThePaintersLines();

private:
    static QImage blank(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    static int pixelsOf(const QImage& image, QRgb colour)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == colour;
        return count;
    }
    static int blackPixels(const QImage& image) { return pixelsOf(image, qRgb(0, 0, 0)); }

    static constexpr int fillWidth = 2101;
    static constexpr int fillHeight = 2100;
    static constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    static constexpr auto highest = std::numeric_limits<std::int32_t>::max();
};

void CanvasTest::lineCoversBothEndsAndZeroLengthMarksItsPixel()
{
    QImage image = blank(10, 10);
    {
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
    QCOMPARE(blackPixels(image), 5);
}

void CanvasTest::rectangleExcludesRightAndBottom()
{
    QImage image = blank(10, 10);
    {
        TCanvas canvas(&image);
        canvas.setClipRegion(image.rect());
        canvas.setBrushColor(Qt::red);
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
        canvas.MoveTo(lowest, lowest);
        canvas.LineTo(highest, highest); // the main diagonal
        canvas.LineTo(lowest, 5); // passes far below the surface
        canvas.MoveTo(lowest, 5);
        canvas.LineTo(highest, 5);
        canvas.MoveTo(3, highest);
        canvas.LineTo(3, lowest);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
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

    const auto corners = [](int x1, int y1, int x2, int y2) {
        QRect rect;
        rect.setCoords(x1, y1, x2, y2);
        return rect;
    };
    // clang-format off
    QTest::newRow("right at INT32_MIN") << corners(5, 2, lowest, 8) << corners(5, 2, -50, 8) << 14 << 16;
    QTest::newRow("bottom at INT32_MIN") << corners(2, 5, 8, lowest) << corners(2, 5, 8, -50) << 14 << 16;
    QTest::newRow("right and bottom at INT32_MIN") << corners(5, 5, lowest, lowest) << corners(5, 5, -50, -50) << 9 << 16;
    QTest::newRow("left and top at INT32_MIN") << corners(lowest, lowest, 5, 5) << corners(-50, -50, 5, 5) << 9 << 16;
    QTest::newRow("right at INT32_MAX") << corners(-3, 2, highest, 8) << corners(-3, 2, 60, 8) << 20 << 40;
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
        canvas.finish();
        return image;
    };
    const QImage expected = paint(near);
    QCOMPARE(blackPixels(expected), outline);
    QCOMPARE(pixelsOf(expected, qRgb(255, 0, 0)), fill);
    QCOMPARE(paint(far), expected);
}

void CanvasTest::rectangleMatchesThePaintersFill_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QRegion>("clip");
    QTest::addColumn<QRect>("corners"); // x1, y1, x2, y2 as left, top, right, bottom
    QTest::addColumn<QColor>("brush");
    // Large enough for the canvas to write the fill itself, the band (the smallest clip of those
    // rows) too, and 2101 pixels a row: rows start at every alignment, so each row has its own
    // first and last pixels around the four-pixel stores.
    constexpr QRect bandArea(3, 5, 2061, 2086);
    static_assert(qsizetype { bandArea.width() } * bandArea.height() >= TCanvas::streamedFill);
    const QRegion surface(0, 0, fillWidth, fillHeight);
    const QRegion panelCut = surface - QRegion(0, 0, 9, fillHeight);
    const QRegion band(bandArea), sliver(7, 2, 3, 2000);
    const auto corners = [](int x1, int y1, int x2, int y2) {
        QRect rect;
        rect.setCoords(x1, y1, x2, y2);
        return rect;
    };
    const QColor face(212, 208, 200), translucent(255, 0, 0, 128);
    constexpr auto rgb32 = QImage::Format_RGB32,
                   premultiplied = QImage::Format_ARGB32_Premultiplied;
    // clang-format off
    QTest::newRow("the whole client area") << rgb32 << surface << corners(0, 0, 2101, 2100) << face;
    QTest::newRow("beside a panel") << rgb32 << panelCut << corners(0, 0, 2101, 2100) << face;
    QTest::newRow("beyond every edge") << rgb32 << panelCut << corners(-5, -7, 2190, 2140) << face;
    QTest::newRow("inside, odd sizes") << rgb32 << surface << corners(5, 3, 2096, 2097) << face;
    QTest::newRow("cut by a band") << rgb32 << band << corners(1, 1, 2100, 2099) << face;
    QTest::newRow("corners swapped") << rgb32 << panelCut << corners(2098, 2099, 4, 2) << face;
    QTest::newRow("premultiplied surface") << premultiplied << panelCut << corners(0, 0, 2101, 2100) << face;
    // Left to the painter (too few pixels, a brush to blend, a clip of two rectangles): the same
    // pixels on the canvas's other way.
    QTest::newRow("three pixels wide") << rgb32 << sliver << corners(0, 0, 2101, 2100) << face;
    QTest::newRow("one pixel wide") << rgb32 << surface << corners(30, 4, 31, 1800) << face;
    QTest::newRow("translucent brush") << rgb32 << panelCut << corners(0, 0, 2101, 2100) << translucent;
    QTest::newRow("clip of two rectangles") << rgb32 << (band | sliver) << corners(0, 0, 2101, 2100) << face;
    // clang-format on
}

// The canvas's Rectangle against the painter's own fill and outline, on a surface whose pixels
// all differ from the brush, so that a pixel filled outside the clip or missed inside shows.
void CanvasTest::rectangleMatchesThePaintersFill()
{
    QFETCH(QImage::Format, format);
    QFETCH(QRegion, clip);
    QFETCH(QRect, corners);
    QFETCH(QColor, brush);
    QImage drawn(fillWidth, fillHeight, format);
    for (int y = 0; y < drawn.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(drawn.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            row[x] = qRgb(x % 199, y % 211, 90);
    }
    const QImage before = drawn;
    QImage expected = drawn;
    {
        TCanvas canvas(&drawn);
        canvas.setClipRegion(clip);
        canvas.setBrushColor(brush);
        canvas.Rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
        QPainter painter(&expected);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setClipRegion(clip);
        const QRect area = QRect(QPoint(corners.left(), corners.top()),
            QPoint(corners.right() - 1, corners.bottom() - 1))
                               .normalized();
        painter.fillRect(area, brush);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    QVERIFY(expected != before);
    QCOMPARE(drawn, expected);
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
    QTest::newRow("narrower than the panel") << 40 << 300 << 65 << 8;
    QTest::newRow("no panel") << 640 << 480 << 0 << 8;
    QTest::newRow("1x1") << 1 << 1 << 65 << 8;
    QTest::newRow("3840x2160") << 3840 << 2160 << 65 << 7;
}

void CanvasTest::collapsedPressPaintsTheSamePixels()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, panel);
    QFETCH(int, maximumDepth);
    const WindowGeometry window { { width, height }, { width + 8, height + 39 }, panel };
    for (int depth = 0; depth <= maximumDepth; ++depth) {
        const QImage everyCall = paintPress(window, depth, Drawing::everyCall);
        const QImage collapsed = paintPress(window, depth, Drawing::collapsed);
        QVERIFY2(collapsed == everyCall, qPrintable(QString("depth %1").arg(depth)));
    }
}

void CanvasTest::neighbourStepsMatchThePaintersLines_data()
{
    QTest::addColumn<QRegion>("clip");
    QTest::addColumn<bool>("paints");
    const QRect surface(0, 0, 64, 48);
    QTest::newRow("the whole surface") << QRegion(surface) << true;
    QTest::newRow("a panel cut off") << QRegion(surface) - QRegion(0, 0, 9, 48) << true;
    QTest::newRow("reaching past the surface") << QRegion(-5, 3, 80, 30) << true;
    QTest::newRow("two rectangles") << (QRegion(0, 0, 20, 48) + QRegion(30, 10, 34, 20)) << true;
    QTest::newRow("nothing") << QRegion() << false;
}

// A random walk of steps to the eight neighbours, the pen's own pixel and the ring beyond them
// (too far for a direct write), with now and then a long line or a MoveTo, wandering over the
// clip's and the surface's edges: the canvas against the painter drawing each line on its own
// with the canvas's pen.
void CanvasTest::neighbourStepsMatchThePaintersLines()
{
    QFETCH(QRegion, clip);
    QFETCH(bool, paints);
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> step(-2, 2), place(-4, 68), choice(0, 29);
    QImage drawn = blank(64, 48);
    QImage expected = blank(64, 48);
    {
        TCanvas canvas(&drawn);
        canvas.setClipRegion(clip);
        QPainter painter(&expected);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setClipRegion(clip);
        QPoint pen(30, 20);
        canvas.MoveTo(pen.x(), pen.y());
        for (int i = 0; i < 1500; ++i) {
            const int what = choice(random);
            if (what == 0) {
                pen = QPoint(place(random), place(random));
                canvas.MoveTo(pen.x(), pen.y());
                continue;
            }
            const QPoint end = what == 1 ? QPoint(place(random), place(random))
                                         : pen + QPoint(step(random), step(random));
            canvas.LineTo(end.x(), end.y());
            painter.drawLine(pen, end);
            pen = end;
        }
    }
    QVERIFY(paints ? blackPixels(expected) > 200 : blackPixels(expected) == 0);
    QCOMPARE(drawn, expected);
}

Q_DECLARE_METATYPE(QLine)

void CanvasTest::stepsOverAnEdgeMatchThePaintersLine_data()
{
    QTest::addColumn<QRegion>("clip");
    QTest::addColumn<QLine>("step");
    const QRegion surface(0, 0, 64, 48), panelCut = surface - QRegion(0, 0, 9, 48);
    const QRegion band(0, 5, 64, 38); // rows 5 to 42
    // clang-format off
    QTest::newRow("out of the right edge") << surface << QLine(63, 20, 64, 20);
    QTest::newRow("out of the right edge, down") << surface << QLine(63, 20, 64, 21);
    QTest::newRow("out of the bottom right corner") << surface << QLine(63, 47, 64, 48);
    QTest::newRow("out of the bottom edge") << surface << QLine(20, 47, 20, 48);
    QTest::newRow("out of the left edge") << surface << QLine(0, 20, -1, 20);
    QTest::newRow("out of the left edge, up") << surface << QLine(0, 20, -1, 19);
    QTest::newRow("out of the top edge") << surface << QLine(20, 0, 20, -1);
    QTest::newRow("into the right edge") << surface << QLine(64, 30, 63, 30);
    QTest::newRow("out of the clip, left") << panelCut << QLine(9, 20, 8, 20);
    QTest::newRow("out of the clip, left and up") << panelCut << QLine(9, 20, 8, 19);
    QTest::newRow("into the clip") << panelCut << QLine(8, 20, 9, 21);
    QTest::newRow("out of the clip, up") << band << QLine(20, 5, 20, 4);
    QTest::newRow("out of the clip, down") << band << QLine(20, 42, 21, 43);
    // clang-format on
}

// One step across an edge of the surface or of the clip on a blank surface, where a pixel
// written beside the edge, or into the row after it, shows.
void CanvasTest::stepsOverAnEdgeMatchThePaintersLine()
{
    QFETCH(QRegion, clip);
    QFETCH(QLine, step);
    QImage drawn = blank(64, 48);
    QImage expected = blank(64, 48);
    {
        TCanvas canvas(&drawn);
        canvas.setClipRegion(clip);
        canvas.MoveTo(step.x1(), step.y1());
        canvas.LineTo(step.x2(), step.y2());
        QPainter painter(&expected);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setClipRegion(clip);
        painter.drawLine(step);
    }
    QCOMPARE(blackPixels(expected), 1);
    QCOMPARE(drawn, expected);
}

// The form replaces its surface when the window is resized, between one press and the next:
// the steps after that belong on the new one, not in the memory of the old.
void CanvasTest::stepsAfterFinishGoToTheNewSurface()
{
    QImage surface = blank(16, 16);
    TCanvas canvas(&surface);
    canvas.setClipRegion(QRegion(0, 0, 64, 48));
    canvas.MoveTo(2, 2);
    canvas.LineTo(3, 3);
    canvas.finish();
    QCOMPARE(blackPixels(surface), 2);
    surface = blank(64, 48);
    canvas.MoveTo(40, 30);
    canvas.LineTo(41, 30);
    canvas.finish();
    QCOMPARE(blackPixels(surface), 2);
    QCOMPARE(surface.pixel(41, 30), qRgb(0, 0, 0));
}

// A step leaves out its first end when the line before set it: not after a Rectangle, which
// may have painted over it.
void CanvasTest::stepAfterARectangleSetsThePensPixel()
{
    QImage image = blank(6, 4);
    {
        TCanvas canvas(&image);
        canvas.setClipRegion(image.rect());
        canvas.setBrushColor(Qt::red);
        canvas.MoveTo(2, 1);
        canvas.LineTo(3, 1);
        canvas.Rectangle(0, 0, 6, 4);
        canvas.LineTo(4, 2);
    }
    QCOMPARE(image.pixel(3, 1), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(2, 1), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(4, 2), qRgb(0, 0, 0));
}

namespace {

// The calls of a press with every line drawn by the painter itself, one at a time, and the
// rectangle by a canvas of the form's kind.
class PainterLines {
public:
    PainterLines(QImage* image, QRegion clip)
        : image_(image)
        , clip_(std::move(clip))
    {
    }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        TCanvas canvas(image_);
        canvas.setBrushColor(buttonFace());
        canvas.setClipRegion(clip_);
        canvas.Rectangle(x1, y1, x2, y2);
    }
    void MoveTo(std::int32_t x, std::int32_t y) { pen_ = QPoint(x, y); }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        if (!painter_) {
            painter_.emplace(image_);
            painter_->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter_->setClipRegion(clip_);
        }
        painter_->drawLine(pen_, QPoint(x, y));
        pen_ = QPoint(x, y);
    }

private:
    QImage* image_;
    QRegion clip_;
    QPoint pen_;
    std::optional<QPainter> painter_;
};

} // namespace

void CanvasTest::deepPressMatchesThePaintersLines_data()
{
    QTest::addColumn<WindowGeometry>("window");
    QTest::newRow("default") << WindowGeometry {};
    QTest::newRow("default at scale 2") << WindowGeometry { { 1454, 1160 }, { 1470, 1238 }, 130 };
    QTest::newRow("3840x2160") << WindowGeometry { { 3840, 2160 }, { 3848, 2199 }, 65 };
    QTest::newRow("1920x1080 at scale 2") << WindowGeometry { { 3840, 2160 }, { 3856, 2238 }, 130 };
}

// A depth-12 press, almost all of it steps to neighbouring pixels that the canvas writes
// directly, against the same calls drawn line by line by the painter.
void CanvasTest::deepPressMatchesThePaintersLines()
{
    QFETCH(WindowGeometry, window);
    const QImage pressed = paintPress(window, 12, Drawing::collapsed);
    QVERIFY(!pressed.isNull());

    QImage expected(window.client.width, window.client.height, QImage::Format_RGB32);
    expected.fill(buttonFace());
    {
        PainterLines lines(&expected,
            QRegion(expected.rect()) - QRegion(0, 0, window.panel, window.client.height));
        FixedWindow press(window, 12, lines);
        CollapsedDrawing drawing;
        ZeichnenButtonClickCollapsed(press, drawing);
    }
    QVERIFY(blackPixels(expected) > 5000);
    QCOMPARE(pressed, expected);
}

FROSTELLE_TEST_MAIN(CanvasTest)
#include "tst_canvas.moc"
