#pragma once

#include "DrawingArea.h"
#include "PixelPoint.h"
#include "WindowGeometry.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>

#include <cstdint>
#include <vector>

namespace frostelle {

// One press as the window drew it, kept so that it can be saved or copied later, whatever the
// window has done since: the window's shape and depth at the time, the form's colour, the client
// area's picture right after the press, and the pen's path of the fast drawing (the MoveTo point,
// then every kept LineTo point). A later resize does not change it: what is saved is the press
// at its own size.
struct PressPicture {
    WindowGeometry geometry;
    int depth = 0;
    QColor background; // the form's colour, which the press cleared the client area to
    QImage client; // the whole client area, panel included; null before the first press
    std::vector<PixelPoint> path;

    // The part right of the panel, in client coordinates: what a saved picture shows.
    QRect drawingArea() const
    {
        return QRect(
            geometry.panel, 0, geometry.client.width - geometry.panel, geometry.client.height);
    }
    // A point of the client area (the path's) where the drawing area has it.
    AreaPoint inDrawingArea(std::int64_t x, std::int64_t y) const
    {
        return frostelle::inDrawingArea(geometry, x, y);
    }
    ClearingOutline clearingOutline() const { return frostelle::clearingOutline(geometry); }
    // Nothing to save: no press yet, or a drawing area of no pixels.
    bool isEmpty() const { return client.isNull() || drawingArea().isEmpty(); }
};

// The figure's points in the drawing area's own coordinates, each at its pixel's centre (x + 0.5
// and y + 0.5 from the area's top left corner), as the SVG has them: the MoveTo point, then every
// kept LineTo point.
inline QPolygonF figurePoints(const PressPicture& press)
{
    QPolygonF points;
    points.reserve(qsizetype(press.path.size()));
    for (const PixelPoint& point : press.path) {
        const AreaPoint inArea = press.inDrawingArea(point.x, point.y);
        points.append(QPointF(double(inArea.x) + 0.5, double(inArea.y) + 0.5));
    }
    return points;
}

} // namespace frostelle
