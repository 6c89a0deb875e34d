#pragma once

#include "Extended.h"

#include "PortableBitCast.h"
#include <cmath>
#include <cstdint>

namespace frostelle {

struct TVector {
    float X = 0;
    float Y = 0;

    friend constexpr bool operator==(TVector, TVector) = default;
};

// Third and Turn as computed in the arithmetic E, step by step: long double, or SoftExtended.
template <class E> constexpr TVector thirdIn(TVector V)
{
    const E three = E(3.0f);
    return { static_cast<float>(E(V.X) / three), static_cast<float>(E(V.Y) / three) };
}

// The factors are constants of their own, negative ones included: a product with -0.5 is not
// the negated product when the operand is a NaN.
template <class E> constexpr TVector turnIn(TVector V, bool Sharp)
{
    const E x = V.X;
    const E y = V.Y;
    const E half = E(0.5f);
    const E minusHalf = E(-0.5f);
    const E cos30 = DecimalConstants<E>::cos30;
    const E minusCos30 = -DecimalConstants<E>::cos30;
    if (Sharp)
        return { static_cast<float>(minusHalf * x - cos30 * y),
            static_cast<float>(cos30 * x - half * y) };
    return { static_cast<float>(half * x + cos30 * y),
        static_cast<float>(minusCos30 * x + half * y) };
}

// Each component divided by 3 in extended precision and stored as a float. In place of the
// software arithmetic, the float division, which is the same: the exact quotient of a float by 3
// is either a float or has a tail of alternating bits (m/3 for an integer m not divisible by 3),
// so its extended rounding never lands on the midpoint of two floats (nor of two subnormals),
// and rounding that to float gives the nearest float to the exact quotient, the float division's
// result.
inline TVector Third(TVector V)
{
    if constexpr (nativeExtended)
        return thirdIn<Extended>(V);
    else
        return { V.X / 3.0f, V.Y / 3.0f };
}

// x87's 0.5 * a + 0.866 * b stored as a float, from double arithmetic where that is certain to
// be it; false where it is not (then the software arithmetic decides). With h = 0.5 * a (exact)
// and p = c * b for c the double nearest x87's 0.866 C, s = h + p lies within
// (|C b| * 1.5 + |h| * 0.5) * 2^-52 of the exact h + C b, and x87's result, rounded twice to 64
// bits, within (2 |C b| + |h|) * 2^-64 of it; e = (|h| + |p|) * 2^-50 bounds both together.
// When no midpoint of two floats lies within e of s, x87's result and s round to the same
// float, the one s rounds to. A near tie fails that, and so does a near cancellation (a step
// turned onto the horizontal): about one turn in 500 of a drawing's. So do a zero, subnormal,
// infinite or NaN result or operand.
inline bool halfPlusCos30Quickly(float a, float b, float& result)
{
    constexpr double c = 0x1.bb645a1cac083p-1; // C = 0xddb22d0e56041893 * 2^-64
    if (!(std::fabs(a) <= 0x1.fffffep127f && std::fabs(b) <= 0x1.fffffep127f))
        return false;
    const double h = 0.5 * double(a);
    const double p = c * double(b);
    const double s = h + p;
    const auto f = static_cast<float>(s);
    const auto bits = bit_cast<std::uint32_t>(f);
    const std::uint32_t field = (bits >> 23) & 0xff;
    if (field == 0 || field == 255)
        return false;
    // Half an ulp of f above it in magnitude, and below it (a quarter when f is a power of two).
    const double unit = bit_cast<double>(std::uint64_t { field + 1023 - 150 } << 52);
    const double above = unit / 2;
    const double below = (bits & 0x7fffff) == 0 ? unit / 4 : unit / 2;
    const double e = (std::fabs(h) + std::fabs(p)) * 0x1p-50;
    const double apart = std::fabs(s) - std::fabs(double(f)); // exact: the two are close
    if (!(apart + e < above && e - apart < below))
        return false;
    result = f;
    return true;
}

// Turn without long double: each component as x87's 0.5 * a + 0.866 * b with the signs moved
// onto the operands (rounding to the nearest is symmetric, negating a float exact), and where
// that is not certain, the whole turn in the software arithmetic.
inline TVector turnQuickly(TVector V, bool Sharp)
{
    TVector turned;
    const bool quick = Sharp
        ? halfPlusCos30Quickly(-V.X, -V.Y, turned.X) && halfPlusCos30Quickly(-V.Y, V.X, turned.Y)
        : halfPlusCos30Quickly(V.X, V.Y, turned.X) && halfPlusCos30Quickly(V.Y, -V.X, turned.Y);
    return quick ? turned : turnIn<SoftExtended>(V, Sharp);
}

// Sharp false turns 60 degrees counter-clockwise on screen (y grows downward), Sharp true
// 120 degrees clockwise. The products are summed in the written order, product with X first.
inline TVector Turn(TVector V, bool Sharp)
{
    if constexpr (nativeExtended)
        return turnIn<Extended>(V, Sharp);
    else
        return turnQuickly(V, Sharp);
}

} // namespace frostelle
