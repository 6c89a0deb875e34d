/*
 * Keeps a picture and the canvas that paints straight into it. Before the image is replaced or
 * handed out, the canvas has to finish. A new size leaves the clip as it was, so setControls must
 * follow a resize, as in the second constructor.
 */
#include "ClientSurface.h"

#include <algorithm>
#include <cstring>

namespace frostelle {

ClientSurface::ClientSurface(const QColor& color) { setColor(color); }

ClientSurface::ClientSurface(const QColor& color, const WindowGeometry& window)
    : ClientSurface(color)
{
    resize(QSize(window.client.width, window.client.height));
    setControls(QRegion(0, 0, window.panel, window.client.height));
}

void ClientSurface::setColor(const QColor& color)
{
    color_ = color;
    canvas_.setBrushColor(color);
}

void ClientSurface::resize(QSize client)
{
    if (client == image_.size())
        return;
    // The canvas holds a pointer into the old pixels and must let go before they are replaced.
    canvas_.finish();
    QImage resized(client, QImage::Format_RGB32);
    // A size that is empty or too large gives a null image, which still replaces the old one.
    if (!resized.isNull()) {
        resized.fill(color_);
        // Both are 32-bit images: what stays visible is copied row by row.
        const int width = std::min(resized.width(), image_.width());
        for (int y = 0; y < std::min(resized.height(), image_.height()); ++y)
            std::memcpy(
                resized.scanLine(y), image_.constScanLine(y), std::size_t(width) * sizeof(QRgb));
    }
    image_ = resized;
}

void ClientSurface::setControls(const QRegion& controls)
{
    // The clip is cut from the image's present rectangle.
    canvas_.setClipRegion(QRegion(image_.rect()) - controls);
}

const QImage& ClientSurface::picture()
{
    canvas_.finish();
    return image_;
}

} // namespace frostelle
