#pragma once

#include "TVector.h"

#include <cmath>
#include <cstdint>

namespace frostelle {

// The state of the drawing in progress. One set for the whole program; every press lays it out
// afresh, so nothing carries over from one drawing to the next.
extern float SideLength; // of the base triangle, in pixels
extern float PosX; // the current point, kept unrounded: where the last line ends
extern float PosY;
extern TVector Side; // the side of the base triangle being drawn

// (x, y) moved by V in the arithmetic E, each sum taken in extended precision, stored as a float.
template <class E> constexpr TVector penPlusIn(float x, float y, TVector V)
{
    return { static_cast<float>(E(x) + E(V.X)), static_cast<float>(E(y) + E(V.Y)) };
}

// (x, y) moved by V as x87 moves it, from float additions, which are the same. Let a be the
// larger of the two floats in magnitude, 2^e its leading bit. When the other, b, leads by
// 2^(e-40) or more, the exact sum has at most 64 bits, or 65 with a carry into 2^(e+1); in that
// case the one bit rounded off is b's last, while b's leading bit stays among the bits between
// the float's last place and the 64th, so the extended sum is no midpoint of two floats. Either
// way its rounding to float is the nearest float to the exact sum. When b is smaller, it is
// below 2^(e-40), far under half of a's last place, and both give a. A NaN sum is left to the
// software arithmetic: infinities of opposite signs make x87's negative NaN, not ARM's positive
// one. (Of two NaNs, which comes back depends on the compiler on x86 as well.)
inline TVector penPlusQuickly(float x, float y, TVector V)
{
    const TVector sum { x + V.X, y + V.Y };
    if (std::isnan(sum.X) || std::isnan(sum.Y)) [[unlikely]]
        return penPlusIn<SoftExtended>(x, y, V);
    return sum;
}

// The current point moved by V, each sum taken in extended precision and stored as a float.
inline TVector PenPlus(TVector V)
{
    if constexpr (nativeExtended)
        return penPlusIn<Extended>(PosX, PosY, V);
    else
        return penPlusQuickly(PosX, PosY, V);
}

// Under unsigned comparison, so that a drawing area narrower than nothing (the client area
// narrower than the panel, a negative width) loses to any client height.
constexpr std::uint32_t Minimum(std::uint32_t A, std::uint32_t B) { return A < B ? A : B; }

// The base triangle sized to fit the drawing area right of the panel and centred: its side's
// length, the start point and the first side.
struct FigureLayout {
    float sideLength;
    float posX;
    float posY;
    TVector side;
};
FigureLayout layoutFor(
    std::int32_t ClientWidth, std::int32_t ClientHeight, std::int32_t PanelWidth);

// layoutFor as computed in the arithmetic E, step by step: long double, or SoftExtended.
template <class E>
constexpr FigureLayout layoutIn(
    std::int32_t ClientWidth, std::int32_t ClientHeight, std::int32_t PanelWidth)
{
    // The width of the drawing area wraps like the 32-bit integer it is instead of overflowing.
    const auto W = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(ClientWidth) - static_cast<std::uint32_t>(PanelWidth));
    const std::uint32_t A
        = Minimum(static_cast<std::uint32_t>(ClientHeight), static_cast<std::uint32_t>(W));

    const E two = E(2.0f);
    const auto sideLength = static_cast<float>(E(A) * DecimalConstants<E>::sideShare);
    const E side = E(sideLength);
    return { sideLength, static_cast<float>((E(W) - side) / two + E(PanelWidth)),
        static_cast<float>(
            (E(ClientHeight) - side) / two + side / DecimalConstants<E>::heightShare),
        { sideLength, 0 } };
}

// Lays the figure out for a press: sets SideLength, the start point (PosX, PosY) and the first
// Side to layoutFor's.
void layOut(std::int32_t ClientWidth, std::int32_t ClientHeight, std::int32_t PanelWidth);

} // namespace frostelle
