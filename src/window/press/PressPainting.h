#pragma once

#include "Press.h"
#include "PressPicture.h"
#include "WindowGeometry.h"

#include <QImage>

namespace frostelle {

// A press painted with the form's own surface (canvas, colour and clip) into an image of the
// client area, the panel's part left in the form's colour: what the window shows, made without
// one. A null image when the client area is empty or too large to hold.
QImage paintPress(const WindowGeometry& window, int depth, Drawing drawing);

// The fast drawing of a press, painted as paintPress paints it and kept as the window keeps its
// last press: what the window would save, made without one.
PressPicture recordPress(const WindowGeometry& window, int depth);

} // namespace frostelle
