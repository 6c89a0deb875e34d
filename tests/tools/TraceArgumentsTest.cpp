/*
 * Feeds argument lists to parseTraceArguments and checks which of its outcomes comes back:
 * options, a line of error, or a request for help or the version. Nearly every test goes through
 * parse() and, where options are expected, asserts that they exist before reading them. The
 * accepted cases pin defaults, limits and the drawing mode that follows from the output; the
 * refused ones form a parameter table that compares whole messages. Expectations about file
 * extensions are built from pictureFormats, the table the other format lists share, so a format
 * added there is covered without an edit here.
 */
#include "TraceArguments.h"

#include "PictureFormats.h"
#include "UnknownExtension.h"

#include <gtest/gtest.h>

#include <vector>

namespace frostelle {
namespace {

    // Taking a vector lets a test write the arguments as a braced list. The vector is gone when
    // this returns, but the characters its views point to belong to the caller.
    TraceArguments parse(std::vector<std::string_view> arguments)
    {
        return parseTraceArguments(arguments);
    }

    TEST(TraceArgumentsTest, DefaultsAreTheOpeningWindow)
    {
        const auto parsed = parse({ "--depth", "3" });
        // ASSERT rather than EXPECT, because the lines below dereference options, which is empty
        // after an error.
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->depth, 3);
        // The outer size is the client's plus a frame of 8x39: 727 + 8 = 735 and 580 + 39 = 619.
        EXPECT_EQ(parsed.options->window, (WindowGeometry { { 727, 580 }, { 735, 619 }, 65 }));
        EXPECT_EQ(parsed.options->drawing, Drawing::everyCall);
        EXPECT_FALSE(parsed.options->summary);
        // Zero means that no timing was asked for; it can't be typed, since --time 0 is refused in
        // the error table.
        EXPECT_EQ(parsed.options->timedPresses, 0);
    }

