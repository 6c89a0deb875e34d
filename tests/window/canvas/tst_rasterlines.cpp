#include "EndTest.h"
#include "Raster.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using namespace frostelle;

// The raster's lines and rectangles against QPainter's as the window drew them before the raster
// (Qt's raster engine: one pixel, solid, square caps, no antialiasing), pixel for pixel: lines in
// all eight octants of every length up to 400, lines over the clip's edges, lines from near and
// far outside the surface, and Rectangle's corner cases.
class RasterLinesTest : public QObject {
    Q_OBJECT

private slots:
    void linesInEveryOctant_data();
    void linesInEveryOctant();
    void linesOverTheClipsEdges_data();
    void linesOverTheClipsEdges();
    void linesFromOutsideTheSurface_data();
    void linesFromOutsideTheSurface();
    void rectanglesMatchThePainter_data();
    void rectanglesMatchThePainter();
};

namespace {

constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
constexpr auto highest = std::numeric_limits<std::int32_t>::max();

QPen windowPen() { return QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

std::vector<PixelRect> rectanglesOf(const QRegion& region)
{
    std::vector<PixelRect> rects;
    for (const QRect& rect : region)
        rects.push_back({ rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1 });
    return rects;
}

PixelView viewOf(QImage& image)
{
    return { reinterpret_cast<Pixel*>(image.bits()), image.width(), image.height(),
        image.bytesPerLine() / qsizetype { sizeof(Pixel) } };
}

// A white surface painted twice under the same clip, by the raster and by the painter, one line
// at a time: each line is compared where it can have pixels and then wiped from both.
class LinePair {
public:
    LinePair(QSize size, const QRegion& clip)
        : rastered_(size, QImage::Format_RGB32)
        , painted_(size, QImage::Format_RGB32)
    {
        rastered_.fill(Qt::white);
        painted_.fill(Qt::white);
        raster_.setSurface(viewOf(rastered_));
        raster_.setClip(rectanglesOf(clip));
        painter_.begin(&painted_);
        painter_.setPen(windowPen());
        painter_.setClipRegion(clip);
    }

    // True when both drew the same pixels; blackPixels counts the painter's.
    bool same(const QLine& line)
    {
        raster_.line(line.x1(), line.y1(), line.x2(), line.y2());
        painter_.drawLine(line);
        const QRect box
            = QRect(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1) & painted_.rect();
        bool same = true;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            auto* const rastered = reinterpret_cast<QRgb*>(rastered_.scanLine(y));
            auto* const painted = reinterpret_cast<QRgb*>(painted_.scanLine(y));
            same = same
                && std::memcmp(rastered + box.left(), painted + box.left(),
                       std::size_t(box.width()) * sizeof(QRgb))
                    == 0;
            blackPixels
                += int(std::count(painted + box.left(), painted + box.right() + 1, qRgb(0, 0, 0)));
            std::fill(rastered + box.left(), rastered + box.right() + 1, qRgb(255, 255, 255));
            std::fill(painted + box.left(), painted + box.right() + 1, qRgb(255, 255, 255));
        }
        return same;
    }

    int blackPixels = 0;

private:
    QImage rastered_;
    QImage painted_;
    Raster raster_;
    QPainter painter_;
};

// Every line compared; the first that differs, named.
void compareAll(LinePair& pair, const std::vector<QLine>& lines, int leastPixels)
{
    for (const QLine& line : lines)
        QVERIFY2(pair.same(line),
            qPrintable(QString("(%1, %2) to (%3, %4)")
                    .arg(line.x1())
                    .arg(line.y1())
                    .arg(line.x2())
                    .arg(line.y2())));
    // The lines did cross what may be painted.
    QVERIFY2(pair.blackPixels >= leastPixels, qPrintable(QString::number(pair.blackPixels)));
}

} // namespace

Q_DECLARE_METATYPE(QRegion)

void RasterLinesTest::linesInEveryOctant_data()
{
    QTest::addColumn<int>("octant");
    for (int octant = 0; octant < 8; ++octant)
        QTest::newRow(qPrintable(QString("octant %1").arg(octant))) << octant;
}

