#include "PressPainting.h"

#include "ClientSurface.h"
#include "FixedWindow.h"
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

} // namespace frostelle
