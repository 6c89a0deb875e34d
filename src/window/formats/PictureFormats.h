#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace frostelle {

enum class PictureFormat { png, ppm, bmp, svg, pdf };

struct PictureFormatEntry {
    PictureFormat format;
    std::string_view name; // as --help lists it: "PNG"
    std::string_view extension; // in lower case, without the dot
    std::string_view dialogName; // the save dialog's name for it, before "(*.png)"
    bool offered; // in the window's save dialog; frostelle-trace -o writes every one
    // The Qt image plugin that writes the drawing area's pixels; empty where the program writes
    // the picture itself, as vectors (PictureExport.cpp).
    std::string_view imageWriter;
};

// Every picture format, in the order the save dialog offers them and the help lists them. A new
// format is one entry here, and its writer when Qt's image plugins have none.
// clang-format off
inline constexpr std::array pictureFormats {
    PictureFormatEntry { PictureFormat::png, "PNG", "png", "PNG-Bild", true, "png" },
    PictureFormatEntry { PictureFormat::ppm, "PPM", "ppm", "PPM-Bild", false, "ppm" },
    PictureFormatEntry { PictureFormat::bmp, "BMP", "bmp", "BMP-Bild", false, "bmp" },
    PictureFormatEntry { PictureFormat::svg, "SVG", "svg", "SVG-Vektorgrafik", true, "" },
    PictureFormatEntry { PictureFormat::pdf, "PDF", "pdf", "PDF-Dokument", true, "" },
};
// clang-format on

constexpr const PictureFormatEntry& entryOf(PictureFormat format)
{
    for (const PictureFormatEntry& entry : pictureFormats) {
        if (entry.format == format)
            return entry;
    }
    return pictureFormats.front(); // not reached: every format has its entry
}

// The format whose extension a file name's last part ends in, in any case; empty for any other.
inline std::optional<PictureFormat> formatOfFileName(std::string_view path)
{
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    const std::string_view suffix = name.substr(dot + 1);
    for (const PictureFormatEntry& entry : pictureFormats) {
        if (suffix.size() == entry.extension.size()
            && std::equal(
                suffix.begin(), suffix.end(), entry.extension.begin(), [](char c, char lower) {
                    return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == lower;
                }))
            return entry.format;
    }
    return std::nullopt;
}

// "A, B or C" of what column gives for each format: every one, or those the window offers.
template <class Column> std::string formatList(Column column, bool offeredOnly)
{
    std::string list;
    std::size_t left = 0;
    for (const PictureFormatEntry& entry : pictureFormats)
        left += !offeredOnly || entry.offered;
    for (const PictureFormatEntry& entry : pictureFormats) {
        if (offeredOnly && !entry.offered)
            continue;
        list += column(entry);
        --left;
        list += left > 1 ? ", " : left == 1 ? " or " : "";
    }
    return list;
}

} // namespace frostelle
