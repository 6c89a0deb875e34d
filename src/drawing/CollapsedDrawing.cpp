// The fast drawing: the tree, the ulp tables and the walk (in collapsed/) put to work for a
// press, on the drawing's own threads when it is deep, and ahead of it when asked to prepare.

#include "CollapsedDrawing.h"
#include "CollapsedWalk.h"
#include "KochTree.h"
#include "PointList.h"
#include "PortableThreads.h"
#include "UlpRanges.h"
#include "WalkerPool.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace frostelle {

using namespace collapsed;

namespace {

    // Below this depth a press is walked on one thread; above it, subtrees this many levels below
    // the sides are handed on, up to 768 of them.
    constexpr int parallelDepth = 7;
    constexpr int partLevels = 4;

} // namespace

// What a drawing keeps from press to press: a press with the same depth and sides (the same
// window) reuses the tree and the ranges worked out so far, and none allocates once they have
// grown. Besides, the press in progress, from startSides to finishSides.
struct CollapsedDrawing::State {
    KochTree tree;
    RangeTables tables;
    WalkerPool walkers;
    std::unique_ptr<Part[]> parts; // one more than can be handed on: the points after the last
    PointList points; // of a press walked on this thread alone
    std::function<void()> work;
    // The walk of prepareSides. One asked for during a press waits at the gate until the
    // press has handed on its points; pressing is written on the drawing's own thread only.
    std::mutex gateMutex;
    std::condition_variable_any gate;
    bool pressing = false;
    bool preparedDuringPress = false;
    jthread preparing; // after what it uses, so that it goes first

    TVector third;
    bool parallel = false;
    std::atomic<std::size_t> published = 0;
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> divided = false; // the dividing walk is through
    std::atomic<bool> dividerTaken = false;
    // A walk threw, or its points are no longer wanted: no part is taken any more.
    std::atomic<bool> stopped = false;
    float endX = 0;
    float endY = 0;

    // The part to walk next, or false when the dividing walk is through and all are taken.
    bool claim(std::size_t& which)
    {
        which = next.fetch_add(1, std::memory_order_relaxed);
        for (;;) {
            if (stopped.load(std::memory_order_relaxed))
                return false;
            if (which < published.load(std::memory_order_acquire))
                return true;
            if (divided.load(std::memory_order_acquire))
                return which < published.load(std::memory_order_acquire);
            std::this_thread::yield();
        }
    }

    void walkPart(std::size_t which)
    {
        Part& part = parts[which];
        part.points.clear();
        CollapsedWalk walk(tree, tables, &part.points, part.x, part.y, part.first);
        walk.walk(part.level, part.index);
        part.done.store(true, std::memory_order_release);
    }

    // What every walker thread does: one of them divides the sides into parts, all walk the
    // parts as they appear.
    void serve(int depth, float x, float y)
    {
        try {
            if (!dividerTaken.exchange(true, std::memory_order_relaxed)) {
                parts[0].before.clear();
                CollapsedWalk walk(tree, tables, nullptr, x, y, true);
                walk.handOn(parts.get(), &published, depth - partLevels);
                for (std::size_t side = 0; side < 3; ++side)
                    walk.walk(depth, tree.side(side));
                endX = walk.x();
                endY = walk.y();
                divided.store(true, std::memory_order_release);
            }
            for (std::size_t which; claim(which);)
                walkPart(which);
        } catch (...) {
            // Out of memory for a part's points: its part, or the rest of the division, never
            // comes, so nobody may wait for them. The walkers pass the exception on.
            stopped.store(true, std::memory_order_relaxed);
            throw;
        }
    }
};

namespace {

    // The tables go as deep as the window's control, and no caller needs more: the window
    // holds its depth to the control's range and the trace tool takes none beyond it. The
    // recursion has no drawing below depth 0.
    void checkDepth(int depth)
    {
        if (depth < 0)
            throw std::invalid_argument("the snowflake has no depth below 0");
        if (depth > maxDepth)
            throw std::invalid_argument("the fast drawing goes no deeper than maxDepth");
    }

    // Starts the walk of the three sides from (x, y), the first along side.
    void startWalk(CollapsedDrawing::State& p, int depth, float x, float y, TVector side)
    {
        const TVector second = Turn(side, true);
        p.third = Turn(second, true);
        p.tree.build(depth, { side, second, p.third });

        p.parallel = depth >= parallelDepth;
        if (p.parallel) {
            p.walkers.begin();
            fillRanges(p.tree, p.tables, p.walkers, x, y, side);
            p.parallel = p.walkers.size() > 0;
        }
        if (!p.parallel) {
            p.points.clear();
            CollapsedWalk walk(p.tree, p.tables, &p.points, x, y, true);
            for (std::size_t which = 0; which < 3; ++which)
                walk.walk(depth, p.tree.side(which));
            p.endX = walk.x();
            p.endY = walk.y();
            return;
        }

        if (!p.parts)
            p.parts = std::make_unique<Part[]>((std::size_t { 3 } << (2 * partLevels)) + 1);
        p.published.store(0, std::memory_order_relaxed);
        p.next.store(0, std::memory_order_relaxed);
        p.divided.store(false, std::memory_order_relaxed);
        p.dividerTaken.store(false, std::memory_order_relaxed);
        p.stopped.store(false, std::memory_order_relaxed);
        p.work = [&p, depth, x, y] { p.serve(depth, x, y); };
        p.walkers.start(p.work);
    }

