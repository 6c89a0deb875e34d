#pragma once

#include "Extended.h"

namespace frostelle {

inline constexpr Extended Cos30 = DecimalConstants<Extended>::cos30;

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
constexpr TVector Third(TVector V)
{
    if constexpr (nativeExtended)
        return thirdIn<Extended>(V);
    else
        return { V.X / 3.0f, V.Y / 3.0f };
}

// Sharp false turns 60 degrees counter-clockwise on screen (y grows downward), Sharp true
// 120 degrees clockwise. The products are summed in the written order, product with X first.
constexpr TVector Turn(TVector V, bool Sharp) { return turnIn<Extended>(V, Sharp); }

} // namespace frostelle
