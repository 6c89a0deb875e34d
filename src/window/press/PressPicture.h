#pragma once

#include "PixelPoint.h"
#include "WindowGeometry.h"

#include <QColor>
#include <QImage>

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
    QColor color;
    QImage client; // the whole client area, panel included; null before the first press
    std::vector<PixelPoint> path;

    // The part right of the panel, which is what a saved picture shows.
    QRect drawingArea() const
    {
        return QRect(
            geometry.panel, 0, geometry.client.width - geometry.panel, geometry.client.height);
    }
    // Nothing to save: no press yet, or a drawing area of no pixels.
    bool isEmpty() const { return client.isNull() || drawingArea().isEmpty(); }
};

} // namespace frostelle
