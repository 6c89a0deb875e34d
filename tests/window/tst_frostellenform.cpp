#include "ButtonFace.h"
#include "FailingAllocation.h"
#include "FrostellenUnit.h"
#include "PictureMenu.h"
#include "PressPainting.h"
#include "QTestTry.h"
#include "TApplication.h"
#include "TSpinEdit.h"
#include "WaylandFrames.h"
#include "WhileOpen.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QXmlStreamReader>

using namespace frostelle;
using frostelle::test::whileOpen;

namespace {

// The depth the stored layout opens with, as the form's .ui keeps it; -1 when it says none.
int storedDepth()
{
    // Walks the XML once and remembers the name of the widget and of the property opened last; the
    // number wanted is the one met while these are TiefenSpinEdit and Value.
    QFile ui(QStringLiteral(FROSTELLE_FORM_UI));
    if (!ui.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader xml(&ui);
    QString widget, property;
    while (!xml.atEnd()) {
        // End tags are skipped and do not reset the two names, so a name holds until the next
        // widget or property opens.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"widget")
            widget = xml.attributes().value(QStringLiteral("name")).toString();
        else if (xml.name() == u"property")
            property = xml.attributes().value(QStringLiteral("name")).toString();
        else if (xml.name() == u"number" && widget == u"TiefenSpinEdit" && property == u"Value")
            return xml.readElementText().toInt();
    }
    // Reached also when the XML is malformed, since the reader counts as at its end after an
    // error.
    return -1;
}

} // namespace

// The main window on the real application object: its stored layout, the keyboard, a press
// that draws, a picture that survives repaints and resizes, a press that fails.
class FrostellenFormTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutIsTheStoredOne();
    void focusStartsInTheDepthWithItsTextSelected();
    void tabMovesBetweenDepthAndButtonOnly();
    void pressDraws_data();
    void pressDraws();
    void pressWithoutFocusChangeStillDrawsInRange();
    void pictureSurvivesRepaint();
    void resizeKeepsWhatStaysVisible();
    void narrowWindowScrollsThePanel();
    void scrollBarTakingAllHeightLeavesNothingToDraw();
    void failedPressIsShownAndNotKept();
    void goingWithTheFocusInTheDepthFindsTheFormWhole();

private:
    TSpinEdit* depth() const { return form_->findChild<TSpinEdit*>("TiefenSpinEdit"); }
    QPushButton* button() const { return form_->findChild<QPushButton*>("ZeichnenButton"); }
    QFrame* panel() const { return form_->findChild<QFrame*>("Panel"); }
    QImage expected(int depth) const;
    QImage drawingArea(const QImage& picture) const;
    void press(const QString& text);

    // Made by init and deleted by cleanup, so pointers to its controls hold only within one test
    // or data row.
    TFrostellenForm* form_ = nullptr;
};

void FrostellenFormTest::init()
{
    form_ = new TFrostellenForm;
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->activateWindow();
    // Activation is granted by the window system later, so the focus is waited for; the tests that
    // type or tab start from it.
    QTRY_VERIFY(depth()->editor()->hasFocus());
}

void FrostellenFormTest::cleanup()
{
    // Needs the form alive, so it comes before the delete.
    test::settleFrames(form_);
    delete form_;
    form_ = nullptr;
}

QImage FrostellenFormTest::expected(int depthValue) const
{
    // Reads the geometry at the time of the call. After a resize, call it only once the form has
    // its new size, or the reference is laid out for the old one.
    return paintPress(form_->windowGeometry(), depthValue, Drawing::everyCall);
}

QImage FrostellenFormTest::drawingArea(const QImage& picture) const
{
    const int panelWidth = panel()->width();
    // The panel's controls cover the left part of a grabbed window but are not in the form's
    // picture, so comparisons start at the panel's right edge.
    return picture.copy(panelWidth, 0, picture.width() - panelWidth, picture.height());
}

