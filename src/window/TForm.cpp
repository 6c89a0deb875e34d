/*
 * Shows an off-screen picture in a widget and keeps children, scroll bar and picture in step with
 * its size. Drawing on the canvas schedules an update, and paintEvent then copies the exposed part
 * of the finished picture. Resizing and scrolling both end in arrangeChildren, which moves the
 * children before it resizes the picture and its clip. Each pass relies on scrolledBy_ being the
 * offset the last one applied.
 */
#include "TForm.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace frostelle {

TForm::TForm(QWidget* parent)
    : QWidget(parent)
    , surface_(buttonFace())
    , scrollBar_(new QScrollBar(Qt::Horizontal, this))
{
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, &TForm::arrangeChildren);
    surface_.canvas().setOnChange([this] { update(); });
    setColor(buttonFace());
}

TForm::~TForm() = default;

QColor TForm::buttonFace() { return QApplication::palette().color(QPalette::Button); }

void TForm::setColor(const QColor& color)
{
    // The canvas's brush always has the form's colour; the children take it as their background.
    surface_.setColor(color);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
    update();
}

QImage TForm::picture() { return surface_.picture(); }

void TForm::paintEvent(QPaintEvent* event)
{
    // Fetching the picture also finishes the canvas, so the next drawing calls the change callback
    // again and gets its own update.
    const QImage& picture = surface_.picture();
    QPainter painter(this);
    const QRect area = event->rect() & picture.rect();
    painter.drawImage(area, picture, area);
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeChildren();
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    // The stored size is the outer one, frame included; the frame is known only once the
    // window manager has put it round the window, if there is one.
    const QSize outer = size();
    move(left_, top_);
    // Deferred to the event loop. An outer size of 800 by 600 with a frame of 8 by 30 gives a
    // widget of 792 by 570.
    QTimer::singleShot(0, this, [this, outer] {
        const QSize frame = frameGeometry().size() - size();
        if (!frame.isEmpty())
            resize(outer - frame);
    });
}

// Adding scrolledBy_ undoes the scrolling: a child 200 wide, now at x -50 after scrolling by 50,
// still reaches 200.
int TForm::childrenExtent() const
{
    int extent = 0;
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != scrollBar_)
            extent = std::max(extent, child->x() + scrolledBy_ + child->width());
    }
    return extent;
}

void TForm::arrangeChildren()
{
    const int extent = childrenExtent();
    const bool scrolling = width() < extent;
    const int barHeight
        = scrolling ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    const QSize client(width(), std::max(0, height() - barHeight));

    scrollBar_->setVisible(scrolling);
    if (scrolling) {
        scrollBar_->setGeometry(0, client.height(), width(), barHeight);
        // setRange may clamp the value and emit valueChanged, which would re-enter this method
        // while scrolledBy_ is still the old offset. The clamped value is read below instead.
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setRange(0, extent - width());
        scrollBar_->setPageStep(width());
    }
    const int offset = scrolling ? scrollBar_->value() : 0;

    QRegion controls;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == scrollBar_)
            continue;
        const int left = child->x() + scrolledBy_ - offset;
        if (child->property("align").toString() == QLatin1String("left"))
            child->setGeometry(left, 0, child->width(), client.height());
        else
            child->move(left, child->y());
        // isHidden, unlike isVisible, is false for children that merely wait for the form to be
        // shown, so they are clipped out already.
        if (!child->isHidden())
            controls += child->geometry();
    }
    scrolledBy_ = offset;

    // The clip is cut from the picture's size, so the resize comes first.
    surface_.resize(client);
    surface_.setControls(controls);
}

} // namespace frostelle
