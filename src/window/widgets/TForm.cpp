#include "TForm.h"

#include "ButtonFace.h"
#include "FramePlacement.h"
#include "WaylandDecoration.h"
#include "X11Window.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace frostelle {

namespace {

    // A rectangle of the form's coordinates in device pixels: each edge scaled and rounded as the
    // platform rounds the window's own size, so that rectangles that meet still meet.
    QRect deviceRect(const QRect& logical, qreal ratio)
    {
        const auto scaled = [ratio](int edge) { return qRound(edge * ratio); };
        return QRect(QPoint(scaled(logical.left()), scaled(logical.top())),
            QPoint(scaled(logical.right() + 1) - 1, scaled(logical.bottom() + 1) - 1));
    }

    // The sides of a frame of which only the widths together and the heights together are
    // known: a title bar above, edges as thin as the sides elsewhere. Only the sums make the
    // outer size; the place of the frame on Wayland is the compositor's.
    QMargins frameSides(const QSize& thickness)
    {
        const int side = thickness.width() / 2;
        const int bottom = std::min(side, thickness.height());
        return QMargins(side, thickness.height() - bottom, thickness.width() - side, bottom);
    }

} // namespace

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

void TForm::setColor(const QColor& color)
{
    // The canvas's brush always has the form's colour; the children take it as their background.
    surface_.setColor(color);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
    // The X server fills what a resize uncovers before the program can paint it; in the form's
    // colour, nothing flashes.
    if (placed_)
        x11::setBackground(winId(), color);
    update();
}

std::int32_t TForm::Width() const { return device_.width() + frame_.left() + frame_.right(); }

std::int32_t TForm::Height() const { return device_.height() + frame_.top() + frame_.bottom(); }

QImage TForm::picture() { return surface_.picture(); }

int TForm::toDevice(int logical) const { return qRound(logical * devicePixelRatioF()); }

void TForm::paintEvent(QPaintEvent* event)
{
    const QImage& picture = surface_.picture();
    QPainter painter(this);
    // The picture is in device pixels: undo the scale factor and copy it one to one. The copied
    // area reaches a pixel beyond the dirty rectangle's rounded edges; the painter's own clip
    // holds it to what is being repainted.
    const qreal ratio = devicePixelRatioF();
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QRect area = deviceRect(event->rect(), ratio).adjusted(-1, -1, 1, 1) & picture.rect();
    painter.drawImage(area, picture, area);
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeChildren();
    // Qt may draw its own frame only once the compositor has answered that it draws none (KWin 6
    // without a decoration of its own): the window then shrinks within its frame, with no move.
    adoptFrame();
}

void TForm::setVisible(bool visible)
{
    const bool first = visible && !placed_;
    if (first) {
        placed_ = true;
        // The stored position and size are the outer frame's. Until a window manager has put
        // its frame round the window (it may take a while, or there may be none), the client
        // area takes the whole outer size, and the manager is asked to put the frame's corner
        // at the place. All of it before the window is first mapped, so that the manager places
        // it right away.
        outer_ = fittedToScreen(QRect(QPoint(left_, top_), size()));
        setGeometry(outer_);
        const WId id = winId();
        if (QWindow* window = windowHandle())
            window->setFramePosition(outer_.topLeft());
        // A Wayland compositor that draws the frame itself tells its size only when asked; the
        // client area is the outer size less the frame before the window is first shown, so
        // that the compositor places the frame that fits.
        if (QGuiApplication::platformName() == u"wayland") {
            if (const std::optional<QSize> frame = wayland::serverDecoration())
                compositorFrame_ = frameSides(*frame);
            adoptFrame();
        }
        if (x11::available()) {
            x11::setBackground(id, Color());
            // Under a window manager the X window takes a new size only after Qt has taken it
            // on; the canvas follows the X window, once Qt has handled the event.
            windowWatcher_ = std::make_unique<x11::WindowWatcher>(
                id,
                [this] {
                    QMetaObject::invokeMethod(this, &TForm::adoptFrame, Qt::QueuedConnection);
                },
                [this] {
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (deviceSize() != device_)
                                arrangeChildren();
                        },
                        Qt::QueuedConnection);
                });
        }
    }
    // Qt puts the window where the widget thinks it is as it maps it: a frame known already (as
    // on platforms that draw none of their own) is taken on once the window is shown.
    showing_ = true;
    QWidget::setVisible(visible);
    showing_ = false;
    if (visible)
        adoptFrame();
    // A window manager gives a new window the keyboard focus. Without one the X server's focus
    // follows the pointer, and keys typed right after the start would go nowhere until a click
    // made the window take it; so the window takes it as it is first mapped, as Qt does on a
    // click.
    if (first && x11::available() && !x11::windowManagerRunning(winId()))
        activateWindow();
}

void TForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    adoptFrame();
}

bool TForm::event(QEvent* event)
{
    // On another screen the same window may have other device pixels.
    if (event->type() == QEvent::ScreenChangeInternal)
        arrangeChildren();
    return QWidget::event(event);
}

QRect TForm::fittedToScreen(const QRect& outer) const
{
    const QScreen* shown = screen();
    if (!shown)
        return outer;
    const QRect area = shown->availableGeometry();
    QRect fitted(outer.topLeft(),
        QSize(std::min(outer.width(), area.width()), std::min(outer.height(), area.height())));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return fitted;
}

QMargins TForm::frameMargins() const
{
    if (x11::available())
        return x11::frameExtents(winId()).value_or(QMargins());
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins drawnByQt(toDevice(inner.left() - outer.left()),
        toDevice(inner.top() - outer.top()), toDevice(outer.right() - inner.right()),
        toDevice(outer.bottom() - inner.bottom()));
    // Qt knows the frame it draws itself, and reports none where the compositor draws it.
    return drawnByQt.isNull() ? compositorFrame_ : drawnByQt;
}

void TForm::adoptFrame()
{
    if (!placed_ || showing_)
        return;
    frame_ = frameMargins();
    if (framed_ || frame_.isNull())
        return;
    framed_ = true;
    // The client area is the outer size less the frame. Qt sizes windows in whole pixels of the
    // form's coordinates; rounding down keeps the frame within its place at any scale factor.
    const qreal ratio = devicePixelRatioF();
    const auto clientLength = [ratio](int outerDevice, int frame) {
        return std::max(1, static_cast<int>(std::floor((outerDevice - frame) / ratio)));
    };
    QSize client(clientLength(toDevice(outer_.width()), frame_.left() + frame_.right()),
        clientLength(toDevice(outer_.height()), frame_.top() + frame_.bottom()));
    QPoint place;
    if (x11::available()) {
        // The client's place from our own reading of the frame: Qt may not have read the
        // manager's frame yet when the window is first moved into it, and would then put the
        // client where the frame's corner belongs (seen under openbox and load: the frame 1 and
        // 20 pixels up and left of its place).
        const QRect screenArea
            = screen() ? deviceRect(screen()->availableGeometry(), ratio) : QRect();
        const auto [left, width] = clientSpan(outer_.left(), client.width(), frame_.left(),
            frame_.right(), screenArea.left(), screenArea.right() + 1, ratio);
        const auto [top, height] = clientSpan(outer_.top(), client.height(), frame_.top(),
            frame_.bottom(), screenArea.top(), screenArea.bottom() + 1, ratio);
        place = QPoint(left, top);
        client = QSize(width, height);
    }
    resize(client);
    QWindow* window = windowHandle();
    if (!window)
        return;
    if (x11::available())
        window->setPosition(place);
    else
        window->setFramePosition(outer_.topLeft());
}

QSize TForm::deviceSize() const
{
    // Qt's size scaled back may miss the window's own by a pixel; the X server knows it.
    if (isWindow() && testAttribute(Qt::WA_WState_Created))
        if (const std::optional<QSize> size = x11::windowSize(internalWinId()))
            return *size;
    return QSize(toDevice(width()), toDevice(height()));
}

QList<QWidget*> TForm::laidOutChildren() const
{
    // A menu or dialog made with the form as its parent is a window of its own, not part of the
    // client area.
    QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    children.removeIf(
        [this](const QWidget* child) { return child == scrollBar_ || child->isWindow(); });
    return children;
}

int TForm::childrenExtent() const
{
    int extent = 0;
    for (const QWidget* child : laidOutChildren())
        extent = std::max(extent, child->x() + scrolledBy_ + child->width());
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
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setRange(0, extent - width());
        scrollBar_->setPageStep(width());
    }
    const int offset = scrolling ? scrollBar_->value() : 0;

    // The canvas works in device pixels, and so does the region of the controls it keeps off.
    const qreal ratio = devicePixelRatioF();
    QRegion controls;
    for (QWidget* child : laidOutChildren()) {
        const int left = child->x() + scrolledBy_ - offset;
        if (child->property("align").toString() == QLatin1String("left"))
            child->setGeometry(left, 0, child->width(), client.height());
        else
            child->move(left, child->y());
        if (!child->isHidden())
            controls += deviceRect(child->geometry(), ratio);
    }
    scrolledBy_ = offset;

    // Below the client area is the scroll bar, where Qt puts it.
    device_ = deviceSize();
    surface_.resize(QSize(device_.width(),
        scrolling ? std::min(device_.height(), toDevice(client.height())) : device_.height()));
    surface_.setControls(controls);
}

} // namespace frostelle
