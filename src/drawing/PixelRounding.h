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
// as the SSE conversion gives. Adding 2^23 to a magnitude below it leaves no fraction bits, so
// the float addition itself rounds, halves to even in the default rounding mode; at 2^23 and
// above every float is whole already. Written so that it compiles to selects, not branches.
inline std::int32_t roundToPixelPortably(float value)
{
    constexpr float noFraction = 8388608.0f; // 2^23
    constexpr float limit = 2147483648.0f; // 2^31, the first float past the range
    const float magnitude = std::fabs(value);
#if FLT_EVAL_METHOD == 0
    const float shifted = magnitude + noFraction;
#else
    // x87 arithmetic without SSE keeps the sum in extended precision: a store rounds it.
    const volatile float shifted = magnitude + noFraction;
#endif
    const float whole = magnitude < noFraction ? std::copysign(shifted - noFraction, value) : value;
    // -2^31 itself is in range, and converts to INT32_MIN like everything outside.
    return whole >= -limit && whole < limit ? static_cast<std::int32_t>(whole)
                                            : std::numeric_limits<std::int32_t>::min();
}

// The same for a double, with 2^52 in place of 2^23.
inline std::int32_t roundToNearestPortably(double value)
{
    constexpr double noFraction = 4503599627370496.0; // 2^52
    const double magnitude = std::fabs(value);
#if FLT_EVAL_METHOD == 0
    const double shifted = magnitude + noFraction;
#else
    const volatile double shifted = magnitude + noFraction;
#endif
    const double whole
        = magnitude < noFraction ? std::copysign(shifted - noFraction, value) : value;
    // Above -2^31 - 1 and below 2^31: every whole double there fits.
    return whole > -2147483649.0 && whole < 2147483648.0 ? static_cast<std::int32_t>(whole)
                                                         : std::numeric_limits<std::int32_t>::min();
}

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
