#pragma once

#include <QtGlobal>

namespace frostelle {

// Where a window's client goes along one axis when a window manager's frame of whole screen
// pixels surrounds it and the client is placed and sized in whole pixels of the form's
// coordinates, ratio screen pixels each.
struct ClientSpan {
    int edge; // the client's first pixel, in the form's coordinates
    int length; // its length, in the form's coordinates
    friend bool operator==(const ClientSpan&, const ClientSpan&) = default;
};

// The client for an outer frame whose first pixel is outerEdge (the form's coordinates), with
// frameBefore and frameAfter screen pixels of frame before and after a client of at most longest
// of the form's pixels, on a screen from screenStart to screenEnd (screen pixels, the end
// excluded; an empty screen keeps nothing in). The client goes as near to the outer edge plus the
// frame as keeps the whole frame on the screen: at a ratio of 2 a frame one pixel wide cannot
// start at the outer place's even corner, and the nearest place may put it a pixel past the
// screen's edge. The next place the other way, or else a client one of the form's pixels shorter,
// keeps it on.
ClientSpan clientSpan(int outerEdge, int longest, int frameBefore, int frameAfter, int screenStart,
    int screenEnd, qreal ratio);

} // namespace frostelle
