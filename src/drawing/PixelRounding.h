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
    constexpr Real noFraction = Real(std::uint64_t(1) << (std::numeric_limits<Real>::digits - 1));
    constexpr Real limit = 2147483648.0; // 2^31, the first value past the range
    const Real magnitude = std::fabs(value);
#if FLT_EVAL_METHOD == 0
    const Real shifted = magnitude + noFraction;
#else
    // x87 arithmetic without SSE keeps the sum in extended precision: a store rounds it.
    const volatile Real shifted = magnitude + noFraction;
#endif
    const Real whole = magnitude < noFraction ? std::copysign(shifted - noFraction, value) : value;
    // -2^31 itself is in range, and converts to INT32_MIN like everything outside. Whole values
    // are compared: for a double, at or above -2^31 is the same as above -2^31 - 1.
    return whole >= -limit && whole < limit ? static_cast<std::int32_t>(whole)
                                            : std::numeric_limits<std::int32_t>::min();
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
