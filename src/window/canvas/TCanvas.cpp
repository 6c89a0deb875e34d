#include "TCanvas.h"

#include <QPen>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <limits>

namespace frostelle {

TCanvas::TCanvas(QImage* surface)
    : surface_(surface)
{
    pending_.reserve(batchSize);
}

TCanvas::~TCanvas() { finish(); }

void TCanvas::setClipRegion(const QRegion& region)
{
    finish();
    clip_ = region;
}

void TCanvas::setBrushColor(const QColor& color) { brush_ = color; }

void TCanvas::MoveTo(std::int32_t x, std::int32_t y) { pen_ = QPoint(x, y); }

void TCanvas::lineTo(std::int32_t x, std::int32_t y)
{
    const QPoint end(x, y);
    if (surface_->isNull()) { // a client area of no height: nothing to paint on
        pen_ = end;
        return;
    }
    if (!painter_)
        painter();
    if (directLines_ && isStep(x, y)) {
        step(end);
        return;
    }
    pending_.emplace_back(pen_, end);
    pen_ = end;
    if (pending_.size() == batchSize)
        flushLines();
}

void TCanvas::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    // Right and bottom are exclusive: the outline runs along the last column and row inside.
    if (surface_->isNull())
        return;
    // The last column and row inside, without computing INT32_MIN - 1.
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    const QRect corners
        = QRect(QPoint(x1, y1), QPoint(std::max(x2, lowest + 1) - 1, std::max(y2, lowest + 1) - 1))
              .normalized();
    // Cut to the surface with one pixel to spare on each side, so that an edge outside stays
    // outside: QPainter measures a rectangle by its width in an int, and one wider or taller
    // than 2^31 pixels would lose its fill.
    const auto cut = [](int coordinate, int size) { return std::clamp(coordinate, -1, size); };
    const QRect area(
        QPoint(cut(corners.left(), surface_->width()), cut(corners.top(), surface_->height())),
        QPoint(cut(corners.right(), surface_->width()), cut(corners.bottom(), surface_->height())));
    QPainter& p = painter();
    flushLines();
    const QRect inside = area & direct_;
    if (directLines_ && brush_.alpha() == 255
        && qsizetype { inside.width() } * inside.height() >= streamedFill)
        fill(inside);
    else
        p.fillRect(area, brush_);
    p.drawLine(area.topLeft(), area.topRight());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.topLeft(), area.bottomLeft());
    p.drawLine(area.topRight(), area.bottomRight());
}

void TCanvas::fill(const QRect& area)
{
    // A fill of a whole 4K client area is 33 MB that nothing reads before the lines come: stored
    // past the caches, it is quicker than the painter's fill (docs/performance.md). Where there
    // are no such stores, a plain fill of each row, which the compiler widens itself.
    const QRgb colour = brush_.rgb(); // opaque: its alpha is 255
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
#endif
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* pixel = reinterpret_cast<QRgb*>(bits_ + y * stride_) + area.left();
        QRgb* const end = pixel + area.width();
#if defined(__SSE2__)
        for (; pixel < end && (reinterpret_cast<quintptr>(pixel) & 15) != 0; ++pixel)
            *pixel = colour;
        for (; end - pixel >= 4; pixel += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(pixel), four);
#endif
        std::fill(pixel, end, colour);
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

void TCanvas::finish()
{
    if (!painter_)
        return;
    flushLines();
    painter_.reset();
    // The surface may be replaced or resized now: the next painting looks at it afresh.
    directLines_ = false;
}

QPainter& TCanvas::painter()
{
    if (!painter_) {
        painter_.emplace(surface_);
        // Square caps on a one-pixel pen put both end points of every line on the surface.
        painter_->setPen(QPen(QColor(penColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setClipRegion(clip_);
        const QImage::Format format = surface_->format();
        directLines_ = clip_.rectCount() <= 1
            && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                || format == QImage::Format_ARGB32_Premultiplied);
        direct_ = clip_.boundingRect() & surface_->rect();
        bits_ = surface_->bits(); // the painter has made the image its own already
        stride_ = surface_->bytesPerLine();
        if (onChange_)
            onChange_();
    }
    return *painter_;
}

void TCanvas::flushLines()
{
    if (pending_.empty())
        return;
    painter_->drawLines(pending_.data(), static_cast<int>(pending_.size()));
    pending_.clear();
}

} // namespace frostelle
