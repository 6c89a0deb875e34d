/*
 * Turns the command line into either a complete TraceOptions or a one-line error, and composes the
 * help text. Both work from one constant table: the parser looks each option up in it, and the
 * help prints its rows in order. Parsing has two phases that share a Given record: each option is
 * read and stored on its own, then, after the last argument, the rules that span several options
 * are checked and the dependent defaults filled in. Between these steps an empty error string
 * means success, and the first error ends the parse.
 */
#include "TraceArguments.h"

#include "PictureFormats.h"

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

    // One row of the table. The value field also steers the parser: when it is empty the next
    // argument is not consumed, so an option that needs a value must have a placeholder here.
    struct OptionEntry {
        Option option;
        std::string_view name;
        std::string_view shortName; // empty: none
        std::string_view value; // empty: the option takes no value
        std::string_view meaning; // a '\n' continues on the next line of the help
    };

    // Every option, in the order --help lists them; the help wraps the meanings.
    // clang-format off
    constexpr std::array options {
        OptionEntry { Option::depth, "--depth", "", "D", "depth of the snowflake, 0 to 12; required" },
        OptionEntry { Option::client, "--client", "", "WxH", "client area of the window; default 727x580" },
        OptionEntry { Option::outer, "--outer", "", "WxH", "outer size of the window, frame included; default the client size plus the default window's frame of 8x39 (735x619)" },
        OptionEntry { Option::panel, "--panel", "", "N", "width of the panel at the left; default 65" },
        OptionEntry { Option::collapsed, "--collapsed", "", "", "draw as the window does, leaving out each LineTo that repeats the point before it; default for --png and --output" },
        OptionEntry { Option::everyCall, "--every-call", "", "", "draw every LineTo of the recursion; default for the listing" },
        OptionEntry { Option::summary, "--summary", "", "", "print the number of calls of each kind, the final point as hex floats and the FNV-1a hash of the listing instead of the listing" },
        OptionEntry { Option::png, "--png", "", "FILE", "paint the whole client area, the panel's part included, into the PNG file FILE" },
        // The help adds the formats of the table.
        OptionEntry { Option::output, "--output", "-o", "FILE", "write the drawing area, the client area right of the panel, into FILE as the window's \"Bild speichern\" saves it (a PDF is a page of the area at 96 pixels per inch); the extension chooses the format:" },
        OptionEntry { Option::time, "--time", "", "N", "press N times as the window does, on an offscreen surface of the window's kind; print the first press's time and the median, minimum and maximum of the others in ms" },
        OptionEntry { Option::help, "--help", "-h", "", "print this help and exit" },
        OptionEntry { Option::version, "--version", "", "", "print the version and exit" },
    };
    // clang-format on

    // ".png, .ppm, ... or .pdf"
    std::string knownExtensions()
    {
        return formatList(
            [](const PictureFormatEntry& entry) { return "." + std::string(entry.extension); },
            false);
    }

    // Only the whole argument matches, so neither --depth=3 nor a shortened --dep is found. The
    // result points into the constant table and stays valid for the whole run.
    const OptionEntry* findOption(std::string_view argument)
    {
        const auto found = std::find_if(options.begin(), options.end(), [&](const OptionEntry& o) {
            // Without the test for an empty short name, an empty argument would match the first
            // row that has none, --depth.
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
            // Plain char may be signed. As an unsigned char, a UTF-8 byte such as 0xc3 is 195 and
            // passes through unchanged instead of comparing below 0x20.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f) {
                static constexpr char hex[] = "0123456789abcdef";
                out += "\\x";
                // High half first: a tab, 0x09, becomes \x09.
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
        // A leading minus is let through so that -5 is reported as negative further down, not as
        // something that is no number.
        if (text.empty() || (text.front() != '-' && (text.front() < '0' || text.front() > '9'))) {
            error = std::string(option) + ": '" + printable(text) + "' is not a number";
            return std::nullopt;
        }
        std::int64_t value = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A lone minus gives invalid_argument, and 12a stops at the a, short of the end. On
        // overflow from_chars still moves past all the digits, so a number that is merely too
        // large gets by here and receives the range message below.
        if (status == std::errc::invalid_argument || end != text.data() + text.size()) {
            error = std::string(option) + ": '" + printable(text) + "' is not a number";
            return std::nullopt;
        }
        // Two ways to be too large: 4294967296 fits the 64-bit value and fails the comparison,
        // while 99999999999999999999 does not fit and leaves value at 0, so only the status
        // reveals it.
        if (status == std::errc::result_out_of_range
            || value > std::numeric_limits<std::int32_t>::max()
            || value < std::numeric_limits<std::int32_t>::min()) {
            error = std::string(option) + ": '" + printable(text) + "' is not a 32-bit integer";
            return std::nullopt;
        }
        // -0 reads as 0 and is accepted; -3000000000 has already been refused as not 32-bit.
        if (value < 0) {
            error = std::string(option) + ": '" + printable(text) + "' is negative";
            return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    }

    // Splits at the first x, so 800x600 gives 800 and 600, while 1x2x3 fails because its height
    // text is 2x3. The error quotes just the half that failed. Zero is accepted on either side.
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

    // An empty name has to be refused because an empty string in TraceOptions stands for an option
    // that was not given.
    std::optional<std::string> fileName(
        std::string_view option, std::string_view value, std::string& error)
    {
        if (value.empty()) {
            error = std::string(option) + " needs a file name";
            return std::nullopt;
        }
        return std::string(value);
    }

    // What the arguments have said so far, before the defaults that depend on all of them.
    struct Given {
        TraceOptions options;
        // Depth 0 is a valid request and also the field's initial value, so a flag is needed to
        // tell whether --depth was given.
        bool depth = false;
        bool outer = false;
        std::optional<Drawing> drawing;
        // Views a name in the constant table, so it stays valid however long Given lives.
        std::string_view drawingOption; // the option that chose the drawing
    };

    // Each step below returns the error message, or nothing when the arguments are fine.
    using Error = std::string;

    Error readDepth(std::string_view value, Given& given)
    {
        Error error;
        const auto depth = parseCount("--depth", value, error);
        if (!depth)
            return error;
        // parseCount has already ruled out negative numbers, which leaves the upper bound: 12
        // passes, 13 does not.
        if (*depth > maxDepth)
            return "--depth: " + printable(value) + " is outside 0.." + std::to_string(maxDepth);
        given.options.depth = *depth;
        given.depth = true;
        return {};
    }

    // Giving the same choice twice is accepted; the opposite choice is an error that names both
    // options in the order they were typed.
    Error chooseDrawing(const OptionEntry& entry, Given& given)
    {
        const Drawing chosen
            = entry.option == Option::collapsed ? Drawing::collapsed : Drawing::everyCall;
        if (given.drawing && *given.drawing != chosen)
            return std::string(given.drawingOption) + " and " + std::string(entry.name)
                + " exclude each other";
        given.drawing = chosen;
        given.drawingOption = entry.name;
        return {};
    }

    Error readPictureFile(const OptionEntry& entry, std::string_view value, Given& given)
    {
        Error error;
        const auto name = fileName(entry.name, value, error);
        if (!name)
            return error;
        if (entry.option == Option::png) {
            given.options.clientPng = *name;
            return {};
        }
        // writeDrawingArea dereferences the result of formatOfFileName for this name without
        // testing it, so a name without a known format must not get past this point. --png needs
        // no such check, since its file is written as PNG whatever the extension.
        if (!formatOfFileName(*name))
            return "--output: '" + printable(*name) + "' has no known extension ("
                + knownExtensions() + ")";
        given.options.drawingAreaFile = *name;
        return {};
    }

    Error readTime(std::string_view value, Given& given)
    {
        Error error;
        const auto presses = parseCount("--time", value, error);
        if (!presses)
            return error;
        // Zero in timedPresses means that no timing was asked for, and timePresses reads the first
        // measurement unconditionally, so at least one press is required.
        if (*presses == 0)
            return "--time: needs at least one press";
        given.options.timedPresses = *presses;
        return {};
    }

    // One option and its value, if it takes one.
    Error readOption(const OptionEntry& entry, std::string_view value, Given& given)
    {
        // Stays empty unless one of the parse functions fills it, so returning it serves for
        // success and failure alike.
        Error error;
        WindowGeometry& window = given.options.window;
        switch (entry.option) {
        case Option::depth:
            return readDepth(value, given);
        case Option::client:
        case Option::outer: {
            const auto size = parseSize(entry.name, value, error);
            if (size && entry.option == Option::client)
                window.client = *size;
            if (size && entry.option == Option::outer) {
                window.outer = *size;
                given.outer = true;
            }
            return error;
        }
        case Option::panel:
            if (const auto panel = parseCount(entry.name, value, error))
                window.panel = *panel;
            return error;
        case Option::collapsed:
        case Option::everyCall:
            return chooseDrawing(entry, given);
        case Option::summary:
            given.options.summary = true;
            return {};
        case Option::png:
        case Option::output:
            return readPictureFile(entry, value, given);
        case Option::time:
            return readTime(value, given);
        case Option::help:
        case Option::version:
            break; // answered before the other options are read
        }
        return {};
    }

    // At most one of the outputs besides the listing, and the drawing they need.
    Error checkOutputs(const Given& given)
    {
        const TraceOptions& chosen = given.options;
        // Filled in a fixed order, not the order typed: --png a.png --summary is reported as
        // --summary and --png. With three outputs the message names the first two.
        std::vector<std::string_view> outputs;
        if (chosen.summary)
            outputs.push_back("--summary");
        if (!chosen.clientPng.empty())
            outputs.push_back("--png");
        if (!chosen.drawingAreaFile.empty())
            outputs.push_back("--output");
        if (chosen.timedPresses > 0)
            outputs.push_back("--time");
        if (outputs.size() > 1)
            return std::string(outputs[0]) + " and " + std::string(outputs[1])
                + " exclude each other";
        // An empty optional does not equal any value, so this catches only an explicit
        // --every-call. --png is left out because it can paint either drawing.
        if ((!chosen.drawingAreaFile.empty() || chosen.timedPresses > 0)
            && given.drawing == Drawing::everyCall) {
            // At most one output is left after the check above, so without an --output file it
            // must be --time.
            const std::string other = chosen.drawingAreaFile.empty() ? "--time" : "--output";
            return "--every-call and " + other + " exclude each other: " + other
                + " draws as the window does";
        }
        return {};
    }

    // Without --outer, the client area in the default window's frame.
    Error addDefaultFrame(WindowGeometry& window)
    {
        // Added in 64 bits, because a client side may be as large as 2147483647 and the frame
        // would overflow 32 bits. The widest client that still fits is 2147483639.
        const std::int64_t width = std::int64_t(window.client.width) + defaultFrame.width;
        const std::int64_t height = std::int64_t(window.client.height) + defaultFrame.height;
        constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
        // The message spells out the frame's size, as the help does for --outer, so both texts
        // have to follow a change of defaultFrame.
        if (width > largest || height > largest)
            return "--client: no room for the default frame of 8x39 round it; give --outer";
        window.outer = { std::int32_t(width), std::int32_t(height) };
        return {};
    }

    // What all the arguments together ask for, once each has been read.
    Error complete(Given& given)
    {
        if (!given.depth)
            return "--depth is required";
        if (Error error = checkOutputs(given); !error.empty())
            return error;
        // Decided only after every option has been read, so --client and --outer may come in
        // either order.
        if (!given.outer) {
            if (Error error = addDefaultFrame(given.options.window); !error.empty())
                return error;
        }
        // --time does not count as a picture here; timePresses does not read the drawing field.
        const bool picture
            = !given.options.clientPng.empty() || !given.options.drawingAreaFile.empty();
        given.options.drawing
            = given.drawing.value_or(picture ? Drawing::collapsed : Drawing::everyCall);
        return {};
    }

    // The text wrapped into lines of at most width characters, each after indent spaces but the
    // first.
    std::string wrapped(std::string_view text, std::size_t indent, std::size_t width)
    {
        std::string out;
        // Counts the characters on the current line without the indent, so width is the room to
        // the right of it.
        std::size_t line = 0;
        while (!text.empty()) {
            const std::size_t space = text.find(' ');
            // With no space left, the count is npos and substr takes the rest as the last word;
            // text then becomes empty and ends the loop.
            const std::string_view word = text.substr(0, space);
            text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
            // The 1 is the space before the word: at width 56, a line of 50 takes a word of 5 but
            // not one of 6. A word longer than the width gets a line of its own and overruns it,
            // and testing line keeps an empty line from preceding it at the start.
            if (line > 0 && line + 1 + word.size() > width) {
                out += '\n' + std::string(indent, ' ');
                line = 0;
            } else if (line > 0) {
                out += ' ';
                ++line;
            }
            out += word;
            line += word.size();
        }
        return out;
    }

} // namespace

// Options are filled in only at the very end, so every earlier return leaves them empty. --help
// and --version end the parse where they stand: they need no --depth and hide whatever follows,
// but an error before them is reported instead.
TraceArguments parseTraceArguments(std::span<const std::string_view> arguments)
{
    TraceArguments result;
    Given given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const OptionEntry* entry = findOption(arguments[i]);
        if (!entry) {
            result.error = "unknown option '" + printable(arguments[i]) + "'";
            return result;
        }
        result.help = entry->option == Option::help;
        result.version = entry->option == Option::version;
        if (result.help || result.version)
            return result;
        std::string_view value;
        if (!entry->value.empty()) {
            if (i + 1 == arguments.size()) {
                result.error = std::string(entry->name) + " needs a value";
                return result;
            }
            // Takes the next argument whatever it looks like, so --depth --png complains that
            // '--png' is not a number. Advancing i keeps the loop from reading the value as an
            // option.
            value = arguments[++i];
        }
        result.error = readOption(*entry, value, given);
        if (!result.error.empty())
            return result;
    }
    result.error = complete(given);
    if (result.error.empty())
        result.options = given.options;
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
    // Meanings start after 23 characters, which leaves them 79 - 23 = 56 a line.
    constexpr std::size_t column = 23, width = 79;
    for (const OptionEntry& entry : options) {
        std::string left = "  ";
        if (!entry.shortName.empty())
            left += std::string(entry.shortName) + ", ";
        left += entry.name;
        if (!entry.value.empty())
            left += " " + std::string(entry.value);
        // Pads to the column but keeps at least two spaces. The longest left part, that of
        // --output, has 19 characters; one of more than 21 would push its first line to the right
        // without wrapped() allowing for it.
        left.resize(std::max(column, left.size() + 2), ' ');
        std::string meaning(entry.meaning);
        // Added before wrapping so that the list is broken into lines with the rest. The error for
        // an unknown extension uses the same list.
        if (entry.option == Option::output)
            meaning += ' ' + knownExtensions();
        text += left + wrapped(meaning, column, width - column) + '\n';
    }
    text += "\nExit status: 0 when done, 1 when the output could not be written or the\n"
            "picture could not be made, 2 for bad arguments.\n";
    return text;
}

} // namespace frostelle
