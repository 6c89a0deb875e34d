#pragma once

// The arithmetic of the geometry: every step in 80-bit extended precision (a 64-bit significand,
// halves to even), each result stored as a 32-bit float. The figure, and so every pixel, depends
// on this exact rule. On x86 it is long double, the processor's own x87 arithmetic; elsewhere
// (long double is double on 32-bit ARM and quad on arm64, both of which draw other pixels) it is
// SoftExtended, which computes the same bits. FROSTELLE_PORTABLE_EXTENDED takes the software one
// on x86 as well, so that the whole suite can run it here.

#include "SoftExtended.h"

#include <cfloat>
#include <cstdint>

namespace frostelle {

#if (defined(__x86_64__) || defined(__i386__)) && !defined(FROSTELLE_PORTABLE_EXTENDED)
#define FROSTELLE_NATIVE_EXTENDED 1
static_assert(LDBL_MANT_DIG == 64, "x87 long double has a 64-bit significand");
using Extended = long double;
#else
#define FROSTELLE_NATIVE_EXTENDED 0
using Extended = SoftExtended;
#endif
inline constexpr bool nativeExtended = FROSTELLE_NATIVE_EXTENDED != 0;

// Every float result is rounded to float where it is made, not held wider: the shortcuts that
// stand in for the software arithmetic (see PenPlus and Third) are float operations, and so are
// the collapsed walk's steps. x87 registers hold floats in 80 bits (32-bit x86's default, or
// -mfpmath=387), and such a build draws other pixels: it is refused on x86 as everywhere. The
// native extended arithmetic is long double, which the x87 computes whatever float uses.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "float arithmetic evaluated wider than float (x87): build with -msse2 -mfpmath=sse"
#endif

// The decimal constants as x87 rounds them to extended precision: 0.866 (deliberately not
// sqrt(3)/2: the figure's slight failure to close is part of its look), 0.85 and 4.8.
template <class E> struct DecimalConstants {
    static constexpr E cos30 = E::finite(false, 0xddb22d0e56041893U, -64);
    static constexpr E sideShare = E::finite(false, 0xd99999999999999aU, -64);
    static constexpr E heightShare = E::finite(false, 0x999999999999999aU, -61);
};
#if defined(__x86_64__) || defined(__i386__)
template <> struct DecimalConstants<long double> {
    static constexpr long double cos30 = 0.866L;
    static constexpr long double sideShare = 0.85L;
    static constexpr long double heightShare = 4.8L;
};
#endif

} // namespace frostelle
