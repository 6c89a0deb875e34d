#include "TraceArguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <vector>

namespace frostelle {
namespace {

    // The help and the error below name the range.
    static_assert(maxDepth == 12);

    enum class Option {
        depth,
        client,
        outer,
        panel,
        collapsed,
        everyCall,
        summary,
        png,
        output,
        time,
        help,
        version,
    };

    struct OptionEntry {
        Option option;
        std::string_view name;
        std::string_view shortName; // empty: none
        std::string_view value; // empty: the option takes no value
        std::string_view meaning; // a '\n' continues on the next line of the help
    };

    // Every option, in the order --help lists them.
    // clang-format off
    constexpr std::array options {
        OptionEntry { Option::depth, "--depth", "", "D", "depth of the snowflake, 0 to 12; required" },
        OptionEntry { Option::client, "--client", "", "WxH", "client area of the window; default 727x580" },
        OptionEntry { Option::outer, "--outer", "", "WxH", "outer size of the window, frame included; default the client\nsize plus the default window's frame of 8x39 (735x619)" },
        OptionEntry { Option::panel, "--panel", "", "N", "width of the panel at the left; default 65" },
        OptionEntry { Option::collapsed, "--collapsed", "", "", "draw as the window does, leaving out each LineTo that repeats\nthe point before it; default for --png and --output" },
        OptionEntry { Option::everyCall, "--every-call", "", "", "draw every LineTo of the recursion; default for the listing" },
        OptionEntry { Option::summary, "--summary", "", "", "print the number of calls of each kind, the final point as hex\nfloats and the FNV-1a hash of the listing instead of the listing" },
        OptionEntry { Option::png, "--png", "", "FILE", "paint the whole client area into the PNG file FILE" },
        OptionEntry { Option::output, "--output", "-o", "FILE", "write the drawing area, as the window's \"Bild speichern\" does,\ninto FILE; its extension chooses the format: .png, .ppm, .bmp,\n.svg or .pdf (a page of the area at 96 pixels per inch)" },
        OptionEntry { Option::time, "--time", "", "N", "press N times as the window does, on an offscreen surface of the\nwindow's kind; print the first press's time and the median,\nminimum and maximum of the others in ms" },
        OptionEntry { Option::help, "--help", "-h", "", "print this help and exit" },
        OptionEntry { Option::version, "--version", "", "", "print the version and exit" },
    };
    // clang-format on

    constexpr std::array<std::string_view, 5> outputExtensions { "png", "ppm", "bmp", "svg",
        "pdf" };

    const OptionEntry* findOption(std::string_view argument)
    {
        const auto found = std::find_if(options.begin(), options.end(), [&](const OptionEntry& o) {
            return argument == o.name || (!o.shortName.empty() && argument == o.shortName);
        });
        return found == options.end() ? nullptr : &*found;
    }

    // The user's text as it goes into an error message: control characters written as \xNN, so
    // that the message stays one line whatever was typed.
    std::string printable(std::string_view text)
    {
        std::string out;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f) {
                static constexpr char hex[] = "0123456789abcdef";
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
            } else {
                out += c;
            }
        }
        return out;
    }

    // A non-negative decimal 32-bit integer, all of the text and nothing else.
    std::optional<std::int32_t> parseCount(
        std::string_view option, std::string_view text, std::string& error)
    {
        if (text.empty() || (text.front() != '-' && (text.front() < '0' || text.front() > '9'))) {
            error = std::string(option) + ": '" + printable(text) + "' is not a number";
            return std::nullopt;
        }
        std::int64_t value = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (status == std::errc::invalid_argument || end != text.data() + text.size()) {
            error = std::string(option) + ": '" + printable(text) + "' is not a number";
            return std::nullopt;
        }
        if (status == std::errc::result_out_of_range
            || value > std::numeric_limits<std::int32_t>::max()
            || value < std::numeric_limits<std::int32_t>::min()) {
            error = std::string(option) + ": '" + printable(text) + "' is not a 32-bit integer";
            return std::nullopt;
        }
        if (value < 0) {
            error = std::string(option) + ": '" + printable(text) + "' is negative";
            return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    }

    std::optional<PixelSize> parseSize(
        std::string_view option, std::string_view text, std::string& error)
    {
        const auto cross = text.find('x');
        if (cross == std::string_view::npos) {
            error = std::string(option) + ": '" + printable(text) + "' is not of the form WxH";
            return std::nullopt;
        }
        const auto width = parseCount(option, text.substr(0, cross), error);
        if (!width)
            return std::nullopt;
        const auto height = parseCount(option, text.substr(cross + 1), error);
        if (!height)
            return std::nullopt;
        return PixelSize { *width, *height };
    }

    // The extension of a file name's last part, in lower case; empty when it has none.
    std::string extension(std::string_view path)
    {
        const auto slash = path.rfind('/');
        const std::string_view name
            = slash == std::string_view::npos ? path : path.substr(slash + 1);
        const auto dot = name.rfind('.');
        if (dot == std::string_view::npos || dot == 0)
            return {};
        std::string suffix(name.substr(dot + 1));
        for (char& c : suffix)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return suffix;
    }

    std::optional<std::string> fileName(
        std::string_view option, std::string_view value, std::string& error)
    {
        if (value.empty()) {
            error = std::string(option) + " needs a file name";
            return std::nullopt;
        }
        return std::string(value);
    }

} // namespace

