#include "TraceArguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace frostelle {
namespace {

    TraceArguments parse(std::vector<std::string_view> arguments)
    {
        return parseTraceArguments(arguments);
    }

    TEST(TraceArgumentsTest, DefaultsAreTheOpeningWindow)
    {
        const auto parsed = parse({ "--depth", "3" });
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->depth, 3);
        EXPECT_EQ(parsed.options->window, (WindowGeometry { { 727, 580 }, { 735, 619 }, 65 }));
        EXPECT_EQ(parsed.options->drawing, Drawing::everyCall);
        EXPECT_FALSE(parsed.options->summary);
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
        const auto parsed = parse({ "--client", "100x0", "--outer", "2147483647x1", "--panel", "0",
            "--summary", "--collapsed", "--depth", "12" });
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->depth, 12);
        EXPECT_EQ(parsed.options->window, (WindowGeometry { { 100, 0 }, { 2147483647, 1 }, 0 }));
        EXPECT_TRUE(parsed.options->summary);
        EXPECT_EQ(parsed.options->drawing, Drawing::collapsed);
    }

    struct BadArguments {
        std::vector<std::string_view> arguments;
        std::string_view error;

        friend void PrintTo(const BadArguments& bad, std::ostream* out) { *out << bad.error; }
    };

    class TraceArgumentsErrorTest : public testing::TestWithParam<BadArguments> { };

    TEST_P(TraceArgumentsErrorTest, NamesTheProblem)
    {
        const auto parsed = parse(GetParam().arguments);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error, GetParam().error);
    }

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
                "--summary, --png and --time exclude each other" },
            BadArguments { { "--depth", "1", "--png", "a.png", "--time", "3" },
                "--summary, --png and --time exclude each other" },
            BadArguments { { "--depth", "1", "--png", "a.png", "--summary" },
                "--summary, --png and --time exclude each other" },
            BadArguments { { "--\n" }, "unknown option '--\\x0a'" },
            BadArguments { { "--depth", "1\x1b[2J" }, "--depth: '1\\x1b[2J' is not a number" }));

    TEST(TraceArgumentsTest, HelpIsNotAnError)
    {
        const auto parsed = parse({ "--help" });
        EXPECT_TRUE(parsed.help);
        EXPECT_TRUE(parsed.error.empty());
    }

} // namespace
} // namespace frostelle
