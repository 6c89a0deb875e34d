#pragma once

#include "PressColors.h"
#include "Raster.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRegion>

#include <cstdint>
#include <functional>

namespace frostelle {

// The drawing surface of a form: paints in client coordinates into an image that the form shows,
// so it works at any moment, not only while the window system asks for a repaint. Its pen is
// solid, one pixel wide, in penColor; its brush is solid in the colour it is given.
//
// A line is drawn from the pen position to the given point including both end points, so a
// LineTo to the pen's own position marks one pixel, and lines drawn one after another join
// exactly as one connected polyline would.
//
// The pixels come from the raster (src/raster), not from Qt's painter: a page in the browser
// paints with the same raster, and a window's pictures do not change with the version of Qt's
// rasterizer. Its lines follow the rule by which QPainter drew them here before.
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

    void MoveTo(std::int32_t x, std::int32_t y)
    {
        pen_ = QPoint(x, y);
        penDrawn_ = false;
    }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        // Inline: nearly every line of a deep press is a step that the raster draws inline.
        if (painting_) {
            penDrawn_ = raster_.continueLine(pen_.x(), pen_.y(), x, y, penDrawn_);
            pen_ = QPoint(x, y);
            return;
        }
        lineTo(x, y);
    }
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    // Lets go of the surface, so it can be read, copied or replaced.
    void finish();

    // The pixels from which an opaque fill is stored past the caches (Raster::streamedFill).
    static constexpr qsizetype streamedFill = Raster::streamedFill;

private:
    // Starts painting on the surface unless it is null; true when painting.
    bool begin();
    void lineTo(std::int32_t x, std::int32_t y);

    QImage* surface_;
    QRegion clip_;
    QColor brush_ { Qt::white };
    QPoint pen_;
    // The line before has set the pen's pixel, and nothing has painted since.
    bool penDrawn_ = false;
    // While painting (never once finished): the raster on the surface's pixels.
    bool painting_ = false;
    Raster raster_;
    // The format the surface had, when the raster paints on a 32-bit copy of another one.
    QImage::Format converted_ = QImage::Format_Invalid;
    std::function<void()> onChange_;
};

} // namespace frostelle
