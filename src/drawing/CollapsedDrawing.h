#pragma once

#include "PixelPoint.h"
#include "Snowflake.h"
#include "WindowGeometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <thread>

namespace frostelle {

// Receives the points of the LineTo calls that are kept, a batch at a time.
struct PointSink {
    void (*receive)(void* context, std::span<const PixelPoint> points);
    void* context;
};

// The window's fast drawing: the three sides exactly as the recursion of Move draws them, less
// each LineTo to the pen's own position (it draws nothing new once the pen has marked it): at
// depth 12 some 56 thousand of 50 million points. It keeps what a press works out for the next
// (the tree of the figure, the ulp tables, the room for the points) and the threads that walk a
// deep press, so whoever presses owns one for as long as its presses should stay quick.
// Destroying it stops and joins its threads.
//
// Made, used and destroyed on one thread (debug builds check): its threads are its own business,
// its calls are not safe from two threads at once.
class CollapsedDrawing {
public:
    CollapsedDrawing();
    ~CollapsedDrawing();
    CollapsedDrawing(const CollapsedDrawing&) = delete;
    CollapsedDrawing& operator=(const CollapsedDrawing&) = delete;

    // Draws the three sides from the current point and leaves PosX, PosY and Side as the
    // recursion would, handing on only the LineTo points that differ from the point before them
    // (the very first always). A depth outside 0 to maxDepth throws std::invalid_argument: there
    // is no drawing below 0, and no table beyond maxDepth.
    void drawSides(int depth, PointSink sink);

    // The same in two halves, so that the caller can go on meanwhile: the first starts the walk
    // from the current drawing state (on the drawing's own threads for a deep press), the second
    // hands on the points in order as they are ready and then sets the drawing state. Every start
    // that returns must be followed by one finish. An exception from the sink, or one on the
    // drawing's threads, leaves the finish once those threads are through with the walk: the
    // next start may follow. A preparation asked for between the two (by the sink, say) waits
    // until the press has handed on its points, and the finish waits for it in turn.
    void startSides(int depth);
    void finishSides(PointSink sink);

    // Walks a press of this depth in a window of this size ahead, on the drawing's own threads,
    // and returns at once: the tables a press needs and keeps for the next are then ready before
    // the first press, which is as quick as those after it. The drawing state is left as it is; a
    // press that starts meanwhile waits for the walk to end. Shallow presses need nothing ahead.
    // A depth outside 0 to maxDepth throws as the press does. A walk ahead that fails is dropped:
    // the press then does the work itself.
    void prepareSides(int depth, const WindowGeometry& window);

    struct State;

private:
    void checkThread() const;

    std::unique_ptr<State> state_;
    std::thread::id owner_;
};

// The press of ZeichnenButtonClick with repeated LineTo points left out: the same Rectangle and
// MoveTo, then only the kept LineTo calls. Drawn as separate lines, they cover the same pixels.
// The sides are walked from the moment the start point is known, while the area is cleared.
template <WindowOperations Window>
void ZeichnenButtonClickCollapsed(Window& window, CollapsedDrawing& drawing)
{
    bool started = false;
    try {
        startDrawing(window, [&started, &drawing](int depth) {
            drawing.startSides(depth);
            started = true;
        });
    } catch (...) {
        if (started) {
            // The walk must still end before the next press starts one. Should it have failed
            // as well, this press's own failure is the one to pass on.
            try {
                drawing.finishSides({ [](void*, std::span<const PixelPoint>) { }, nullptr });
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
    drawing.finishSides({ receive, &window });
}

} // namespace frostelle