// From the middle of an 820x820 surface, for each length along the major axis up to 400 the
// minor offsets 0 to the length: all of them up to a length of 32, then the steep and flat ends,
// the simple fractions and a few spread by a prime, so that every slope's rounding has its turn.
void RasterLinesTest::linesInEveryOctant()
{
    QFETCH(int, octant);
    const int majorSign = octant & 1 ? -1 : 1, minorSign = octant & 2 ? -1 : 1;
    const bool yMajor = octant & 4;
    const QPoint middle(410, 410);
    std::vector<QLine> lines;
    for (int length = 0; length <= 400; ++length) {
        std::vector<int> minors;
        if (length <= 32) {
            for (int minor = 0; minor <= length; ++minor)
                minors.push_back(minor);
        } else {
            minors = { 0, 1, 2, length / 8, length / 4, length / 3, length / 2, 2 * length / 3,
                3 * length / 4, length - 2, length - 1, length };
            for (int k = 1; k <= 6; ++k)
                minors.push_back(int(std::int64_t { length } * k * 7919 % (length + 1)));
        }
        for (const int minor : minors) {
            const int major = majorSign * length, across = minorSign * minor;
            const QPoint offset = yMajor ? QPoint(across, major) : QPoint(major, across);
            lines.emplace_back(middle, middle + offset);
            // And the other way, from the far end.
            lines.emplace_back(middle + offset, middle);
        }
    }
    LinePair pair(QSize(820, 820), QRegion(0, 0, 820, 820));
    compareAll(pair, lines, 100000);
}

void RasterLinesTest::linesOverTheClipsEdges_data()
{
    QTest::addColumn<QRegion>("clip");
    const QRegion surface(0, 0, 400, 300);
    QTest::newRow("a rectangle inside") << QRegion(37, 21, 311, 240);
    QTest::newRow("the form's: less a panel") << surface - QRegion(0, 0, 65, 300);
    QTest::newRow("a region with a hole") << surface - QRegion(120, 90, 150, 110);
    QTest::newRow("reaching past the surface") << QRegion(-20, 40, 500, 200);
}

// From points on both sides of every edge of the clip's rectangles, lines of several lengths in
// sixteen directions.
void RasterLinesTest::linesOverTheClipsEdges()
{
    QFETCH(QRegion, clip);
    const QPoint directions[] = { { 1, 0 }, { 3, 1 }, { 1, 1 }, { 1, 3 }, { 0, 1 }, { -1, 3 },
        { -1, 1 }, { -3, 1 }, { -1, 0 }, { -3, -1 }, { -1, -1 }, { -1, -3 }, { 0, -1 }, { 1, -3 },
        { 1, -1 }, { 3, -1 } };
    const int lengths[] = { 1, 2, 3, 7, 20, 61 };
    std::vector<QPoint> starts;
    for (const QRect& rect : clip) {
        for (int x = rect.left(); x <= rect.right() + 1; x += 9)
            for (int d = -2; d <= 2; ++d) {
                starts.emplace_back(x, rect.top() + d);
                starts.emplace_back(x, rect.bottom() + d);
            }
        for (int y = rect.top(); y <= rect.bottom() + 1; y += 9)
            for (int d = -2; d <= 2; ++d) {
                starts.emplace_back(rect.left() + d, y);
                starts.emplace_back(rect.right() + d, y);
            }
    }
    std::vector<QLine> lines;
    for (const QPoint& start : starts)
        for (const QPoint& direction : directions)
            for (const int length : lengths) {
                // The steep and flat directions' second coordinate is a third of the first.
                const QPoint offset(
                    direction.x() * length + (direction.x() == 3 ? 1 : 0), direction.y() * length);
                lines.emplace_back(start, start + offset);
            }
    LinePair pair(QSize(400, 300), clip);
    compareAll(pair, lines, 10000);
}

void RasterLinesTest::linesFromOutsideTheSurface_data()
{
    QTest::addColumn<int>("reach"); // how far beyond the surface an end may lie
    QTest::addColumn<bool>("through"); // one end on the surface
    QTest::addColumn<int>("leastPixels");
    QTest::newRow("just past the edges") << 4 << false << 20000;
    QTest::newRow("hundreds of pixels away") << 400 << false << 2000;
    QTest::newRow("through, from hundreds away") << 400 << true << 30000;
    QTest::newRow("through, from thousands away") << 100000 << true << 30000;
    QTest::newRow("through, from the 32-bit range") << highest << true << 30000;
    QTest::newRow("across the 32-bit range") << highest << false << 0;
}

