#pragma once

#include "TCanvas.h"
#include "WindowGeometry.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSize>

namespace frostelle {

// The picture of a form's client area and the canvas that paints it, in the form's colour and
// kept off its controls. The form shows one; paintPress makes one without a window, so both
// paint a press with the very same canvas, brush and clip.
class ClientSurface {
public:
    explicit ClientSurface(const QColor& color);
    // The client area of such a window, kept off its panel: what a press paints on in the form,
    // for drawing one without it. Its picture is null when the area is empty or too large.
    ClientSurface(const QColor& color, const WindowGeometry& window);
    ClientSurface(const ClientSurface&) = delete;
    ClientSurface& operator=(const ClientSurface&) = delete;

    TCanvas& canvas() { return canvas_; }
    QSize size() const { return image_.size(); }

    QColor color() const { return color_; }
    // The canvas's brush always has the surface's colour.
    void setColor(const QColor& color);

    // A new client size keeps what stays visible where it is and fills the uncovered strips with
    // the colour. An empty size leaves nothing to paint on.
    void resize(QSize client);

    // The canvas paints the client area less these (the child controls).
    void setControls(const QRegion& controls);

    // Everything painted so far; finishes the canvas's pending lines first.
    const QImage& picture();

private:
    QImage image_;
    TCanvas canvas_ { &image_ };
    QColor color_;
};

} // namespace frostelle