void FrostellenFormTest::press(const QString& text)
{
    depth()->editor()->setText(text);
    // A mouse click also takes the focus out of the depth, and leaving it brings a number into
    // range before the press: -3 is shown as 0 afterwards. button()->click() would skip that step.
    QTest::mouseClick(button(), Qt::LeftButton);
}

void FrostellenFormTest::layoutIsTheStoredOne()
{
    QCOMPARE(form_->windowTitle(), QString("Koch'sche Frostelle"));
    QCOMPARE(form_->Width(), 735);
    QCOMPARE(form_->Height(), 619);
    QCOMPARE(form_->font().pointSize(), 8);
    QCOMPARE(form_->Color(), buttonFace());

    // The height is compared with the client height, not with a fixed number, because the panel
    // fills the form from top to bottom.
    QCOMPARE(panel()->geometry(), QRect(0, 0, 65, form_->ClientHeight()));
    const auto* label = form_->findChild<QLabel*>("Label1");
    QCOMPARE(label->text(), QString("Tiefe:"));
    QCOMPARE(label->pos(), QPoint(16, 56));
    QCOMPARE(label->buddy(), depth());
    QVERIFY(label->width() >= label->sizeHint().width());

    QCOMPARE(depth()->geometry(), QRect(8, 80, 49, 22));
    QCOMPARE(depth()->MinValue(), 0);
    QCOMPARE(depth()->MaxValue(), 12);
    // Checked by itself because storedDepth() answers -1 when the value cannot be read, which
    // would otherwise show up as a puzzling difference in the text below.
    QVERIFY(storedDepth() >= 0);
    QCOMPARE(depth()->text(), QString::number(storedDepth()));
    QCOMPARE(depth()->editor()->accessibleName(), QString("Tiefe"));

    QCOMPARE(button()->geometry(), QRect(8, 144, 51, 25));
    QCOMPARE(button()->text(), QString("Zeichnen"));
    QCOMPARE(button()->accessibleName(), QString("Zeichnen"));
    QVERIFY(!button()->isDefault());
    QVERIFY(!button()->autoDefault());
}

void FrostellenFormTest::focusStartsInTheDepthWithItsTextSelected()
{
    QCOMPARE(depth()->editor()->selectedText(), QString::number(storedDepth()));
    // Typed as a key and not set as text: it replaces the stored depth only if that is selected,
    // and would otherwise be added to it.
    QTest::keyClicks(depth()->editor(), "5");
    QCOMPARE(depth()->text(), QString("5"));
}

void FrostellenFormTest::tabMovesBetweenDepthAndButtonOnly()
{
    QTest::keyClick(depth()->editor(), Qt::Key_Tab);
    QTRY_VERIFY(button()->hasFocus());
    // With only two stops, a second Tab comes back round to the depth, and Backtab from there goes
    // round the other way to the button.
    QTest::keyClick(button(), Qt::Key_Tab);
    QTRY_VERIFY(depth()->editor()->hasFocus());
    QTest::keyClick(depth()->editor(), Qt::Key_Backtab);
    QTRY_VERIFY(button()->hasFocus());
}

void FrostellenFormTest::pressDraws_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // the control's text after the press
    // Kept apart from the text shown, as the two can differ: a word stays in the control as typed
    // but draws depth 0.
    QTest::addColumn<int>("drawn");

    QTest::newRow("0") << "0"
                       << "0" << 0;
    QTest::newRow("4") << "4"
                       << "4" << 4;
    QTest::newRow("-3 becomes 0") << "-3"
                                  << "0" << 0;
    // Only a number out of range is rewritten on leaving; a word or an empty text is left alone.
    QTest::newRow("a word draws 0") << "Wort"
                                    << "Wort" << 0;
    QTest::newRow("empty draws 0") << ""
                                   << "" << 0;
    QTest::newRow("hex") << "$5"
                         << "$5" << 5;
}

void FrostellenFormTest::pressDraws()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, drawn);

    press(text);
    QCOMPARE(depth()->text(), shown);
    // The panel is left out here, and the grabbed window is then compared with the picture over
    // the same area.
    QCOMPARE(drawingArea(form_->picture()), drawingArea(expected(drawn)));
    // What the window shows is the picture.
    const QImage grabbed = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawingArea(grabbed), drawingArea(form_->picture()));
}