    // Hands on the points of the walk in order; its end is in endX, endY.
    void finishWalk(CollapsedDrawing::State& p, PointSink sink)
    {
        auto deliver = [&](const PointList& points) {
            if (!points.empty() && sink.receive)
                sink.receive(sink.context, points.view());
        };
        if (!p.parallel) {
            deliver(p.points);
            return;
        }
        // Once a walker has thrown, what is missing never comes: the loops end and wait()
        // rethrows its exception.
        auto going = [&p] { return !p.stopped.load(std::memory_order_relaxed); };
        try {
            // In the order of the drawing, each as soon as it is ready; while this thread waits
            // it walks parts itself.
            for (std::size_t which = 0; going(); ++which) {
                while (which >= p.published.load(std::memory_order_acquire)
                    && !p.divided.load(std::memory_order_acquire) && going())
                    std::this_thread::yield();
                if (!going())
                    break;
                if (which >= p.published.load(std::memory_order_acquire)) {
                    deliver(p.parts[which].before); // the points after the last part
                    break;
                }
                deliver(p.parts[which].before);
                while (!p.parts[which].done.load(std::memory_order_acquire) && going()) {
                    std::size_t other = 0;
                    if (p.claim(other))
                        p.walkPart(other);
                    else
                        std::this_thread::yield();
                }
                if (going())
                    deliver(p.parts[which].points);
            }
        } catch (...) {
            // The receiver or a part walked here threw. The walkers would go on reading the tree
            // that the next press rebuilds: they take no more parts, and the one dividing the
            // sides ends its walk (it does not look out for this) before the exception leaves.
            // Theirs, if they threw as well, gives way to this one.
            p.stopped.store(true, std::memory_order_relaxed);
            p.walkers.finish();
            throw;
        }
        p.walkers.wait();
    }

    void awaitPreparation(CollapsedDrawing::State& p)
    {
        if (p.preparing.joinable())
            p.preparing.join();
    }

    // Ends the press that startSides began: a preparation asked for meanwhile may now walk, and
    // is through when this returns.
    void closePress(CollapsedDrawing::State& p)
    {
        {
            const std::lock_guard lock(p.gateMutex);
            p.pressing = false;
        }
        p.gate.notify_all();
        if (std::exchange(p.preparedDuringPress, false))
            awaitPreparation(p);
    }

} // namespace

CollapsedDrawing::CollapsedDrawing()
    : state_(std::make_unique<State>())
    , owner_(std::this_thread::get_id())
{
}

CollapsedDrawing::~CollapsedDrawing()
{
    checkThread();
    // A walk ahead stops taking parts; the walkers are joined with the state.
    state_->preparing.request_stop();
    awaitPreparation(*state_);
}

void CollapsedDrawing::checkThread() const
{
    assert(
        std::this_thread::get_id() == owner_ && "a drawing is used from the thread that made it");
}

void CollapsedDrawing::prepareSides(int depth, const WindowGeometry& window)
{
    checkThread();
    checkDepth(depth);
    if (depth < parallelDepth)
        return; // a shallower press is quick from the start
    // Where no thread can be started (a page without cross-origin isolation), the walk ahead
    // would hold up the caller as long as the press it saves: the press does it itself.
    if constexpr (!threadsAvailable)
        return;
    State& p = *state_;
    // One asked for earlier in this press has not begun: this one takes its place.
    if (p.pressing)
        p.preparing.request_stop();
    awaitPreparation(p);
    // The layout of that window; the drawing state stays as the last press left it.
    const FigureLayout layout = layoutFor(window.client.width, window.client.height, window.panel);
    const float startX = layout.posX, startY = layout.posY;
    const TVector first = layout.side;
    // The whole walk, its points dropped: it builds the tree, works out the ranges of every
    // binade the walk meets, starts the walkers and grows every list to its size.
    p.preparing = jthread([&p, depth, startX, startY, first](stop_token stop) {
        {
            std::unique_lock lock(p.gateMutex);
            if (!waitUnlessStopped(p.gate, lock, stop, [&p] { return !p.pressing; }))
                return;
        }
        try {
            startWalk(p, depth, startX, startY, first);
            // Stopped (the drawing goes), the walkers take no more parts.
            const stop_callback halt(
                stop, [&p] { p.stopped.store(true, std::memory_order_relaxed); });
            finishWalk(p, { nullptr, nullptr });
        } catch (...) {
            // Out of memory, say: only the head start is lost. The walkers are through, as both
            // halves wait for them even when failing, a tree cut short is built afresh, and the
            // press does all this itself, on its own thread, where a failure reaches its caller.
        }
    });
    p.preparedDuringPress = p.pressing;
}

void CollapsedDrawing::startSides(int depth)
{
    checkThread();
    checkDepth(depth);
    State& p = *state_;
    awaitPreparation(p);
    startWalk(p, depth, PosX, PosY, Side);
    const std::lock_guard lock(p.gateMutex);
    p.pressing = true;
}

void CollapsedDrawing::finishSides(PointSink sink)
{
    checkThread();
    State& p = *state_;
    try {
        finishWalk(p, sink);
    } catch (...) {
        closePress(p);
        throw;
    }
    // Read before a preparation waiting at the gate walks from the same state.
    const float endX = p.endX, endY = p.endY;
    const TVector third = p.third;
    closePress(p);
    PosX = endX;
    PosY = endY;
    Side = third;
}

void CollapsedDrawing::drawSides(int depth, PointSink sink)
{
    startSides(depth);
    finishSides(sink);
}

} // namespace frostelle