// Seeded random lines on a 61x47 surface whose ends lie up to reach beyond it: there Qt's engine
// first cuts a line to the surface in floating point, and the pixels follow that cut.
void RasterLinesTest::linesFromOutsideTheSurface()
{
    QFETCH(int, reach);
    QFETCH(bool, through);
    QFETCH(int, leastPixels);
    constexpr int width = 61, height = 47;
    std::mt19937 random(20270103u + std::uint32_t(reach) + through);
    const auto coordinate = [&random, reach](int size) {
        std::uniform_int_distribution<std::int64_t> inRange(
            -std::int64_t { reach }, std::int64_t { size } - 1 + reach);
        return static_cast<int>(std::clamp<std::int64_t>(inRange(random), lowest, highest));
    };
    std::uniform_int_distribution<int> x(0, width - 1), y(0, height - 1);
    std::vector<QLine> lines;
    for (int i = 0; i < 6000; ++i) {
        QLine line(coordinate(width), coordinate(height), coordinate(width), coordinate(height));
        if (through)
            line.setP2(QPoint(x(random), y(random)));
        if (i % 2)
            line = QLine(line.p2(), line.p1());
        lines.push_back(line);
    }
    LinePair pair(QSize(width, height), QRegion(0, 0, width, height));
    compareAll(pair, lines, leastPixels);
}

void RasterLinesTest::rectanglesMatchThePainter_data()
{
    QTest::addColumn<QRect>("corners"); // x1, y1, x2, y2 as left, top, right, bottom
    QTest::addColumn<QRegion>("clip");
    const auto corners = [](int x1, int y1, int x2, int y2) {
        QRect rect;
        rect.setCoords(x1, y1, x2, y2);
        return rect;
    };
    const QRegion surface(0, 0, 40, 30), panelCut = surface - QRegion(0, 0, 9, 30);
    // clang-format off
    QTest::newRow("inside") << corners(3, 4, 20, 17) << surface;
    QTest::newRow("one pixel") << corners(3, 4, 4, 5) << surface;
    QTest::newRow("no width") << corners(3, 4, 3, 17) << surface;
    QTest::newRow("no height") << corners(3, 4, 20, 4) << surface;
    QTest::newRow("nothing") << corners(3, 4, 3, 4) << surface;
    QTest::newRow("right left of left") << corners(20, 4, 3, 17) << surface;
    QTest::newRow("both the other way") << corners(20, 17, 3, 4) << surface;
    QTest::newRow("beside the panel") << corners(-5, -5, 45, 35) << panelCut;
    QTest::newRow("edges one past") << corners(-1, -1, 41, 31) << surface;
    QTest::newRow("edges on the last pixels") << corners(0, 0, 40, 30) << surface;
    QTest::newRow("the 32-bit range") << corners(lowest, lowest, highest, highest) << panelCut;
    QTest::newRow("at INT32_MIN the other way") << corners(20, 17, lowest, lowest) << surface;
    QTest::newRow("a hole in the clip") << corners(2, 2, 38, 28) << surface - QRegion(10, 10, 5, 5);
    // clang-format on
}

// The raster's Rectangle against the painter's fill and outline as the canvas painted them
// before the raster: the last column and row inside, corners turned round as QRect turns them,
// cut to the surface with a pixel to spare.
void RasterLinesTest::rectanglesMatchThePainter()
{
    QFETCH(QRect, corners);
    QFETCH(QRegion, clip);
    QImage rastered(40, 30, QImage::Format_RGB32);
    rastered.fill(Qt::white);
    QImage painted = rastered;
    Raster raster(viewOf(rastered));
    raster.setClip(rectanglesOf(clip));
    raster.setBrushColor(qRgb(255, 0, 0));
    raster.rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
    {
        QPainter painter(&painted);
        painter.setPen(windowPen());
        painter.setClipRegion(clip);
        const QRect inside = QRect(QPoint(corners.left(), corners.top()),
            QPoint(std::max(corners.right(), lowest + 1) - 1,
                std::max(corners.bottom(), lowest + 1) - 1))
                                 .normalized();
        const auto cut = [](int coordinate, int size) { return std::clamp(coordinate, -1, size); };
        const QRect area(QPoint(cut(inside.left(), 40), cut(inside.top(), 30)),
            QPoint(cut(inside.right(), 40), cut(inside.bottom(), 30)));
        painter.fillRect(area, Qt::red);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    QCOMPARE(rastered, painted);
}

FROSTELLE_TEST_MAIN(RasterLinesTest)
#include "tst_rasterlines.moc"
