#pragma once

#include "PixelPoint.h"
#include "Snowflake.h"

#include <cstdint>
#include <span>

namespace frostelle {

// Receives the points of the LineTo calls that are kept, a batch at a time.
struct PointSink {
    void (*receive)(void* context, std::span<const PixelPoint> points);
    void* context;
};

// Draws the three sides from the current point exactly as the recursion of Move would, and
// leaves PosX, PosY and Side as it would, but hands on only the LineTo points that differ from
// the point before them (the very first always): a LineTo to the pen's own position draws nothing
// new once the pen has marked it. At depth 12 that is some 56 thousand of 50 million points.
// Deeper than maxDepth it walks the recursion itself; a negative depth, which has no drawing,
// throws std::invalid_argument.
void DrawSidesCollapsed(int depth, PointSink sink);

// The same in two halves, so that the caller can go on meanwhile: the first starts the walk from
// the current drawing state (on the drawing's own threads for a deep press), the second hands on
// the points in order as they are ready and then sets the drawing state. Every start that returns
// must be followed by one finish. An exception from the sink, or one on the drawing's threads,
// leaves the finish once those threads are through with the walk: the next start may follow.
void StartSidesCollapsed(int depth);
void FinishSidesCollapsed(PointSink sink);

// Walks a press of this depth in a window of this size ahead, on the drawing's own threads, and
// returns at once: the tables a press needs and keeps for the next are then ready before the
// first press, which is as quick as those after it. The drawing state is left as it is; a press
// that starts meanwhile waits for the walk to end. Shallow presses need nothing ahead, nor those
// deeper than maxDepth. A walk ahead that fails is dropped: the press then does the work itself.
void PrepareSidesCollapsed(
    int depth, std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t panelWidth);

// The press of ZeichnenButtonClick with repeated LineTo points left out: the same Rectangle and
// MoveTo, then only the kept LineTo calls. Drawn as separate lines, they cover the same pixels.
// The sides are walked from the moment the start point is known, while the area is cleared.
template <WindowOperations Window> void ZeichnenButtonClickCollapsed(Window& window)
{
    bool started = false;
    try {
        StartDrawing(window, [&started](int depth) {
            StartSidesCollapsed(depth);
            started = true;
        });
    } catch (...) {
        if (started) {
            // The walk must still end before the next press starts one. Should it have failed
            // as well, this press's own failure is the one to pass on.
            try {
                FinishSidesCollapsed({ [](void*, std::span<const PixelPoint>) {}, nullptr });
            } catch (...) {
            }
        }
        throw;
    }
    auto receive = [](void* context, std::span<const PixelPoint> points) {
        Window& target = *static_cast<Window*>(context);
        for (const PixelPoint point : points)
            target.LineTo(point.x, point.y);
    };
    FinishSidesCollapsed({ receive, &window });
}

} // namespace frostelle
