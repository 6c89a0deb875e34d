#include "TCanvas.h"

#include <QRgba64>

#include <vector>

namespace frostelle {

TCanvas::TCanvas(QImage* surface)
    : surface_(surface)
{
    raster_.setPenColor(penColor);
}

TCanvas::~TCanvas() { finish(); }

void TCanvas::setClipRegion(const QRegion& region)
{
    finish();
    clip_ = region;
}

void TCanvas::setBrushColor(const QColor& color)
{
    brush_ = color;
    // Premultiplied as Qt's painter premultiplies a fill's colour, through 16 bits a channel: a
    // translucent brush blends to the same pixels as it did through the painter.
    raster_.setBrushColor(qPremultiply(color.rgba64()).toArgb32());
}

bool TCanvas::begin()
{
    if (painting_)
        return true;
    if (surface_->isNull()) // a client area of no height: nothing to paint on
        return false;
    const QImage::Format format = surface_->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) {
        // The raster paints 32-bit pixels: another surface is painted as such a copy, and turned
        // back into its format when the canvas lets go of it.
        converted_ = format;
        surface_->convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    // bits() makes the image's pixels its own, as a painter would, before the raster gets them.
    raster_.setSurface(PixelView { reinterpret_cast<Pixel*>(surface_->bits()), surface_->width(),
        surface_->height(), surface_->bytesPerLine() / qsizetype { sizeof(Pixel) } });
    std::vector<PixelRect> clip;
    clip.reserve(std::size_t(clip_.rectCount()));
    for (const QRect& rect : clip_)
        clip.push_back({ rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1 });
    raster_.setClip(std::move(clip));
    painting_ = true;
    if (onChange_)
        onChange_();
    return true;
}

void TCanvas::lineTo(std::int32_t x, std::int32_t y)
{
    // The first line on this surface: nothing of it is drawn yet.
    penDrawn_ = begin() && raster_.continueLine(pen_.x(), pen_.y(), x, y, false);
    pen_ = QPoint(x, y);
}

void TCanvas::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    if (begin())
        raster_.rectangle(x1, y1, x2, y2);
    penDrawn_ = false; // it may have painted over the pen's pixel
}

void TCanvas::finish()
{
    if (!painting_)
        return;
    painting_ = false;
    // The surface may be replaced or resized now: the next painting looks at it afresh.
    raster_.setSurface({});
    if (converted_ != QImage::Format_Invalid) {
        surface_->convertTo(converted_);
        converted_ = QImage::Format_Invalid;
    }
}

} // namespace frostelle
