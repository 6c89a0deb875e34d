/*
 * Each function draws on a surface of its own and stops early when that has no picture; paintPress
 * takes any drawing, while recordPress goes through PressKeeper to keep the path too.
 */
#include "PressPainting.h"

#include "ButtonFace.h"
#include "ClientSurface.h"
#include "FixedWindow.h"
#include "PressKeeper.h"

namespace frostelle {

QImage paintPress(const WindowGeometry& window, int depth, Drawing drawing)
{
    ClientSurface surface(buttonFace(), window);
    if (surface.picture().isNull())
        return {};
    FixedWindow press(window, depth, surface.canvas());
    CollapsedDrawing collapsed;
    drawPress(press, drawing, collapsed);
    return surface.picture();
}

PressPicture recordPress(const WindowGeometry& window, int depth)
{
    PressPicture press { window, depth, buttonFace(), {}, {} };
    ClientSurface surface(press.background, window);
    if (surface.picture().isNull())
        return press;
    PressKeeper keeper;
    // Passed as a callback because the picture is fetched only after the drawing has run.
    keeper.press(press, surface.canvas(), [&surface] { return surface.picture(); });
    return press;
}

} // namespace frostelle
