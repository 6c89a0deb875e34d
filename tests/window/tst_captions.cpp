#include "FrostellenUnit.h"
#include "TApplication.h"
#include "WaylandFrames.h"

#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

using namespace frostelle;

// Every caption fits the size the stored layout gives its control, in the font the form uses,
// at the scale factor the test runs at (QT_SCALE_FACTOR).
class CaptionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void buttonCaptionClearsItsFrame();
    void labelCaptionFitsItsStoredSize();

private:
    TFrostellenForm* form_ = nullptr;
};

void CaptionsTest::initTestCase()
{
    form_ = new TFrostellenForm;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    qInfo() << "scale" << form_->devicePixelRatio() << "font" << QFontInfo(form_->font()).family();
}

void CaptionsTest::cleanupTestCase()
{
    test::settleFrames(form_);
    delete form_;
}

void CaptionsTest::buttonCaptionClearsItsFrame()
{
    auto* button = form_->findChild<QPushButton*>("ZeichnenButton");
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style draws the caption centred in the contents rectangle, inside the frame; its ink
    // must keep a pixel clear of the frame on either side.
    const QRect contents
        = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QRectF ink = QFontMetricsF(button->font()).tightBoundingRect(button->text());
    qInfo() << "caption" << ink.width() << "contents" << contents.width();
    QVERIFY2(ink.width() + 2 <= contents.width(),
        qPrintable(QString("\"%1\" is %2 wide in a %3 wide button")
                .arg(button->text())
                .arg(ink.width())
                .arg(contents.width())));
    QVERIFY(QFontMetricsF(button->font()).height() + 2 <= contents.height());
}

void CaptionsTest::labelCaptionFitsItsStoredSize()
{
    auto* label = form_->findChild<QLabel*>("Label1");
    const QFontMetricsF metrics(label->font());
    const QSizeF text(metrics.horizontalAdvance(label->text()), metrics.height());
    qInfo() << "label" << text;
    // The stored 27x13, rounded to the nearest pixel as the label sizes itself.
    QVERIFY2(qRound(text.width()) <= 27 && qRound(text.height()) <= 13,
        qPrintable(
            QString("\"%1\" needs %2x%3").arg(label->text()).arg(text.width()).arg(text.height())));
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    CaptionsTest test;
    return test::endTest(QTest::qExec(&test, argc, argv));
}

#include "tst_captions.moc"
