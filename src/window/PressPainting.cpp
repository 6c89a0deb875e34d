/*
 * Draws a press on a surface of its own instead of the window's canvas, either as a picture alone
 * or as a full record with its path.
 */
#include "PressPainting.h"

#include "ClientSurface.h"
#include "FixedWindow.h"
#include "PathRecorder.h"
#include "TForm.h"

namespace frostelle {

QImage paintPress(const WindowGeometry& window, int depth, Drawing drawing)
{
    ClientSurface surface(TForm::buttonFace(), window);
    if (surface.picture().isNull())
        return {};
    FixedWindow press(window, depth, surface.canvas());
    drawPress(press, drawing);
    return surface.picture();
}

PressPicture recordPress(const WindowGeometry& window, int depth)
{
    PressPicture press { window, depth, TForm::buttonFace(), {}, {} };
    ClientSurface surface(press.color, window);
    if (surface.picture().isNull())
        return press;
    // The recorder stands between the drawing and the surface's canvas, so a single pass yields
    // both path and picture.
    PathRecorder canvas(surface.canvas(), press.path);
    FixedWindow recorded(window, depth, canvas);
    drawPress(recorded, Drawing::collapsed);
    press.client = surface.picture();
    return press;
}

} // namespace frostelle
