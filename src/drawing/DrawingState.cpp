#include "DrawingState.h"

namespace frostelle {

float SideLength = 0;
float PosX = 0;
float PosY = 0;
TVector Side;

FigureLayout layoutFor(std::int32_t ClientWidth, std::int32_t ClientHeight, std::int32_t PanelWidth)
{
    // The width of the drawing area wraps like the 32-bit integer it is instead of overflowing.
    const auto W = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(ClientWidth) - static_cast<std::uint32_t>(PanelWidth));
    const std::uint32_t A
        = Minimum(static_cast<std::uint32_t>(ClientHeight), static_cast<std::uint32_t>(W));

    const auto sideLength = static_cast<float>(Extended(A) * 0.85L);
    return { sideLength, static_cast<float>((Extended(W) - sideLength) / 2 + PanelWidth),
        static_cast<float>((Extended(ClientHeight) - sideLength) / 2 + sideLength / 4.8L),
        { sideLength, 0 } };
}

void layOut(std::int32_t ClientWidth, std::int32_t ClientHeight, std::int32_t PanelWidth)
{
    const FigureLayout layout = layoutFor(ClientWidth, ClientHeight, PanelWidth);
    SideLength = layout.sideLength;
    PosX = layout.posX;
    PosY = layout.posY;
    Side = layout.side;
}

} // namespace frostelle
