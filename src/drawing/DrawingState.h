#pragma once

#include "TVector.h"

#include <cstdint>

namespace frostelle {

// The state of the drawing in progress. One set for the whole program; every press lays it out
// afresh, so nothing carries over from one drawing to the next.
extern float SideLength; // of the base triangle, in pixels
extern float PosX; // the current point, kept unrounded: where the last line ends
extern float PosY;
extern TVector Side; // the side of the base triangle being drawn

// The current point moved by V, each sum taken in extended precision and stored as a float.
inline TVector PenPlus(TVector V)
{
    return { static_cast<float>(Extended(PosX) + V.X), static_cast<float>(Extended(PosY) + V.Y) };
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

// Lays the figure out for a press: sets SideLength, the start point (PosX, PosY) and the first
// Side to layoutFor's.
void layOut(std::int32_t ClientWidth, std::int32_t ClientHeight, std::int32_t PanelWidth);

} // namespace frostelle
