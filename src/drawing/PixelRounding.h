#pragma once

#include <cstdint>
#include <immintrin.h>

namespace frostelle {

// Rounds to the nearest integer, halves to the even neighbour (149.5 -> 150, 642.5 -> 642).
// The SSE conversion does exactly that in the default rounding mode and stays inline, where
// lrintf would be an out-of-line libm call in the innermost loop. A value outside the 32-bit
// range yields INT32_MIN (the processor's "integer indefinite"), never undefined behaviour.
inline std::int32_t roundToPixel(float value) { return _mm_cvtss_si32(_mm_set_ss(value)); }

// The same for a double within the 32-bit range: where nearbyint would be a call into the C
// library, once for every leaf of every range table.
inline std::int32_t roundToNearest(double value) { return _mm_cvtsd_si32(_mm_set_sd(value)); }

} // namespace frostelle
