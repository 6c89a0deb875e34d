#include "TraceArguments.h"

#include <charconv>
#include <limits>

namespace frostelle {
namespace {

    constexpr int maximumDepth = 12;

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

} // namespace

TraceArguments parseTraceArguments(std::span<const std::string_view> arguments)
{
    TraceArguments result;
    TraceOptions options;
    bool haveDepth = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option == "--help" || option == "-h") {
            result.help = true;
            return result;
        }
        if (option == "--summary") {
            options.summary = true;
            continue;
        }
        if (option == "--collapsed") {
            options.drawing = Drawing::collapsed;
            continue;
        }
        if (option != "--depth" && option != "--client" && option != "--outer"
            && option != "--panel" && option != "--png" && option != "--time") {
            result.error = "unknown option '" + printable(option) + "'";
            return result;
        }
        if (i + 1 == arguments.size()) {
            result.error = std::string(option) + " needs a value";
            return result;
        }
        const std::string_view value = arguments[++i];

        if (option == "--depth") {
            const auto depth = parseCount(option, value, result.error);
            if (!depth)
                return result;
            if (*depth > maximumDepth) {
                result.error = "--depth: " + printable(value) + " is outside 0..12";
                return result;
            }
            options.depth = *depth;
            haveDepth = true;
        } else if (option == "--panel") {
            const auto panel = parseCount(option, value, result.error);
            if (!panel)
                return result;
            options.window.panel = *panel;
        } else if (option == "--time") {
            const auto presses = parseCount(option, value, result.error);
            if (!presses)
                return result;
            if (*presses == 0) {
                result.error = "--time: needs at least one press";
                return result;
            }
            options.timedPresses = *presses;
        } else if (option == "--png") {
            if (value.empty()) {
                result.error = "--png needs a file name";
                return result;
            }
            options.png = value;
        } else {
            const auto size = parseSize(option, value, result.error);
            if (!size)
                return result;
            (option == "--client" ? options.window.client : options.window.outer) = *size;
        }
    }

    if (!haveDepth) {
        result.error = "--depth is required";
        return result;
    }
    if (int(options.summary) + int(!options.png.empty()) + int(options.timedPresses > 0) > 1) {
        result.error = "--summary, --png and --time exclude each other";
        return result;
    }
    result.options = options;
    return result;
}

} // namespace frostelle