TraceArguments parseTraceArguments(std::span<const std::string_view> arguments)
{
    TraceArguments result;
    TraceOptions parsed;
    bool haveDepth = false;
    bool haveOuter = false;
    std::optional<Drawing> drawing;
    std::string_view drawingOption;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const OptionEntry* entry = findOption(arguments[i]);
        if (!entry) {
            result.error = "unknown option '" + printable(arguments[i]) + "'";
            return result;
        }
        std::string_view value;
        if (!entry->value.empty()) {
            if (i + 1 == arguments.size()) {
                result.error = std::string(entry->name) + " needs a value";
                return result;
            }
            value = arguments[++i];
        }
        std::string& error = result.error;

        switch (entry->option) {
        case Option::help:
            result.help = true;
            return result;
        case Option::version:
            result.version = true;
            return result;
        case Option::depth: {
            const auto depth = parseCount(entry->name, value, error);
            if (!depth)
                return result;
            if (*depth > maxDepth) {
                error
                    = "--depth: " + printable(value) + " is outside 0.." + std::to_string(maxDepth);
                return result;
            }
            parsed.depth = *depth;
            haveDepth = true;
            break;
        }
        case Option::client: {
            const auto size = parseSize(entry->name, value, error);
            if (!size)
                return result;
            parsed.window.client = *size;
            break;
        }
        case Option::outer: {
            const auto size = parseSize(entry->name, value, error);
            if (!size)
                return result;
            parsed.window.outer = *size;
            haveOuter = true;
            break;
        }
        case Option::panel: {
            const auto panel = parseCount(entry->name, value, error);
            if (!panel)
                return result;
            parsed.window.panel = *panel;
            break;
        }
        case Option::collapsed:
        case Option::everyCall: {
            const Drawing chosen
                = entry->option == Option::collapsed ? Drawing::collapsed : Drawing::everyCall;
            if (drawing && *drawing != chosen) {
                error = std::string(drawingOption) + " and " + std::string(entry->name)
                    + " exclude each other";
                return result;
            }
            drawing = chosen;
            drawingOption = entry->name;
            break;
        }
        case Option::summary:
            parsed.summary = true;
            break;
        case Option::png: {
            const auto name = fileName(entry->name, value, error);
            if (!name)
                return result;
            parsed.png = *name;
            break;
        }
        case Option::output: {
            const auto name = fileName(entry->name, value, error);
            if (!name)
                return result;
            const std::string suffix = extension(*name);
            if (std::find(outputExtensions.begin(), outputExtensions.end(), suffix)
                == outputExtensions.end()) {
                error = "--output: '" + printable(*name)
                    + "' has no known extension (.png, .ppm, .bmp, .svg or .pdf)";
                return result;
            }
            parsed.output = *name;
            break;
        }
        case Option::time: {
            const auto presses = parseCount(entry->name, value, error);
            if (!presses)
                return result;
            if (*presses == 0) {
                error = "--time: needs at least one press";
                return result;
            }
            parsed.timedPresses = *presses;
            break;
        }
        }
    }

    if (!haveDepth) {
        result.error = "--depth is required";
        return result;
    }
    // At most one of the three outputs besides the listing.
    std::vector<std::string_view> outputs;
    if (parsed.summary)
        outputs.push_back("--summary");
    if (!parsed.png.empty())
        outputs.push_back("--png");
    if (!parsed.output.empty())
        outputs.push_back("--output");
    if (parsed.timedPresses > 0)
        outputs.push_back("--time");
    if (outputs.size() > 1) {
        result.error
            = std::string(outputs[0]) + " and " + std::string(outputs[1]) + " exclude each other";
        return result;
    }
    if ((!parsed.output.empty() || parsed.timedPresses > 0) && drawing == Drawing::everyCall) {
        const std::string other = parsed.output.empty() ? "--time" : "--output";
        result.error = "--every-call and " + other + " exclude each other: " + other
            + " draws as the window does";
        return result;
    }
    if (!haveOuter) {
        const std::int64_t width = std::int64_t(parsed.window.client.width) + defaultFrame.width;
        const std::int64_t height = std::int64_t(parsed.window.client.height) + defaultFrame.height;
        constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
        if (width > largest || height > largest) {
            result.error = "--client: no room for the default frame of 8x39 round it; give --outer";
            return result;
        }
        parsed.window.outer = { std::int32_t(width), std::int32_t(height) };
    }
    const bool picture = !parsed.png.empty() || !parsed.output.empty();
    parsed.drawing = drawing.value_or(picture ? Drawing::collapsed : Drawing::everyCall);
    result.options = parsed;
    return result;
}

std::string traceHelp()
{
    std::string text(traceUsage);
    text += "\n       frostelle-trace --help | --version\n\n"
            "Draws one press of \"Zeichnen\" of the Frostelle window without a window. Prints\n"
            "every canvas call of the press, one a line (Rectangle(0, 0, 735, 619),\n"
            "MoveTo(150, 146), LineTo(314, 146), ...), or a summary of them, or paints the\n"
            "press into a picture file.\n\nOptions:\n";
    constexpr std::size_t column = 23;
    for (const OptionEntry& entry : options) {
        std::string left = "  ";
        if (!entry.shortName.empty())
            left += std::string(entry.shortName) + ", ";
        left += entry.name;
        if (!entry.value.empty())
            left += " " + std::string(entry.value);
        left.resize(std::max(column, left.size() + 2), ' ');
        text += left;
        for (const char c : entry.meaning) {
            if (c == '\n')
                text += "\n" + std::string(column, ' ');
            else
                text += c;
        }
        text += '\n';
    }
    text += "\nExit status: 0 when done, 1 when the output could not be written or the\n"
            "picture could not be made, 2 for bad arguments.\n";
    return text;
}

} // namespace frostelle
