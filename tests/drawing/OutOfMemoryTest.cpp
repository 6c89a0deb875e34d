// Allocations that fail on purpose (tests/support's FailingAllocation), to see that a deep press
// survives running out of memory on any of its threads. A drawing grows its arrays only past the
// largest press it has made, so each test makes a drawing of its own, whose presses must
// allocate, and none depends on another having run before it.

#include "CollapsedDrawing.h"
#include "FailingAllocation.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <new>

namespace frostelle {
namespace {

    using test::AllocationsFail;
    using test::DroppingCanvas;
    using test::FailingCanvas;
    using test::FailingOn;
    using test::finalState;
    using test::FinalState;
    using test::recordCalls;

    // The drawing's threads beside the caller's: none on a single core.
    bool hasWalkers()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        return sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) > 1;
    }

    void expectPressEqualsReference(CollapsedDrawing& drawing, const WindowGeometry& window)
    {
        const auto reference = recordCalls<DroppingCanvas>(maxDepth, window);
        const FinalState referenceEnd = finalState();
        const auto collapsed = recordCalls(maxDepth, window, drawing);
        ASSERT_EQ(collapsed.size(), reference.size());
        EXPECT_EQ(collapsed, reference);
        EXPECT_EQ(finalState(), referenceEnd) << "bit for bit";
    }

    // The tree of a deep press is built on the caller's thread, growing its arrays past those
    // of a shallow press. Cut short, it must be built again by the same press once memory is
    // there, not taken for the finished tree of that depth and those sides.
    TEST(OutOfMemoryTest, ATreeCutShortIsBuiltAgain)
    {
        CollapsedDrawing drawing;
        const WindowGeometry window {};
        // A finished tree, the first this drawing has built...
        (void)recordCalls(7, window, drawing);
        bool failed = false;
        {
            const AllocationsFail armed(FailingOn::thisThread);
            // ... whose arrays the steps of this one outgrow.
            layOut(window.client.width, window.client.height, window.panel);
            try {
                drawing.drawSides(maxDepth, { nullptr, nullptr });
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
        EXPECT_TRUE(failed);
        expectPressEqualsReference(drawing, window);
    }

    // A part's points outgrow their list on a walker: the press throws on the caller's thread,
    // and the next is whole.
    TEST(OutOfMemoryTest, AWalkerOutOfMemoryReachesTheCaller)
    {
        if (!hasWalkers())
            GTEST_SKIP() << "a single core: the press has no threads besides the caller's";
        CollapsedDrawing drawing;
        const WindowGeometry window { { 16000, 16000 }, { 16008, 16039 }, 65 };
        {
            const AllocationsFail armed(FailingOn::otherThreads);
            EXPECT_THROW(recordCalls(maxDepth, window, drawing), std::bad_alloc);
        }
        expectPressEqualsReference(drawing, window);
    }

    // A walk ahead whose thread runs out of memory (on range tables for coordinates no press
    // before has reached, at the latest) is dropped; the press after it is whole.
    TEST(OutOfMemoryTest, AFailedPreparationIsDropped)
    {
        CollapsedDrawing drawing;
        const WindowGeometry window { { 40000, 40000 }, { 40008, 40039 }, 65 };
        {
            const AllocationsFail armed(FailingOn::otherThreads);
            drawing.prepareSides(maxDepth, window);
            drawing.drawSides(0, { nullptr, nullptr }); // waits for the walk ahead
            EXPECT_GT(armed.failed(), 0u) << "the walk ahead ran out of memory";
        }
        expectPressEqualsReference(drawing, window);
    }

    // The canvas fails on the Rectangle, after the walk has started, and the walkers run out of
    // memory as well: the caller learns of the canvas, its own failure, and the next press is
    // whole.
    TEST(OutOfMemoryTest, ACanvasFailureIsNotHiddenByTheWalkers)
    {
        if (!hasWalkers())
            GTEST_SKIP() << "a single core: the press has no threads besides the caller's";
        CollapsedDrawing drawing;
        const WindowGeometry window { { 80000, 80000 }, { 80008, 80039 }, 65 };
        {
            const AllocationsFail armed(FailingOn::otherThreads);
            FailingCanvas canvas(1);
            FixedWindow fixed(window, maxDepth, canvas);
            EXPECT_THROW(ZeichnenButtonClickCollapsed(fixed, drawing), std::runtime_error);
        }
        expectPressEqualsReference(drawing, WindowGeometry {});
    }

} // namespace
} // namespace frostelle
