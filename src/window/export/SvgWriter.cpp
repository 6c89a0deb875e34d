/*
 * Writes a press as an SVG document straight to a device: a background rectangle, then a group
 * holding the clearing outline and the figure. Coordinates are the drawing area's pixels, each
 * point at its pixel's centre. The path strings are built by hand and handed to the XML writer,
 * whose error state is looked at once, at the end.
 */
#include "SvgWriter.h"

#include "PixelCentres.h"
#include "PressColors.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdint>
#include <string>

namespace frostelle {
namespace {

    QString number(std::int64_t value) { return QString::number(value); }

    // The clearing rectangle's outline; left of the drawing area and past its right or bottom
    // edge the picture's own bounds cut it off.
    std::string outlinePath(const PressPicture& press)
    {
        // Corners (2, 3) and (10, 8) give "M2.5 3.5L10.5 3.5 10.5 8.5 2.5 8.5Z": points after the
        // L need no letter of their own, and Z draws the fourth side.
        const auto [topLeft, bottomRight] = press.clearingOutline();
        std::string d = "M";
        appendPoint(d, topLeft);
        d += 'L';
        appendPoint(d, { bottomRight.x, topLeft.y });
        d += ' ';
        appendPoint(d, bottomRight);
        d += ' ';
        appendPoint(d, { topLeft.x, bottomRight.y });
        d += 'Z';
        return d;
    }

    // Qt's SVG renderer (up to Qt 6.6 at least) takes a path of more than 32767 elements for a
    // corrupt file and cuts it short, so a long figure goes into several paths, each starting
    // where the one before ends.
    constexpr std::size_t pointsPerPath = 32000;

    // Covers the points from first up to, but not including, end. A single L serves all points
    // after the first, which keeps the text short.
    std::string figurePath(const PressPicture& press, std::size_t first, std::size_t end)
    {
        std::string d;
        d.reserve((end - first) * 16);
        for (std::size_t i = first; i < end; ++i) {
            d += i == first ? "M" : i == first + 1 ? "L" : " ";
            appendPoint(d, press.inDrawingArea(press.path[i].x, press.path[i].y));
        }
        return d;
    }

} // namespace

// Does not check for an empty press itself; writePicture turns one away before it gets here.
bool writeSvg(QIODevice& device, const PressPicture& press)
{
    const QRect area = press.drawingArea();
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("svg"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("width"), number(area.width()));
    xml.writeAttribute(QStringLiteral("height"), number(area.height()));
    // The same numbers as width and height, so one unit of the drawing is one pixel.
    xml.writeAttribute(QStringLiteral("viewBox"),
        QStringLiteral("0 0 %1 %2").arg(number(area.width()), number(area.height())));

    // An empty element takes the attributes that follow and closes itself, so it has no matching
    // writeEndElement. It comes first because SVG paints in document order and the lines must lie
    // on top.
    xml.writeEmptyElement(QStringLiteral("rect"));
    xml.writeAttribute(QStringLiteral("width"), number(area.width()));
    xml.writeAttribute(QStringLiteral("height"), number(area.height()));
    xml.writeAttribute(QStringLiteral("fill"), press.background.name(QColor::HexRgb));

    // The paths inherit the pen from the group, so it is stated once however many pieces the
    // figure has.
    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml.writeAttribute(QStringLiteral("stroke"), QColor(penColor).name(QColor::HexRgb));
    xml.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("square"));
    xml.writeAttribute(QStringLiteral("shape-rendering"), QStringLiteral("crispEdges"));
    xml.writeEmptyElement(QStringLiteral("path"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("outline"));
    xml.writeAttribute(QStringLiteral("d"), QString::fromLatin1(outlinePath(press)));
    // Steps one point less than a path holds, so neighbouring paths share a point and the line has
    // no gap: 32001 points give 0 to 31999 and 31999 to 32000.
    for (std::size_t first = 0; first < press.path.size(); first += pointsPerPath - 1) {
        xml.writeEmptyElement(QStringLiteral("path"));
        // An id may occur only once in a document; the class is what marks every piece.
        if (first == 0)
            xml.writeAttribute(QStringLiteral("id"), QStringLiteral("figure"));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("figure"));
        const std::size_t end = std::min(first + pointsPerPath, press.path.size());
        xml.writeAttribute(QStringLiteral("d"), QString::fromLatin1(figurePath(press, first, end)));
        // Without this, exactly 32000 points would add a second path holding just the last point.
        if (end == press.path.size())
            break;
    }
    xml.writeEndElement(); // g
    xml.writeEndElement(); // svg
    xml.writeEndDocument();
    // The writer remembers a failed write, so one check covers the whole document. What the device
    // still buffers is flushed and checked by writeThroughSaveFile.
    return !xml.hasError();
}

} // namespace frostelle
