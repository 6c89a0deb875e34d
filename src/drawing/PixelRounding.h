#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace frostelle {

// Rounding without the processor's help, for every architecture: to the nearest integer, halves
// to the even neighbour, and INT32_MIN for NaN and for whatever lies outside the 32-bit range,
// as the SSE conversion gives. Adding 2^23 (a float) or 2^52 (a double) to a magnitude below it
// leaves no fraction bits, so the addition itself rounds, halves to even in the default rounding
// mode; at that power and above every value is whole already. Written so that it compiles to
// selects, not branches.
template <typename Real> std::int32_t roundPortably(Real value)
{
    static_assert(std::numeric_limits<Real>::is_iec559 && std::numeric_limits<Real>::digits <= 53);
    constexpr Real limit = 2147483648.0; // 2^31, the first value past the range
#if FLT_EVAL_METHOD == 0
    constexpr Real noFraction = Real(std::uint64_t(1) << (std::numeric_limits<Real>::digits - 1));
    const Real magnitude = std::fabs(value);
    const Real shifted = magnitude + noFraction;
    const Real whole = magnitude < noFraction ? std::copysign(shifted - noFraction, value) : value;
    // -2^31 itself is in range, and converts to INT32_MIN like everything outside. Whole values
    // are compared: for a double, at or above -2^31 is the same as above -2^31 - 1.
    return whole >= -limit && whole < limit ? static_cast<std::int32_t>(whole)
                                            : std::numeric_limits<std::int32_t>::min();
#else
    // Arithmetic wider than Real (x87's): a value handed in may still hold the bits of the wider
    // sum it came from, and the sum with 2^52 would be rounded to 64 bits before the store to a
    // double rounded it again, a hair off a half onto the half and then to even. So the value
    // is stored first, which rounds it to Real, and rounded once from there with steps that are
    // all exact: the truncation, the fraction it leaves, and the comparisons with a half.
    const volatile Real stored = value;
    const Real magnitude = std::fabs(stored);
    if (!(magnitude < limit)) // NaN too; -2^31 converts to INT32_MIN like everything outside
        return std::numeric_limits<std::int32_t>::min();
    const auto truncated = static_cast<std::int64_t>(magnitude);
    const Real fraction = magnitude - static_cast<Real>(truncated);
    const bool up = fraction > Real(0.5) || (fraction == Real(0.5) && (truncated & 1) != 0);
    const std::int64_t rounded = std::signbit(stored) ? -(truncated + up) : truncated + up;
    return rounded >= std::numeric_limits<std::int32_t>::min()
            && rounded <= std::numeric_limits<std::int32_t>::max()
        ? static_cast<std::int32_t>(rounded)
        : std::numeric_limits<std::int32_t>::min();
#endif
}

inline std::int32_t roundToPixelPortably(float value) { return roundPortably(value); }
inline std::int32_t roundToNearestPortably(double value) { return roundPortably(value); }

#if defined(__SSE2__)

// Rounds to the nearest integer, halves to the even neighbour (149.5 -> 150, 642.5 -> 642).
// The SSE conversion does exactly that in the default rounding mode and stays inline, where
// lrintf would be an out-of-line libm call in the innermost loop. A value outside the 32-bit
// range yields INT32_MIN (the processor's "integer indefinite"), never undefined behaviour.
inline std::int32_t roundToPixel(float value) { return _mm_cvtss_si32(_mm_set_ss(value)); }

// The same for a double within the 32-bit range: where nearbyint would be a call into the C
// library, once for every leaf of every range table.
inline std::int32_t roundToNearest(double value) { return _mm_cvtsd_si32(_mm_set_sd(value)); }

#else

inline std::int32_t roundToPixel(float value) { return roundToPixelPortably(value); }
inline std::int32_t roundToNearest(double value) { return roundToNearestPortably(value); }

#endif

} // namespace frostelle
