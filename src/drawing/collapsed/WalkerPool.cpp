#include "WalkerPool.h"

#if !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include <algorithm>
#include <utility>

namespace frostelle::collapsed {

unsigned usableCores()
{
#if defined(__EMSCRIPTEN__)
    // The browser's count of the device's cores: it has no affinity mask to narrow it.
    return std::max(1u, std::thread::hardware_concurrency());
#else
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

unsigned WalkerPool::walkersForCores()
{
    // Without threads the caller walks every round alone.
    if constexpr (!threadsAvailable)
        return 0;
    return std::min(usableCores(), 8u) - 1;
}

WalkerPool::WalkerPool(unsigned walkers)
    : walkers_(walkers)
{
}

WalkerPool::~WalkerPool()
{
    // Every walker is asked first, so that they end together rather than one after another.
    for (jthread& thread : threads_)
        thread.request_stop();
    threads_.clear();
}

void WalkerPool::run(const std::function<void()>& work)
{
    start(work);
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    // Even after a failure here: the walkers still use work and what it refers to.
    const std::exception_ptr theirs = finish();
    if (failure)
        std::rethrow_exception(failure);
    if (theirs)
        std::rethrow_exception(theirs);
}

void WalkerPool::begin()
{
    if (roundDone_)
        return;
    roundDone_.emplace(static_cast<std::ptrdiff_t>(walkers_) + 1);
    threads_.reserve(walkers_);
    for (unsigned i = 0; i < walkers_; ++i)
        threads_.emplace_back([this](stop_token stop) { serve(stop); });
}

void WalkerPool::start(const std::function<void()>& work)
{
    begin();
    {
        const std::lock_guard lock(mutex_);
        work_ = &work;
        ++round_;
    }
    wake_.notify_all();
}

void WalkerPool::wait()
{
    if (const std::exception_ptr failure = finish())
        std::rethrow_exception(failure);
}

std::exception_ptr WalkerPool::finish()
{
    roundDone_->arrive_and_wait();
    const std::lock_guard lock(mutex_);
    work_ = nullptr;
    return std::exchange(failure_, nullptr);
}

void WalkerPool::serve(stop_token stop)
{
    // A stop request wakes the walker as a new round does. A plain condition variable: the
    // stop-token wait of condition_variable_any wakes the walkers through a second mutex of its
    // own, one after another, which slows every deep press (docs/performance.md).
    const stop_callback wakeOnStop(stop, [this] {
        const std::lock_guard lock(mutex_);
        wake_.notify_all();
    });
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void()>* work = nullptr;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop.stop_requested() || round_ != seen; });
            if (stop.stop_requested())
                return;
            seen = round_;
            work = work_;
        }
        // An exception must not end the thread (std::terminate); finish() passes it on to
        // the thread that waits for the work.
        try {
            (*work)();
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
        }
        (void)roundDone_->arrive();
    }
}

} // namespace frostelle::collapsed
