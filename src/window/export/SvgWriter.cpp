/*
 * Builds the whole SVG text in memory and hands it over in one write, so a short or failed write
 * shows as a differing size.
 */
#include "SvgWriter.h"

#include "PressColors.h"
#include "SvgDocument.h"

#include <QIODevice>

#include <string>

namespace frostelle {

bool writeSvg(QIODevice& device, const PressPicture& press)
{
    const std::string svg
        = svgDocument(press.geometry, press.path, press.background.rgb(), penColor);
    return device.write(svg.data(), qint64(svg.size())) == qint64(svg.size());
}

} // namespace frostelle
