#include "SvgDocument.h"

#include "DrawingArea.h"
#include "PixelCentres.h"

#include <algorithm>

namespace frostelle {
namespace {

    // "#rrggbb" in small letters, as Qt names a colour.
    void appendColour(std::string& out, std::uint32_t rgb)
    {
        constexpr char hexDigits[] = "0123456789abcdef";
        out += '#';
        for (int shift = 20; shift >= 0; shift -= 4)
            out += hexDigits[(rgb >> shift) & 0xfU];
    }

    // The clearing rectangle's outline; left of the drawing area and past its right or bottom
    // edge the picture's own bounds cut it off.
    void appendOutline(std::string& out, const WindowGeometry& geometry)
    {
        const auto [topLeft, bottomRight] = clearingOutline(geometry);
        out += 'M';
        appendPoint(out, topLeft);
        out += 'L';
        appendPoint(out, { bottomRight.x, topLeft.y });
        out += ' ';
        appendPoint(out, bottomRight);
        out += ' ';
        appendPoint(out, { topLeft.x, bottomRight.y });
        out += 'Z';
    }

    // Qt's SVG renderer (up to Qt 6.6 at least) takes a path of more than 32767 elements for a
    // corrupt file and cuts it short, so a long figure goes into several paths, each starting
    // where the one before ends.
    constexpr std::size_t pointsPerPath = 32000;

} // namespace

// Laid out as Qt's XML writer lays it out with an indent of one space, as the window's files have
// always been: a press saved now is the same bytes as the same press saved before.
std::string svgDocument(const WindowGeometry& geometry, const std::vector<PixelPoint>& path,
    std::uint32_t backgroundRgb, std::uint32_t penRgb)
{
    const std::int64_t width = std::int64_t { geometry.client.width } - geometry.panel;
    const std::int64_t height = geometry.client.height;
    std::string out;
    out.reserve(path.size() * 16 + 512);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "
           "xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    appendInteger(out, width);
    out += "\" height=\"";
    appendInteger(out, height);
    out += "\" viewBox=\"0 0 ";
    appendInteger(out, width);
    out += ' ';
    appendInteger(out, height);
    out += "\">\n <rect width=\"";
    appendInteger(out, width);
    out += "\" height=\"";
    appendInteger(out, height);
    out += "\" fill=\"";
    appendColour(out, backgroundRgb);
    out += "\"/>\n <g fill=\"none\" stroke=\"";
    appendColour(out, penRgb);
    out += "\" stroke-width=\"1\" stroke-linecap=\"square\" shape-rendering=\"crispEdges\">\n"
           "  <path id=\"outline\" d=\"";
    appendOutline(out, geometry);
    out += "\"/>\n";
    for (std::size_t first = 0; first < path.size(); first += pointsPerPath - 1) {
        out += first == 0 ? "  <path id=\"figure\" class=\"figure\" d=\""
                          : "  <path class=\"figure\" d=\"";
        const std::size_t end = std::min(first + pointsPerPath, path.size());
        for (std::size_t i = first; i < end; ++i) {
            out += i == first ? "M" : i == first + 1 ? "L" : " ";
            appendPoint(out, inDrawingArea(geometry, path[i].x, path[i].y));
        }
        out += "\"/>\n";
        if (end == path.size())
            break;
    }
    out += " </g>\n</svg>\n";
    return out;
}

} // namespace frostelle
