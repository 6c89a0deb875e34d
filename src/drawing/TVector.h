#pragma once

#include <cfloat>

namespace frostelle {

// Every step of the geometry is taken in 80-bit extended precision and each result is stored as
// a 32-bit float. The figure (and so every pixel) depends on this exact rule: on x86 long double
// is that arithmetic.
#if defined(__x86_64__) || defined(__i386__)
static_assert(LDBL_MANT_DIG == 64, "the drawing needs long double with a 64-bit significand");
#endif

using Extended = long double;

// 0.866 is deliberately not sqrt(3)/2: the figure's slight failure to close is part of its look.
inline constexpr Extended Cos30 = 0.866L;

struct TVector {
    float X = 0;
    float Y = 0;

    friend constexpr bool operator==(TVector, TVector) = default;
};

constexpr TVector Third(TVector V)
{
    return { static_cast<float>(V.X / Extended(3)), static_cast<float>(V.Y / Extended(3)) };
}

// Sharp false turns 60 degrees counter-clockwise on screen (y grows downward), Sharp true
// 120 degrees clockwise. The products are summed in the written order, product with X first.
constexpr TVector Turn(TVector V, bool Sharp)
{
    const Extended x = V.X;
    const Extended y = V.Y;
    if (Sharp)
        return { static_cast<float>(-0.5L * x - Cos30 * y),
            static_cast<float>(Cos30 * x - 0.5L * y) };
    return { static_cast<float>(0.5L * x + Cos30 * y), static_cast<float>(-Cos30 * x + 0.5L * y) };
}

} // namespace frostelle
