#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace frostelle::test {
namespace {

    enum class Armed { nowhere, onThisThread, onOtherThreads };

    // The walkers of a press allocate while the thread that armed the failures looks on, so all
    // of this is shared; the settings are written before `armed` and read after it.
    std::atomic<Armed> armed { Armed::nowhere };
    std::atomic<std::thread::id> armedBy {};
    std::atomic<std::size_t> smallestFailing { 0 };
    std::atomic<bool> failOnce { false };
    std::atomic<std::size_t> failedSoFar { 0 };

    bool mustFail(std::size_t size)
    {
        Armed where = armed.load(std::memory_order_acquire);
        if (where == Armed::nowhere || size < smallestFailing.load(std::memory_order_relaxed))
            return false;
        const bool armingThread
            = std::this_thread::get_id() == armedBy.load(std::memory_order_relaxed);
        if (armingThread != (where == Armed::onThisThread))
            return false;
        // Of threads racing for the one failure, a single one gets it.
        return !failOnce.load(std::memory_order_relaxed)
            || armed.compare_exchange_strong(where, Armed::nowhere, std::memory_order_relaxed);
    }

    void* allocate(std::size_t size)
    {
        if (mustFail(size)) {
            failedSoFar.fetch_add(1, std::memory_order_relaxed);
            throw OutOfMemory();
        }
        if (void* memory = std::malloc(size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }

} // namespace

const char* OutOfMemory::what() const noexcept { return "Zu wenig Arbeitsspeicher"; }

AllocationsFail::AllocationsFail(FailingOn threads, std::size_t smallest, Failures failures)
{
    failedSoFar.store(0, std::memory_order_relaxed);
    armedBy.store(std::this_thread::get_id(), std::memory_order_relaxed);
    smallestFailing.store(smallest, std::memory_order_relaxed);
    failOnce.store(failures == Failures::onlyTheFirst, std::memory_order_relaxed);
    armed.store(threads == FailingOn::thisThread ? Armed::onThisThread : Armed::onOtherThreads,
        std::memory_order_release);
}

AllocationsFail::~AllocationsFail() { armed.store(Armed::nowhere, std::memory_order_release); }

std::size_t AllocationsFail::failed() const { return failedSoFar.load(std::memory_order_relaxed); }

} // namespace frostelle::test

// Every form that pairs with the ones the sanitizers would otherwise supply, so that none of
// their allocations is freed by ours or the other way round.
void* operator new(std::size_t size) { return frostelle::test::allocate(size); }
void* operator new[](std::size_t size) { return frostelle::test::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return frostelle::test::allocate(size);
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
