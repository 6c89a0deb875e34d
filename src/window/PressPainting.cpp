#include "PressPainting.h"

#include "ClientSurface.h"
#include "FixedWindow.h"
#include "PathRecorder.h"
#include "TForm.h"

namespace frostelle {

QImage paintPress(const WindowGeometry& window, int depth, Drawing drawing)
{
    ClientSurface surface(TForm::buttonFace());
    surface.resize(QSize(window.client.width, window.client.height));
    if (surface.picture().isNull())
        return {};
    surface.setControls(QRegion(0, 0, window.panel, window.client.height));
    FixedWindow press(window, depth, surface.canvas());
    drawPress(press, drawing);
    return surface.picture();
}

PressPicture recordPress(const WindowGeometry& window, int depth)
{
    PressPicture press { window, depth, TForm::buttonFace(), {}, {} };
    ClientSurface surface(press.color);
    surface.resize(QSize(window.client.width, window.client.height));
    if (surface.picture().isNull())
        return press;
    surface.setControls(QRegion(0, 0, window.panel, window.client.height));
    PathRecorder canvas(surface.canvas(), press.path);
    FixedWindow recorded(window, depth, canvas);
    drawPress(recorded, Drawing::collapsed);
    press.client = surface.picture();
    return press;
}

} // namespace frostelle