void FrostellenFormTest::pressWithoutFocusChangeStillDrawsInRange()
{
    // A screen reader's press action clicks without taking the focus from the depth.
    depth()->editor()->setText("-7");
    // With the focus still in the depth, nothing has brought -7 into range yet, so the press
    // itself has to draw it as 0.
    button()->click();
    // Guards the case itself: had the focus moved, this would test the same path as an ordinary
    // click.
    QVERIFY(depth()->editor()->hasFocus());
    QCOMPARE(drawingArea(form_->picture()), drawingArea(expected(0)));
}

void FrostellenFormTest::pictureSurvivesRepaint()
{
    press("3");
    // A copy taken before the window is hidden, so that later changes to the form's picture cannot
    // alter what it is compared with.
    const QImage drawn = form_->picture();
    test::settleFrames(form_);
    form_->hide();
    form_->showMinimized();
    form_->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    form_->repaint();
    // Checks the kept picture first and the repainted window after it, so a failure tells which of
    // the two was lost.
    QCOMPARE(form_->picture(), drawn);
    // The conversion gives both images one format, as QImage compares formats as well as pixels.
    const QImage grabbed = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawingArea(grabbed), drawingArea(drawn));
}

void FrostellenFormTest::resizeKeepsWhatStaysVisible()
{
    press("2");
    const QImage drawn = form_->picture();
    form_->resize(400, 300);
    // The resize may take effect later, so the new client width is awaited before the picture is
    // read.
    QTRY_COMPARE(form_->ClientWidth(), 400);
    QCOMPARE(panel()->height(), 300);
    // Shrinking cuts the picture at the right and bottom; the top left corner stays where it was.
    QCOMPARE(form_->picture(), drawn.copy(0, 0, 400, 300));

    form_->resize(800, 700);
    QTRY_COMPARE(form_->ClientWidth(), 800);
    QImage grown(800, 700, QImage::Format_RGB32);
    // Growing again adds area in the form's colour. Only the 400 by 300 pixels that stayed visible
    // are copied in below: what the smaller window cut off does not come back.
    grown.fill(form_->Color());
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            grown.setPixel(x, y, drawn.pixel(x, y));
    QCOMPARE(form_->picture(), grown);

    // The next press lays the figure out for the new size.
    press("2");
    // The reference is now laid out for 800 by 700, so a press that merely redrew the old figure
    // would fail.
    QCOMPARE(drawingArea(form_->picture()), drawingArea(expected(2)));
}

void FrostellenFormTest::narrowWindowScrollsThePanel()
{
    // Narrower than the panel's 65 pixels, which is what brings up the horizontal scroll bar.
    form_->resize(40, 300);
    QTRY_COMPARE(form_->width(), 40);
    QScrollBar* bar = form_->horizontalScrollBar();
    QVERIFY(bar->isVisible());
    // The bar takes its height from the client area, and the panel shrinks with it.
    QCOMPARE(form_->ClientHeight(), 300 - bar->height());
    QCOMPARE(panel()->height(), form_->ClientHeight());
    // 25 pixels of the panel are out of sight, so scrolling fully to the right puts its left edge
    // at -25.
    QCOMPARE(bar->maximum(), 65 - 40);

    bar->setValue(bar->maximum());
    QCOMPARE(panel()->x(), -(65 - 40));
    // The figure starts left of the panel's edge and is hidden under it: the whole client area,
    // panel and all, is as a press in such a window leaves it.
    press("1");
    // drawingArea() is of no use here: the picture is 40 wide and the panel 65, which would leave
    // a width of -25.
    QCOMPARE(form_->picture(), expected(1));

    form_->resize(500, 300);
    // Once there is room for the panel the bar goes, and the scrolled offset of -25 has to go with
    // it.
    QTRY_VERIFY(!bar->isVisible());
    QCOMPARE(panel()->x(), 0);
    QCOMPARE(form_->ClientHeight(), 300);
}

