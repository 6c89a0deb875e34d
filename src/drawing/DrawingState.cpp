#include "DrawingState.h"

namespace frostelle {

float SideLength = 0;
float PosX = 0;
float PosY = 0;
TVector Side;

void LayOut(std::int32_t ClientWidth, std::int32_t ClientHeight, std::int32_t PanelWidth)
{
    // The width of the drawing area wraps like the 32-bit integer it is instead of overflowing.
    const auto W = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(ClientWidth) - static_cast<std::uint32_t>(PanelWidth));
    const std::uint32_t A
        = Minimum(static_cast<std::uint32_t>(ClientHeight), static_cast<std::uint32_t>(W));

    SideLength = static_cast<float>(Extended(A) * 0.85L);
    PosX = static_cast<float>((Extended(W) - SideLength) / 2 + PanelWidth);
    PosY = static_cast<float>((Extended(ClientHeight) - SideLength) / 2 + SideLength / 4.8L);
    Side = { SideLength, 0 };
}

} // namespace frostelle
