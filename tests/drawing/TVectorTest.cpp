#include "TVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace frostelle {
namespace {

    long double length(TVector v)
    {
        return std::hypot(static_cast<long double>(v.X), static_cast<long double>(v.Y));
    }
    long double angle(TVector v)
    {
        return std::atan2(static_cast<long double>(v.Y), static_cast<long double>(v.X));
    }
    long double degrees(long double radians)
    {
        return radians * 180 / std::numbers::pi_v<long double>;
    }

    // True when no other float lies closer to the exact value.
    bool isNearestFloat(float f, long double exact)
    {
        const long double error = std::fabs(f - exact);
        return error <= std::fabs(std::nextafter(f, INFINITY) - exact)
            && error <= std::fabs(std::nextafter(f, -INFINITY) - exact);
    }

    TEST(TurnTest, GentleTurnOfUnitVectorPointsUpAndRight)
    {
        const TVector turned = Turn({ 1, 0 }, false);
        EXPECT_EQ(turned.X, 0.5f);
        EXPECT_EQ(turned.Y, -0.866f);
        EXPECT_TRUE(isNearestFloat(-turned.Y, 0.866L));
    }

    TEST(TurnTest, SharpTurnOfUnitVectorPointsDownAndLeft)
    {
        const TVector turned = Turn({ 1, 0 }, true);
        EXPECT_EQ(turned.X, -0.5f);
        EXPECT_EQ(turned.Y, 0.866f);
    }

    TEST(TurnTest, UsesDecimalCosineNotTheTrueOne)
    {
        // With sqrt(3)/2 the float would be 0.8660254f.
        EXPECT_EQ(Turn({ 0, 1 }, false).X, 0.866f);
        // A unit side shows only the cosine's nearest float. 0.866 * 4843875 is 4194795.75, halfway
        // between two floats: the extended 0.866 is near enough for the extended product to be
        // that tie, which goes to the even 4194796 (so are double's and quad's); 0.866 as a float
        // lies far enough below it to round down to 4194795.5, and sqrt(3)/2 gives 4194919.
        EXPECT_EQ(Turn({ 0, 4843875 }, false).X, 4194796.0f);
        // And the other way round, a step of the 88x23 window at depth 5: 0.5 * x + 0.866 * y is
        // exactly halfway between 0x1.495fe6p-5 and 0x1.495fe8p-5. Double and quad arithmetic
        // come near enough to the decimal value to land on that tie and round to the even float
        // above; with the extended 0.866 the extended sum stays one and a half units of its last
        // place below, and rounds down. A port that kept long double where it is double or quad
        // differs here.
        EXPECT_EQ(Turn({ -0x1.4988bep-5f, 0x1.1d4d1cp-4f }, false).X, 0x1.495fe6p-5f);
        EXPECT_EQ(Turn({ 0x1.4988bep-5f, -0x1.1d4d1cp-4f }, false).X, -0x1.495fe6p-5f);
    }

    TEST(TurnTest, GentleSharpGentleDoesNotComeBack)
    {
        const TVector start { 493, 0 };
        const TVector back = Turn(Turn(Turn(start, false), true), false);
        EXPECT_NE(back, start);

        const long double shrink = 1 - length(back) / length(start);
        EXPECT_GT(shrink, 6e-5L);
        EXPECT_LT(shrink, 8e-5L);

        // Clockwise on screen is a positive angle with y pointing down.
        const long double drift = degrees(angle(back));
        EXPECT_GT(drift, 0.0015L);
        EXPECT_LT(drift, 0.0025L);
    }

    TEST(TurnTest, EachTurnIsSlightlyOffItsNominalAngle)
    {
        const TVector start { 493, 0 };
        const long double gentle = -degrees(angle(Turn(start, false)));
        const long double sharp = degrees(angle(Turn(start, true)));
        EXPECT_LT(gentle, 60);
        EXPECT_GT(gentle, 60 - 1e-3L);
        EXPECT_GT(sharp, 120);
        EXPECT_LT(sharp, 120 + 1e-3L);
    }

    TEST(ThirdTest, IsTheNearestFloatToTheExactThird)
    {
        const TVector third = Third({ 493, 0 });
        EXPECT_TRUE(isNearestFloat(third.X, 493.0L / 3));
        EXPECT_EQ(third.Y, 0);
    }

    TEST(VectorTest, ZeroStaysZero)
    {
        EXPECT_EQ(Third({}), TVector {});
        EXPECT_EQ(Turn({}, false), TVector {});
        EXPECT_EQ(Turn({}, true), TVector {});
    }

} // namespace
} // namespace frostelle