void FrostellenFormTest::scrollBarTakingAllHeightLeavesNothingToDraw()
{
    form_->resize(40, 5);
    QTRY_COMPARE(form_->width(), 40);
    // The bar needs more than the 5 pixels there are, and the client height stops at 0 instead of
    // going negative.
    QCOMPARE(form_->ClientHeight(), 0);
    press("12"); // every line at the start point, outside the empty surface
    // An image without height is a null image, so the press has to get by without a surface.
    QVERIFY(form_->picture().isNull());
    form_->resize(300, 200);
    QTRY_COMPARE(form_->ClientHeight(), 200);
    press("3");
    // Shows that the press on no surface left nothing behind that spoils a later one.
    QCOMPARE(drawingArea(form_->picture()), drawingArea(expected(3)));
}

void FrostellenFormTest::failedPressIsShownAndNotKept()
{
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QString caption, message;
    // Runs while the box is open. It copies both texts, as the box may be gone afterwards, and
    // then accepts the box so that the click can return.
    const auto read = [&](QMessageBox* box) {
        caption = box->windowTitle();
        message = box->text();
        box->accept();
    };

    // A press that fails is shown as an escaped exception is, and the menu no longer offers the
    // picture that the failed press let go of.
    press("2");
    const QAction* save = form_->pictureMenu()->saveAction();
    const QAction* copy = form_->pictureMenu()->copyAction();
    // Both actions have to be enabled first, or finding them disabled after the failure would
    // prove nothing.
    QVERIFY(save->isEnabled());
    QVERIFY(copy->isEnabled());
    // Only the text is set here; the click follows inside the scope in which allocations fail, so
    // press() is not used.
    depth()->editor()->setText("12");
    bool shown = false;
    {
        // Less than the path of a depth-12 press, more than anything else on this thread asks
        // for at once.
        const test::AllocationsFail armed(
            test::FailingOn::thisThread, 256 * 1024, test::Failures::onlyTheFirst);
        // The click and the closing of the box both happen inside this scope; the checks come
        // after it, when allocations are no longer made to fail.
        shown = whileOpen<QMessageBox>([&] { QTest::mouseClick(button(), Qt::LeftButton); }, read);
    }
    QVERIFY(shown);
    QCOMPARE(caption, app->Title());
    QCOMPARE(message, QString("Zu wenig Arbeitsspeicher"));
    // The depth-2 press that succeeded before is gone too, so the menu has nothing left to save or
    // copy.
    QVERIFY(form_->lastPress().isEmpty());
    QVERIFY(!save->isEnabled());
    QVERIFY(!copy->isEnabled());

    // The next press draws and is kept again.
    press("3");
    // A full picture after the failure shows that the form can still draw, and the two actions
    // come back with it.
    QCOMPARE(drawingArea(form_->picture()), drawingArea(expected(3)));
    QVERIFY(save->isEnabled());
    QVERIFY(copy->isEnabled());
}

void FrostellenFormTest::goingWithTheFocusInTheDepthFindsTheFormWhole()
{
    // As the window goes, the focus leaves the depth field, which pulls a depth out of range back
    // into it: whoever hears of the new text may read the form, and must find it whole.
    QLineEdit* field = depth()->editor();
    field->setText("25");
    QVERIFY(field->hasFocus());
    QList<std::pair<int, int>> heard; // the depth and the panel's width
    TFrostellenForm* form = std::exchange(form_, nullptr);
    connect(field, &QLineEdit::textChanged, form,
        [&heard, form] { heard.append({ form->depth(), form->windowGeometry().panel }); });
    const int panelWidth = form->windowGeometry().panel;
    test::settleFrames(form);
    delete form;
    QCOMPARE(heard, (QList<std::pair<int, int>> { { 12, panelWidth } }));
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    // Has to precede the first form, which init makes once qExec is running.
    application.Initialize();
    FrostellenFormTest test;
    return test::endTest(QTest::qExec(&test, argc, argv));
}

#include "tst_frostellenform.moc"
