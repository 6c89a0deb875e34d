#pragma once

#include "PressColors.h"

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPoint>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace frostelle {

// The drawing surface of a form: paints in client coordinates into an image that the form shows,
// so it works at any moment, not only while the window system asks for a repaint. Its pen is
// solid, one pixel wide, in penColor; its brush is solid in the colour it is given.
//
// A line is drawn from the pen position to the given point including both end points, so a
// LineTo to the pen's own position marks one pixel, and lines drawn one after another join
// exactly as one connected polyline would.
//
// A line to a neighbouring pixel (or to the pen's own) covers exactly its two ends, so where the
// clip is one rectangle on a 32-bit surface such lines are written straight into the image and
// only the longer ones go through the painter: the same pixels at a fraction of the cost when a
// drawing is made of tens of thousands of one-pixel steps. There, too, an opaque Rectangle's fill
// of a very large area is written straight into the image.
class TCanvas {
public:
    explicit TCanvas(QImage* surface);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas();

    // What may be painted, in client coordinates: the client area less the child controls.
    void setClipRegion(const QRegion& region);
    void setBrushColor(const QColor& color);
    QPoint penPosition() const { return pen_; }

    // Called once when the canvas goes from untouched to painted, so its owner can schedule a
    // repaint. finish() makes the canvas untouched again.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    void MoveTo(std::int32_t x, std::int32_t y);
    void LineTo(std::int32_t x, std::int32_t y)
    {
        // Inline for the steps to a neighbouring pixel, nearly every line of a deep press.
        if (directLines_ && isStep(x, y)) {
            step(QPoint(x, y));
            return;
        }
        lineTo(x, y);
    }
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    // Puts every pending line on the surface and lets go of it, so it can be read, copied or
    // replaced.
    void finish();

    // The pixels from which an opaque fill is stored past the caches: 16 MB, a tuning value for
    // a machine with a 32 MB last-level cache; a smaller fill, which the caches hold, is quicker
    // through the painter (docs/performance.md).
    static constexpr qsizetype streamedFill = qsizetype { 1 } << 22;

private:
    QPainter& painter();
    void flushLines();
    void fill(const QRect& area);
    void lineTo(std::int32_t x, std::int32_t y);
    bool isStep(std::int32_t x, std::int32_t y) const
    {
        const std::int64_t dx = std::int64_t { x } - pen_.x(), dy = std::int64_t { y } - pen_.y();
        return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
    }
    void step(QPoint end)
    {
        plot(pen_);
        plot(end);
        pen_ = end;
    }
    void plot(QPoint point)
    {
        // QRect::contains is an out-of-line call into Qt, twice for every step.
        if (point.x() >= direct_.left() && point.x() <= direct_.right()
            && point.y() >= direct_.top() && point.y() <= direct_.bottom())
            reinterpret_cast<QRgb*>(bits_ + point.y() * stride_)[point.x()] = penColor;
    }

    static constexpr std::size_t batchSize = 4096;

    QImage* surface_;
    std::optional<QPainter> painter_;
    QRegion clip_;
    QColor brush_ { Qt::white };
    QPoint pen_;
    std::vector<QLine> pending_;
    // While painting (never once finished): where lines to neighbouring pixels are written
    // directly, or nothing when they cannot be (a clip of several rectangles, a surface of
    // another pixel format).
    bool directLines_ = false;
    QRect direct_;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    std::function<void()> onChange_;
};

} // namespace frostelle
