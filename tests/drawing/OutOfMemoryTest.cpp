// Allocations that fail on purpose, to see that a deep press survives running out of memory on
// any of its threads. This program replaces the global operator new; armed, it fails on the
// thread that armed it or on every other one. A drawing grows its arrays only past the largest
// press it has made, so each test makes a drawing of its own, whose presses must allocate, and
// none depends on another having run before it.

#include "CollapsedDrawing.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

enum class Failing { nowhere, onThisThread, onOtherThreads };

std::atomic<Failing> failing { Failing::nowhere };
std::atomic<std::thread::id> armedBy {};

bool mustFail()
{
    switch (failing.load(std::memory_order_relaxed)) {
    case Failing::nowhere:
        return false;
    case Failing::onThisThread:
        return std::this_thread::get_id() == armedBy.load(std::memory_order_relaxed);
    case Failing::onOtherThreads:
        return std::this_thread::get_id() != armedBy.load(std::memory_order_relaxed);
    }
    return false;
}

void* allocate(std::size_t size)
{
    if (mustFail())
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// For the scope of one press.
class AllocationsFail {
public:
    explicit AllocationsFail(Failing where)
    {
        armedBy.store(std::this_thread::get_id(), std::memory_order_relaxed);
        failing.store(where, std::memory_order_relaxed);
    }
    ~AllocationsFail() { failing.store(Failing::nowhere, std::memory_order_relaxed); }
    AllocationsFail(const AllocationsFail&) = delete;
    AllocationsFail& operator=(const AllocationsFail&) = delete;
};

} // namespace

// Every form that pairs with the ones the sanitizers would otherwise supply, so that none of
// their allocations is freed by ours or the other way round.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
// Inlined into a caller that got its memory from our operator new, these frees of malloc's
// memory look mismatched to gcc 12 at -O1 under -fsanitize=thread, though they are the pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace frostelle {
namespace {

    using test::DroppingCanvas;
    using test::FailingCanvas;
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
            const AllocationsFail armed(Failing::onThisThread);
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
            const AllocationsFail armed(Failing::onOtherThreads);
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
            const AllocationsFail armed(Failing::onOtherThreads);
            drawing.prepareSides(maxDepth, window.client.width, window.client.height, window.panel);
            drawing.drawSides(0, { nullptr, nullptr }); // waits for the walk ahead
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
            const AllocationsFail armed(Failing::onOtherThreads);
            FailingCanvas canvas(1);
            FixedWindow fixed(window, maxDepth, canvas);
            EXPECT_THROW(ZeichnenButtonClickCollapsed(fixed, drawing), std::runtime_error);
        }
        expectPressEqualsReference(drawing, WindowGeometry {});
    }

} // namespace
} // namespace frostelle
