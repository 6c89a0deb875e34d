/*
 * Defines the shared drawing state, which layOut overwrites whole, while layoutFor only computes
 * and leaves it untouched.
 */
#include "DrawingState.h"

namespace frostelle {

float SideLength = 0;
float PosX = 0;
float PosY = 0;
TVector Side;

FigureLayout layoutFor(std::int32_t ClientWidth, std::int32_t ClientHeight, std::int32_t PanelWidth)
{
    // Client 800 by 600 with panel 100: side 510, start (195, 151.25).
    return layoutIn<Extended>(ClientWidth, ClientHeight, PanelWidth);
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
