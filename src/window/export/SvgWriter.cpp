#include "SvgWriter.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace frostelle {
namespace {

    // A pixel coordinate as its pixel's centre, v + 0.5, in as few characters as that takes.
    void appendCentre(std::string& out, std::int64_t v)
    {
        if (v < 0) {
            out += '-';
            v = -v - 1; // -3 + 0.5 is -(2 + 0.5)
        }
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        out.append(digits, end);
        out += ".5";
    }

    void appendPoint(std::string& out, std::int64_t x, std::int64_t y)
    {
        appendCentre(out, x);
        out += ' ';
        appendCentre(out, y);
    }

    QString number(std::int64_t value) { return QString::number(value); }

    // The outline of the clearing rectangle as the canvas draws it: right and bottom exclusive,
    // so its lines run along the last column and row inside; left of the drawing area and past
    // its right or bottom edge the picture's own bounds cut it off.
    std::string outlinePath(const PressPicture& press)
    {
        constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
        const std::int64_t right
            = std::max<std::int64_t>(press.geometry.outer.width, lowest + 1) - 1;
        const std::int64_t bottom
            = std::max<std::int64_t>(press.geometry.outer.height, lowest + 1) - 1;
        const std::int64_t x1 = std::min<std::int64_t>(0, right) - press.geometry.panel;
        const std::int64_t x2 = std::max<std::int64_t>(0, right) - press.geometry.panel;
        const std::int64_t y1 = std::min<std::int64_t>(0, bottom);
        const std::int64_t y2 = std::max<std::int64_t>(0, bottom);
        std::string d = "M";
        appendPoint(d, x1, y1);
        d += 'L';
        appendPoint(d, x2, y1);
        d += ' ';
        appendPoint(d, x2, y2);
        d += ' ';
        appendPoint(d, x1, y2);
        d += 'Z';
        return d;
    }

    // Qt's SVG renderer (up to Qt 6.6 at least) takes a path of more than 32767 elements for a
    // corrupt file and cuts it short, so a long figure goes into several paths, each starting
    // where the one before ends.
    constexpr std::size_t pointsPerPath = 32000;

    std::string figurePath(const PressPicture& press, std::size_t first, std::size_t end)
    {
        std::string d;
        d.reserve((end - first) * 16);
        const std::int64_t panel = press.geometry.panel;
        for (std::size_t i = first; i < end; ++i) {
            d += i == first ? "M" : i == first + 1 ? "L" : " ";
            appendPoint(d, press.path[i].x - panel, press.path[i].y);
        }
        return d;
    }

} // namespace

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
    xml.writeAttribute(QStringLiteral("viewBox"),
        QStringLiteral("0 0 %1 %2").arg(number(area.width()), number(area.height())));

    xml.writeEmptyElement(QStringLiteral("rect"));
    xml.writeAttribute(QStringLiteral("width"), number(area.width()));
    xml.writeAttribute(QStringLiteral("height"), number(area.height()));
    xml.writeAttribute(QStringLiteral("fill"), press.color.name(QColor::HexRgb));

    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"));
    xml.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("square"));
    xml.writeAttribute(QStringLiteral("shape-rendering"), QStringLiteral("crispEdges"));
    xml.writeEmptyElement(QStringLiteral("path"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("outline"));
    xml.writeAttribute(QStringLiteral("d"), QString::fromLatin1(outlinePath(press)));
    for (std::size_t first = 0; first < press.path.size(); first += pointsPerPath - 1) {
        xml.writeEmptyElement(QStringLiteral("path"));
        if (first == 0)
            xml.writeAttribute(QStringLiteral("id"), QStringLiteral("figure"));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("figure"));
        const std::size_t end = std::min(first + pointsPerPath, press.path.size());
        xml.writeAttribute(QStringLiteral("d"), QString::fromLatin1(figurePath(press, first, end)));
        if (end == press.path.size())
            break;
    }
    xml.writeEndElement(); // g
    xml.writeEndElement(); // svg
    xml.writeEndDocument();
    return !xml.hasError();
}

} // namespace frostelle