    TEST(TraceArgumentsTest, ReadsTheNumberOfTimedPresses)
    {
        const auto parsed = parse({ "--depth", "12", "--time", "20", "--client", "3840x2160" });
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->timedPresses, 20);
        EXPECT_EQ(parsed.options->window.client, (PixelSize { 3840, 2160 }));
    }

    TEST(TraceArgumentsTest, ReadsEverySetting)
    {
        // Values at the ends of their ranges: a client height and a panel of 0, an outer width of
        // 2147483647, the largest 32-bit integer, and the greatest depth, 12.
        const auto parsed = parse({ "--client", "100x0", "--outer", "2147483647x1", "--panel", "0",
            "--summary", "--collapsed", "--depth", "12" });
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->depth, 12);
        EXPECT_EQ(parsed.options->window, (WindowGeometry { { 100, 0 }, { 2147483647, 1 }, 0 }));
        EXPECT_TRUE(parsed.options->summary);
        EXPECT_EQ(parsed.options->drawing, Drawing::collapsed);
    }

    TEST(TraceArgumentsTest, ClientAloneGetsTheDefaultFrame)
    {
        const auto parsed = parse({ "--depth", "1", "--client", "1000x800" });
        ASSERT_TRUE(parsed.options) << parsed.error;
        // The frame is added to the client given, not to the default one: 1000 + 8 and 800 + 39.
        EXPECT_EQ(parsed.options->window.outer, (PixelSize { 1008, 839 }));
        // --outer stands before --client here, so a client read later must not replace it with the
        // derived size. An outer size smaller than the client is accepted.
        const auto given = parse({ "--depth", "1", "--outer", "50x60", "--client", "1000x800" });
        ASSERT_TRUE(given.options) << given.error;
        EXPECT_EQ(given.options->window.outer, (PixelSize { 50, 60 }));
    }

    struct DrawingCase {
        std::vector<std::string_view> arguments;
        Drawing drawing;
    };

    // The listing is the reference unless asked; pictures are drawn as the window draws them.
    TEST(TraceArgumentsTest, DrawingFollowsTheOutput)
    {
        // clang-format off
        const DrawingCase cases[] = {
            { { "--depth", "2" }, Drawing::everyCall },
            { { "--depth", "2", "--collapsed" }, Drawing::collapsed },
            { { "--depth", "2", "--png", "a.png" }, Drawing::collapsed },
            { { "--depth", "2", "--png", "a.png", "--every-call" }, Drawing::everyCall },
            { { "--depth", "2", "-o", "a.svg" }, Drawing::collapsed },
            { { "--depth", "2", "--output", "a.bmp", "--collapsed" }, Drawing::collapsed },
        };
        // clang-format on
        for (const DrawingCase& c : cases) {
            const auto parsed = parse(c.arguments);
            ASSERT_TRUE(parsed.options) << parsed.error;
            EXPECT_EQ(parsed.options->drawing, c.drawing) << c.arguments.back();
        }
    }

    TEST(TraceArgumentsTest, OutputTakesKnownExtensionsInAnyCase)
    {
        // Some names have a dot in their directory part too, so the extension has to be taken from
        // the end of the name.
        for (const std::string_view name :
            { "a.png", "b.PPM", "dir.d/c.bmp", "./d.Svg", "e.pdf", "F.PDF" }) {
            const auto parsed = parse({ "--depth", "0", "-o", name });
            ASSERT_TRUE(parsed.options) << parsed.error;
            // The name keeps the case it was typed in; case is ignored just for recognising the
            // extension.
            EXPECT_EQ(parsed.options->drawingAreaFile, name);
            EXPECT_TRUE(parsed.options->clientPng.empty());
        }
        // And every format the export writes, which the help names.
        const std::string help = traceHelp();
        for (const PictureFormatEntry& entry : pictureFormats) {
            std::string upper(entry.extension);
            // Shifts ASCII letters alone, whatever the locale: svg becomes SVG, and a digit would
            // stay as it is.
            for (char& c : upper)
                c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            // The list owns its strings until the loop ends, so the view passed to parse() stays
            // valid.
            for (const std::string& name : { "a." + std::string(entry.extension), "b." + upper }) {
                const auto parsed = parse({ "--depth", "0", "-o", name });
                EXPECT_TRUE(parsed.options) << parsed.error;
            }
            // Searched with its dot, so that the bare letters inside another word don't count.
            EXPECT_NE(help.find("." + std::string(entry.extension)), std::string::npos)
                << entry.extension;
        }
    }

    struct BadArguments {
        std::vector<std::string_view> arguments;
        std::string error;

        // GoogleTest finds this by argument-dependent lookup when it prints a parameter; without
        // it, a failing row would be shown as raw bytes.
        friend void PrintTo(const BadArguments& bad, std::ostream* out) { *out << bad.error; }
    };

    // The error of a name without a known extension lists every extension of the table.
    std::string noKnownExtension(std::string_view name)
    {
        // The false asks for every format, not just those the save dialog offers.
        return "--output: '" + std::string(name) + "' has no known extension ("
            + formatList(
                [](const PictureFormatEntry& entry) { return "." + std::string(entry.extension); },
                false)
            + ")";
    }
    // A named constant because the table's rows hold views: a string built within a row would be
    // destroyed before its test runs.
    const std::string unknownName = "bild." + std::string(test::unknownExtension());

    class TraceArgumentsErrorTest : public testing::TestWithParam<BadArguments> { };

    TEST_P(TraceArgumentsErrorTest, NamesTheProblem)
    {
        const auto parsed = parse(GetParam().arguments);
        EXPECT_FALSE(parsed.options);
        // Comparing the whole text also fixes which problem is reported: '--\n' comes without
        // --depth, yet the unknown option is named. Messages about a pair keep one order however
        // the options were typed, as in --time 3 --summary.
        EXPECT_EQ(parsed.error, GetParam().error);
    }

    // Rows are named by their index, so one inserted midway renumbers those after it. Several sit
    // just past a limit: depth 13, an outer height of 2147483648, and a client width of
    // 2147483640, which with the frame's 8 comes to 2147483648, one more than 32 bits hold.
    // Control characters are expected as escapes, which keeps the error on one line.
    INSTANTIATE_TEST_SUITE_P(Cases, TraceArgumentsErrorTest,
        testing::Values(BadArguments { {}, "--depth is required" },
            BadArguments { { "--depth" }, "--depth needs a value" },
            BadArguments { { "--depth", "3", "--fast" }, "unknown option '--fast'" },
            BadArguments { { "--depth", "three" }, "--depth: 'three' is not a number" },
            BadArguments { { "--depth", "3.0" }, "--depth: '3.0' is not a number" },
            BadArguments { { "--depth", "" }, "--depth: '' is not a number" },
            BadArguments { { "--depth", "13" }, "--depth: 13 is outside 0..12" },
            BadArguments { { "--depth", "-1" }, "--depth: '-1' is negative" },
            BadArguments {
                { "--depth", "99999999999" }, "--depth: '99999999999' is not a 32-bit integer" },
            BadArguments { { "--depth", "1", "--client", "-5x3" }, "--client: '-5' is negative" },
            BadArguments {
                { "--depth", "1", "--client", "5" }, "--client: '5' is not of the form WxH" },
            BadArguments { { "--depth", "1", "--outer", "5x2147483648" },
                "--outer: '2147483648' is not a 32-bit integer" },
            BadArguments { { "--depth", "1", "--panel", "+5" }, "--panel: '+5' is not a number" },
            BadArguments { { "--depth", "1", "--png", "" }, "--png needs a file name" },
            BadArguments { { "--depth", "1", "--time", "0" }, "--time: needs at least one press" },
            BadArguments { { "--depth", "1", "--time", "x" }, "--time: 'x' is not a number" },
            BadArguments { { "--depth", "1", "--time" }, "--time needs a value" },
            BadArguments { { "--depth", "1", "--time", "3", "--summary" },
                "--summary and --time exclude each other" },
            BadArguments { { "--depth", "1", "--png", "a.png", "--time", "3" },
                "--png and --time exclude each other" },
            BadArguments { { "--depth", "1", "-o", "a.svg", "--time", "3" },
                "--output and --time exclude each other" },
            BadArguments { { "--depth", "1", "--time", "3", "--every-call" },
                "--every-call and --time exclude each other: --time draws as the window does" },
            BadArguments { { "--\n" }, "unknown option '--\\x0a'" },
            BadArguments { { "--depth", "1", "-o" }, "--output needs a value" },
            BadArguments { { "--depth", "1", "-o", "" }, "--output needs a file name" },
            BadArguments { { "--depth", "1", "-o", unknownName }, noKnownExtension(unknownName) },
            BadArguments { { "--depth", "1", "-o", "png" }, noKnownExtension("png") },
            BadArguments {
                { "--depth", "1", "-o", "dir.svg/bild" }, noKnownExtension("dir.svg/bild") },
            BadArguments { { "--depth", "1", "-o", "a.png", "--png", "b.png" },
                "--png and --output exclude each other" },
            BadArguments { { "--depth", "1", "--summary", "-o", "a.png" },
                "--summary and --output exclude each other" },
            BadArguments { { "--depth", "1", "--summary", "--png", "a.png" },
                "--summary and --png exclude each other" },
            BadArguments { { "--depth", "1", "-o", "a.png", "--every-call" },
                "--every-call and --output exclude each other: --output draws as the window does" },
            BadArguments { { "--depth", "1", "--collapsed", "--every-call" },
                "--collapsed and --every-call exclude each other" },
            BadArguments { { "--depth", "1", "--client", "2147483640x5" },
                "--client: no room for the default frame of 8x39 round it; give --outer" },
            BadArguments { { "--depth", "1\x1b[2J" }, "--depth: '1\\x1b[2J' is not a number" }));

    TEST(TraceArgumentsTest, HelpAndVersionAreNotErrors)
    {
        for (const std::string_view help : { "--help", "-h" }) {
            // The unknown --bogus would be an error by itself; after a request for help it must
            // not be reported.
            const auto parsed = parse({ "--depth", "1", help, "--bogus" });
            EXPECT_TRUE(parsed.help);
            EXPECT_TRUE(parsed.error.empty());
        }
        // --depth is missing here, which must not count as an error when the version is asked for.
        const auto parsed = parse({ "--version" });
        EXPECT_TRUE(parsed.version);
        EXPECT_FALSE(parsed.help);
        EXPECT_TRUE(parsed.error.empty());
    }

    // Every option is in the help with a meaning, and every value-taking one with its value.
    TEST(TraceArgumentsTest, HelpNamesEveryOption)
    {
        // Each entry is searched with a newline before it, so a mention in running text doesn't
        // match, and its closing space requires something to follow the option.
        const std::string help = traceHelp();
        // clang-format off
        for (const std::string_view line : {
                 "  --depth D ", "  --client WxH ", "  --outer WxH ", "  --panel N ",
                 "  --collapsed ", "  --every-call ", "  --summary ", "  --png FILE ",
                 "  -o, --output FILE ", "  --time N ", "  -h, --help ", "  --version " }) {
            // clang-format on
            EXPECT_NE(help.find("\n" + std::string(line)), std::string::npos) << line;
        }
        // rfind from position 0 can match at the start alone, so this tests that the help begins
        // with the usage text.
        EXPECT_EQ(help.rfind(traceUsage, 0), 0u);
        EXPECT_NE(help.find("default 727x580"), std::string::npos);
        EXPECT_NE(help.find("8x39"), std::string::npos);
        EXPECT_NE(help.find("Exit status"), std::string::npos);
    }

} // namespace
} // namespace frostelle
