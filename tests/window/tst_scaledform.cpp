#include "FrostellenUnit.h"
#include "PressPainting.h"
#include "QTestTry.h"
#include "TApplication.h"
#include "TSpinEdit.h"

#include <QFrame>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>

using namespace frostelle;

// The main window at the scale factor the test runs with (QT_SCALE_FACTOR: 1, 1.5 or 2) on a
// 1600x1200 screen: it stays on the screen, and a press draws the exact figure for the client
// area in device pixels, copied one to one onto the window.
class ScaledFormTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outerFrameIsStoredOneInsideTheScreen();
    void pressIsExactDrawingInDevicePixels_data();
    void pressIsExactDrawingInDevicePixels();
    void drawingMeetsThePanelWhereQtPaintsIt();

private:
    QPushButton* button() const { return form_->findChild<QPushButton*>("ZeichnenButton"); }
    QImage shown() const;
    void press(const QString& text);

    TFrostellenForm* form_ = nullptr;
};

void ScaledFormTest::init()
{
    form_ = new TFrostellenForm;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
}

void ScaledFormTest::cleanup()
{
    delete form_;
    form_ = nullptr;
}

// What the window paints, in device pixels. (The offscreen platform's own grab of a window is
// cut to its size in the form's coordinates, a quarter of it at scale 2.)
QImage ScaledFormTest::shown() const
{
    QImage image = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

void ScaledFormTest::press(const QString& text)
{
    form_->findChild<TSpinEdit*>("TiefenSpinEdit")->editor()->setText(text);
    QTest::mouseClick(button(), Qt::LeftButton);
}

void ScaledFormTest::outerFrameIsStoredOneInsideTheScreen()
{
    const qreal scale = form_->devicePixelRatioF();
    const QRect area = form_->screen()->availableGeometry();
    QTRY_VERIFY(area.contains(form_->frameGeometry()));
    // 1600x1200 device pixels hold the stored 735x619 at (205, 113) up to a scale of 1.5; at 2
    // the window moves in and shrinks to the screen's 600 rows.
    const QRect stored(205, 113, 735, 619);
    const QRect expected = scale < 2 ? stored : QRect(65, 0, 735, 600);
    const QRect frame = form_->frameGeometry();
    // Whole pixels of the form's coordinates cannot always make up a frame of device pixels: at
    // 1.5 Qt's own frame rectangle may be a pixel off, and the outer size a pixel short.
    const int slack = qFuzzyCompare(scale, qRound(scale)) ? 0 : 1;
    const auto near
        = [slack](int actual, int wanted) { return std::abs(actual - wanted) <= slack; };
    QVERIFY2(near(frame.left(), expected.left()) && near(frame.top(), expected.top()),
        qPrintable(QString("at %1, %2").arg(frame.left()).arg(frame.top())));
    QVERIFY2(frame.width() <= expected.width() && near(frame.width(), expected.width()),
        qPrintable(QString::number(frame.width())));
    QVERIFY2(frame.height() <= expected.height() && near(frame.height(), expected.height()),
        qPrintable(QString::number(frame.height())));
}

void ScaledFormTest::pressIsExactDrawingInDevicePixels_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("0") << 0;
    QTest::newRow("3") << 3;
    QTest::newRow("6") << 6;
}

void ScaledFormTest::pressIsExactDrawingInDevicePixels()
{
    QFETCH(int, depth);
    press(QString::number(depth));
    const qreal scale = form_->devicePixelRatioF();

    // The drawing reads the window's sizes in device pixels: the client area is what the
    // platform shows, the panel the stored 65 pixels scaled.
    const WindowGeometry read = form_->windowGeometry();
    QCOMPARE(QSize(read.client.width, read.client.height), shown().size());
    QCOMPARE(read.panel, qRound(65 * scale));
    QVERIFY(read.outer.width > read.client.width && read.outer.height > read.client.height);

    // The figure is the exact drawing for those sizes, copied without scaling: one device pixel
    // wide lines, no blocks, no blur.
    const QImage expected = paintPress(read, depth, Drawing::everyCall);
    const QRect area(read.panel, 0, read.client.width - read.panel, read.client.height);
    QTRY_COMPARE(shown().copy(area), expected.copy(area));
    // The form's picture is that drawing, kept off the panel in device pixels as well.
    QCOMPARE(form_->picture(), expected);
}

void ScaledFormTest::drawingMeetsThePanelWhereQtPaintsIt()
{
    // The panel fills its background in the form's colour, and its frame need not reach its last
    // device pixel: at 1.5 Qt 6.8 draws the frame 97 pixels wide for the panel's 97.5 (6.4 drew
    // it 98), so that column shows the panel's background. Given a colour of its own, the
    // panel's painting can be told from a strip of the form.
    auto* panelFrame = form_->findChild<QFrame*>("Panel");
    QVERIFY(panelFrame);
    QPalette colours = panelFrame->palette();
    const QColor panelColour(Qt::darkCyan);
    QVERIFY(panelColour != form_->Color());
    colours.setColor(QPalette::Window, panelColour);
    panelFrame->setPalette(colours);

    press("0");
    const int panel = form_->windowGeometry().panel;
    // The clearing rectangle's black top line starts at the first column right of the panel
    // (waited for: the press is on the screen then); the panel's own painting covers the columns
    // left of it, with no strip of the form between.
    QTRY_COMPARE(QColor(shown().pixel(panel, 0)), QColor(Qt::black));
    const QImage window = shown();
    const int middle = window.height() / 2;
    QVERIFY(QColor(window.pixel(panel - 1, 0)) != QColor(Qt::black));
    QCOMPARE(QColor(window.pixel(panel, middle)), form_->Color());
    QVERIFY(QColor(window.pixel(panel - 1, middle)) != form_->Color());
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    ScaledFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaledform.moc"
