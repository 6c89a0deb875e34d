#pragma once

#include "ClientSurface.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

class QScrollBar;

namespace frostelle {

// A top-level window with a canvas. The canvas paints into an image the size of the client area
// and a repaint only copies from it, so a picture survives being covered, minimised and
// restored. Resizing keeps what stays visible where it is and fills uncovered strips with the
// form's colour.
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

    std::int32_t ClientWidth() const { return surface_.size().width(); }
    std::int32_t ClientHeight() const { return surface_.size().height(); }
    std::int32_t Width() const { return frameGeometry().width(); }
    std::int32_t Height() const { return frameGeometry().height(); }
    TCanvas& Canvas() { return surface_.canvas(); }

    QColor Color() const { return surface_.color(); }
    void setColor(const QColor& color);

    // The stored position of the outer frame on the screen.
    int Left() const { return left_; }
    int Top() const { return top_; }
    void setLeft(int left) { left_ = left; }
    void setTop(int top) { top_ = top; }

    // The button face colour of the desktop's palette.
    static QColor buttonFace();

    // What the canvas has painted so far, the size of the client area.
    QImage picture();

    QScrollBar* horizontalScrollBar() const { return scrollBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrangeChildren();
    int childrenExtent() const;

    ClientSurface surface_;
    QScrollBar* scrollBar_;
    int scrolledBy_ = 0; // how far the children have been moved left by the scroll bar
    int left_ = 0;
    int top_ = 0;
    bool placed_ = false;
};

} // namespace frostelle
