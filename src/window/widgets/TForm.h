#pragma once

#include "ClientSurface.h"

#include <QImage>
#include <QMargins>
#include <QWidget>

#include <cstdint>
#include <memory>

class QScrollBar;

namespace frostelle {

namespace x11 {
    class WindowWatcher;
}

// A top-level window with a canvas. The canvas paints into an image the size of the client area
// and a repaint only copies from it, so a picture survives being covered, minimised and
// restored. Resizing keeps what stays visible where it is and fills uncovered strips with the
// form's colour.
//
// The stored position and size are those of the outer frame, in pixels at 96 ppi that the
// platform scales to the screen. The canvas and the sizes it is read by (ClientWidth,
// ClientHeight, Width, Height) are in the screen's own pixels, so that a line is one device
// pixel wide at any scale factor.
//
// Children with the dynamic property "align" set to "left" span the full client height at their
// own width. When the client area is narrower than the children reach, a horizontal scroll bar
// appears along the bottom and the client area ends above it.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE setLeft)
    Q_PROPERTY(int Top READ Top WRITE setTop)

public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // In device pixels.
    std::int32_t ClientWidth() const { return surface_.size().width(); }
    std::int32_t ClientHeight() const { return surface_.size().height(); }
    std::int32_t Width() const;
    std::int32_t Height() const;
    TCanvas& Canvas() { return surface_.canvas(); }

    QColor Color() const { return surface_.color(); }
    void setColor(const QColor& color);

    // The stored position of the outer frame on the screen.
    int Left() const { return left_; }
    int Top() const { return top_; }
    void setLeft(int left) { left_ = left; }
    void setTop(int top) { top_ = top; }

    // What the canvas has painted so far, the size of the client area in device pixels.
    QImage picture();

    // A length of the form's own coordinates in the screen's pixels, rounded as Qt rounds the
    // window's and its children's sizes.
    int toDevice(int logical) const;

    QScrollBar* horizontalScrollBar() const { return scrollBar_; }

    // The first show puts the outer frame at its stored place, inside the screen.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    void arrangeChildren();
    QList<QWidget*> laidOutChildren() const;
    int childrenExtent() const;
    QRect fittedToScreen(const QRect& outer) const;
    QMargins frameMargins() const;
    QSize deviceSize() const;
    void adoptFrame();

    ClientSurface surface_;
    QScrollBar* scrollBar_;
    int scrolledBy_ = 0; // how far the children have been moved left by the scroll bar
    int left_ = 0;
    int top_ = 0;
    bool placed_ = false;
    bool showing_ = false; // within the first show
    bool framed_ = false; // the client area has been made the outer size less the frame
    QRect outer_; // where the outer frame goes, in the form's coordinates
    QMargins frame_; // the window manager's frame, in device pixels
    QMargins compositorFrame_; // the frame a Wayland compositor draws, in device pixels
    QSize device_; // the form's size in device pixels
    std::unique_ptr<x11::WindowWatcher> windowWatcher_;
};

} // namespace frostelle
