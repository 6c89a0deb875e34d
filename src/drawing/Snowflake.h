#pragma once

#include "DrawingState.h"
#include "PixelRounding.h"
#include "TVector.h"
#include "WindowOperations.h"

#include <cassert>

namespace frostelle {

// The deepest drawing the window offers, some fifty million LineTo calls. The recursion below
// draws any depth; the collapsed drawing's tables are sized for this one and it refuses deeper
// ones, as the trace tool does.
constexpr int maxDepth = 12;

// One Koch segment of the given depth from the current point along Step, one LineTo per
// segment of depth 0. Each turn acts on the step as the previous sub-step left it.
template <WindowOperations Window> void Move(Window& window, int Depth, TVector Step)
{
    assert(Depth >= 0);
    if (Depth == 0) {
        const TVector end = PenPlus(Step);
        PosX = end.X;
        PosY = end.Y;
        window.LineTo(roundToPixel(PosX), roundToPixel(PosY));
        return;
    }
    Step = Third(Step);
    Move(window, Depth - 1, Step);
    Step = Turn(Step, false);
    Move(window, Depth - 1, Step);
    Step = Turn(Step, true);
    Move(window, Depth - 1, Step);
    Step = Turn(Step, false);
    Move(window, Depth - 1, Step);
}

struct NothingMore {
    void operator()(int) const { }
};

// Everything a press does before the sides: lays out the figure for the window's size, clears
// the drawing area and puts the pen on the start point. Returns the depth to draw. laidOut is
// called with the depth as soon as the start point and the first side are known.
template <WindowOperations Window, class LaidOut = NothingMore>
int startDrawing(Window& window, LaidOut laidOut = {})
{
    const int depth = window.Depth();
    layOut(window.ClientWidth(), window.ClientHeight(), window.PanelWidth());
    laidOut(depth);

    // The outer size, not the client size: the rectangle's right and bottom edges fall outside
    // the client area, its left edge under the panel, leaving one black line along the top.
    window.Rectangle(0, 0, window.Width(), window.Height());
    window.MoveTo(roundToPixel(PosX), roundToPixel(PosY));
    return depth;
}

// The three sides of the base triangle from the current point, each turned from the one before;
// the last stays in Side.
template <WindowOperations Window> void drawSides(Window& window, int depth)
{
    Move(window, depth, Side);
    Side = Turn(Side, true);
    Move(window, depth, Side);
    Side = Turn(Side, true);
    Move(window, depth, Side);
}

// Clears the drawing area and draws the snowflake of the window's depth, as large as fits and
// centred: one Rectangle, one MoveTo and 3 * 4^depth LineTo calls.
template <WindowOperations Window> void ZeichnenButtonClick(Window& window)
{
    drawSides(window, startDrawing(window));
}

} // namespace frostelle
