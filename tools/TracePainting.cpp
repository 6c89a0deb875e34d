/*
 * Paints one press into an in-memory image, with a TracedWindow handing the drawing's calls on to
 * a canvas over that image.
 */
#include "TracePainting.h"

#include "CollapsedSnowflake.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TracedWindow.h"

#include <QRegion>

namespace frostelle {

QImage paintTrace(const TraceOptions& options)
{
    const QSize client(options.client.width, options.client.height);
    if (client.isEmpty())
        return {};
    QImage image(client, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(TForm::buttonFace());

    TCanvas canvas(&image);
    canvas.setBrushColor(TForm::buttonFace());
    // Cuts the panel's strip out of the clip, so calls that reach into it leave the background
    // colour there.
    canvas.setClipRegion(QRegion(image.rect()) - QRegion(0, 0, options.panel, client.height()));
    TracedWindow window(options, canvas);
    if (options.collapsed)
        ZeichnenButtonClickCollapsed(window);
    else
        ZeichnenButtonClick(window);
    canvas.finish();
    return image;
}

} // namespace frostelle
