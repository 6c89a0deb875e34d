#pragma once

#include "PortableThreads.h"

#include <barrier>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace frostelle::collapsed {

// The cores this process may run on: fewer than the machine has under taskset or a cpuset,
// and a walker more than there are cores only takes turns with the others.
unsigned usableCores();

// Threads that walk the parts of a press beside the thread that divides it: one fewer than the
// process has cores, at most seven, started on the first press that has parts. A round of work
// runs on every walker and on the caller; the round's barrier lets the caller know when all are
// through. Used from one thread (the drawing's); destroying the pool stops and joins them.
class WalkerPool {
public:
    // The number of walkers beside the caller the process's cores call for.
    static unsigned walkersForCores();

    explicit WalkerPool(unsigned walkers = walkersForCores());
    ~WalkerPool();
    WalkerPool(const WalkerPool&) = delete;
    WalkerPool& operator=(const WalkerPool&) = delete;

    // Runs work on every walker and on the calling thread, and returns when all are done;
    // rethrows what work threw on any of them, the caller's own failure first.
    void run(const std::function<void()>& work);

    // Starts the walkers if they are not yet running.
    void begin();

    // Runs work on every walker; work must live until wait() or finish() returns.
    void start(const std::function<void()>& work);

    // Returns when every walker is through with the work; rethrows what it threw on one.
    void wait();

    // The same, for a caller that has an exception of its own to pass on: returns what the
    // work threw on a walker, the first if several failed.
    std::exception_ptr finish();

    // The walkers beside the calling thread (after begin).
    std::size_t size() const { return threads_.size(); }

private:
    void serve(stop_token stop);

    unsigned walkers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void()>* work_ = nullptr;
    std::uint64_t round_ = 0;
    std::exception_ptr failure_; // of this round
    std::optional<std::barrier<>> roundDone_; // the walkers and the caller
    std::vector<jthread> threads_; // last, so that they end before what they use
};

} // namespace frostelle::collapsed
