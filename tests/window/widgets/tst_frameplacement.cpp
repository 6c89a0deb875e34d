#include "FramePlacement.h"

#include <QTest>

using namespace frostelle;

// Where the client goes inside a window manager's frame of whole screen pixels, when Qt places and
// sizes it in whole pixels of the form's coordinates: the frame's corner at the stored place where
// it can be, and the whole frame on the screen always.
class FramePlacementTest : public QObject {
    Q_OBJECT

private slots:
    void clientKeepsTheFrameOnTheScreen_data();
    void clientKeepsTheFrameOnTheScreen();
};

void FramePlacementTest::clientKeepsTheFrameOnTheScreen_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("outerEdge");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("frameBefore");
    QTest::addColumn<int>("frameAfter");
    QTest::addColumn<int>("screenEnd");
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("length");

    // Openbox's sides at scale 2 with the frame's corner at 65, on 1600 pixels: the nearest place
    // 66 starts the frame at 131 and ends it at 1601; 65 puts it at 129 to 1599.
    QTest::newRow("ratio 2, a side of 1, at the far edge")
        << 2.0 << 65 << 734 << 1 << 1 << 1600 << 65 << 734;
    // An even frame fits where the nearest place puts it.
    QTest::newRow("ratio 2, a title bar of 20") << 2.0 << 0 << 589 << 20 << 1 << 1200 << 10 << 589;
    // An odd title bar from the screen's first row: the place before the nearest would start the
    // frame above the screen and the one after end it below; a client one pixel shorter fits.
    QTest::newRow("ratio 2, a title bar of 21 from the top")
        << 2.0 << 0 << 589 << 21 << 1 << 1200 << 11 << 588;
    // A screen of 1280 filled by the fitted frame: only a shorter client keeps both sides on it.
    QTest::newRow("ratio 2, the screen's width filled")
        << 2.0 << 0 << 639 << 1 << 1 << 1280 << 1 << 638;
    // At a ratio of 1 every place is whole: the nearest.
    QTest::newRow("ratio 1") << 1.0 << 205 << 727 << 4 << 4 << 1600 << 209 << 727;
    // No screen to keep to: the nearest place, the whole length.
    QTest::newRow("no screen") << 2.0 << 65 << 734 << 1 << 1 << 0 << 66 << 734;
}

void FramePlacementTest::clientKeepsTheFrameOnTheScreen()
{
    QFETCH(qreal, ratio);
    QFETCH(int, outerEdge);
    QFETCH(int, longest);
    QFETCH(int, frameBefore);
    QFETCH(int, frameAfter);
    QFETCH(int, screenEnd);
    QFETCH(int, edge);
    QFETCH(int, length);

    const ClientSpan span
        = clientSpan(outerEdge, longest, frameBefore, frameAfter, 0, screenEnd, ratio);
    QCOMPARE(span.edge, edge);
    QCOMPARE(span.length, length);
    if (screenEnd > 0) {
        // The frame, in screen pixels, from its first pixel to past its last.
        const int start = qRound(span.edge * ratio) - frameBefore;
        const int end = qRound(span.edge * ratio) + qRound(span.length * ratio) + frameAfter;
        QVERIFY2(start >= 0 && end <= screenEnd,
            qPrintable(QString("the frame from %1 to %2 leaves 0 to %3")
                    .arg(start)
                    .arg(end)
                    .arg(screenEnd)));
    }
}

QTEST_APPLESS_MAIN(FramePlacementTest)
#include "tst_frameplacement.moc"
