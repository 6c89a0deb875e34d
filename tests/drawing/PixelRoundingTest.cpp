#include "PixelRounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace frostelle {
namespace {

    constexpr std::int32_t outside = std::numeric_limits<std::int32_t>::min();

    struct Rounded {
        float value;
        std::int32_t pixel;
    };

    // Halves to even, and INT32_MIN for NaN and whatever lies outside the 32-bit range, which
    // the collapsed walk relies on: the whole of such a binade is one "pixel".
    // clang-format off
    const Rounded cases[] = {
        { 149.5f, 150 }, { 642.5f, 642 }, { 0.5f, 0 }, { -0.5f, 0 }, { 1.5f, 2 }, { -1.5f, -2 },
        { 2.5f, 2 }, { -2.5f, -2 }, { 0.49999997f, 0 }, { -0.0f, 0 }, { 1e-45f, 0 },
        { 146.21f, 146 }, { -146.5f, -146 }, { 8388607.5f, 8388608 }, { 8388606.5f, 8388606 },
        { 8388609.0f, 8388609 }, { 16777215.0f, 16777215 }, { 2147483520.0f, 2147483520 },
        { -2147483648.0f, outside }, { 2147483648.0f, outside }, { -2147483904.0f, outside },
        { 1e30f, outside }, { -1e30f, outside }, { INFINITY, outside }, { -INFINITY, outside },
        { NAN, outside }, { -NAN, outside },
    };
    // clang-format on

    TEST(PixelRoundingTest, HalvesGoToEvenAndOutsideIsInt32Min)
    {
        for (const Rounded& c : cases) {
            EXPECT_EQ(roundToPixel(c.value), c.pixel) << c.value;
            EXPECT_EQ(roundToPixelPortably(c.value), c.pixel) << c.value;
            EXPECT_EQ(roundToNearest(double(c.value)), c.pixel) << c.value;
            EXPECT_EQ(roundToNearestPortably(double(c.value)), c.pixel) << c.value;
        }
        // Doubles beyond the floats' reach: the last half below the range, and just past it.
        EXPECT_EQ(roundToNearestPortably(2147483646.5), 2147483646);
        EXPECT_EQ(roundToNearestPortably(2147483647.4), 2147483647);
        EXPECT_EQ(roundToNearestPortably(2147483647.5), outside);
        EXPECT_EQ(roundToNearestPortably(-2147483648.5), -2147483648);
        EXPECT_EQ(roundToNearestPortably(-2147483649.0), outside);
    }

    // Doubles a hair off a half, rounded once. Where the arithmetic is x87's (FLT_EVAL_METHOD
    // 2), a sum with 2^52 kept in 64 bits first lands on the half and then goes to even: the
    // rounding twice that the portable rounding must not do.
    TEST(PixelRoundingTest, DoublesNearAHalfRoundOnce)
    {
        // clang-format off
        const struct { double value; std::int32_t pixel; } doubles[] = {
            { 0.5 + 0x1p-13, 1 }, { -0.5 - 0x1p-13, -1 }, { 1.5 - 0x1p-13, 1 },
            { -1.5 + 0x1p-13, -1 }, { 2.5 + 0x1p-13, 3 }, { 642.5 - 0x1p-20, 642 },
            { 642.5 + 0x1p-20, 643 }, { 0x1p-1 + 0x1p-53, 1 }, { 1048575.5 + 0x1p-31, 1048576 },
        };
        // clang-format on
        for (const auto& c : doubles) {
            EXPECT_EQ(roundToNearestPortably(c.value), c.pixel) << std::hexfloat << c.value;
            EXPECT_EQ(roundToNearest(c.value), c.pixel) << std::hexfloat << c.value;
        }
    }

    // A float is rounded as the float it is, whatever wider value its sum had on the way: 0.5 +
    // 2^-30 is 0.5 as a float, which goes to 0, where the unrounded sum would go to 1.
    TEST(PixelRoundingTest, TheFloatItselfIsRounded)
    {
        volatile float half = 0.5f, hair = 0x1p-30f, nearHalf = 1.5f, below = -0x1p-30f;
        EXPECT_EQ(roundToPixelPortably(half + hair), 0);
        EXPECT_EQ(roundToPixel(half + hair), 0);
        EXPECT_EQ(roundToPixelPortably(nearHalf + below), 2);
        EXPECT_EQ(roundToPixel(nearHalf + below), 2);
    }

#if defined(__SSE2__)
    // The portable rounding against the processor's over a spread of every float: a stride
    // through all bit patterns, and each float near the halves up to 2^23.
    TEST(PixelRoundingTest, PortableRoundingIsTheProcessors)
    {
        std::size_t checked = 0, differing = 0;
        auto check = [&](float f) {
            ++checked;
            if (roundToPixelPortably(f) != roundToPixel(f) && ++differing <= 5)
                ADD_FAILURE() << std::hexfloat << f;
            const double d = double(f) * (1 + 0x1p-40);
            if (roundToNearestPortably(d) != roundToNearest(d) && ++differing <= 5)
                ADD_FAILURE() << std::hexfloat << d;
        };
        for (std::uint64_t bits = 0; bits <= 0xffffffffU; bits += 251)
            check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
        for (float half = 0.5f; half < 8388608.0f; half = half * 1.001f + 1) {
            const float h = std::floor(half) + 0.5f;
            for (const float f : { h, std::nextafter(h, 0.0f), std::nextafter(h, INFINITY) }) {
                check(f);
                check(-f);
            }
        }
        EXPECT_EQ(differing, 0U) << "of " << checked;
    }
#endif

} // namespace
} // namespace frostelle
