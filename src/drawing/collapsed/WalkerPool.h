#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace frostelle::collapsed {

// The cores this process may run on: fewer than the machine has under taskset or a cpuset,
// and a walker more than there are cores only takes turns with the others.
unsigned usableCores();

// Threads that walk the parts of a press beside the thread that divides it; started on the
// first press that has parts, one fewer than the processor has cores, at most seven.
class WalkerPool {
public:
    ~WalkerPool()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Runs work on every walker and on the calling thread, and returns when all are done;
    // rethrows what work threw on any of them.
    void run(const std::function<void()>& work)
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

    // Starts the walkers if they are not yet running.
    void begin()
    {
        if (threads_.empty()) {
            const unsigned cores = usableCores();
            for (unsigned i = 0; i + 1 < std::min(cores, 8u); ++i)
                threads_.emplace_back([this] { serve(); });
        }
    }

    // Runs work on every walker; work must live until wait() returns.
    void start(const std::function<void()>& work)
    {
        begin();
        {
            const std::lock_guard lock(mutex_);
            work_ = &work;
            ++round_;
            busy_ = threads_.size();
        }
        wake_.notify_all();
    }

    // Returns when every walker is through with the work; rethrows what it threw on one.
    void wait()
    {
        if (const std::exception_ptr failure = finish())
            std::rethrow_exception(failure);
    }

    // The same, for a caller that has an exception of its own to pass on: returns what the
    // work threw on a walker, the first if several failed.
    std::exception_ptr finish()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        work_ = nullptr;
        return std::exchange(failure_, nullptr);
    }

    // The walkers beside the calling thread (after the first start).
    std::size_t size() const { return threads_.size(); }

private:
    void serve()
    {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
            if (stopping_)
                return;
            seen = round_;
            const std::function<void()>* work = work_;
            lock.unlock();
            // An exception must not end the thread (std::terminate); wait() passes it on to
            // the thread that waits for the work.
            std::exception_ptr failure;
            try {
                (*work)();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure && !failure_)
                failure_ = failure;
            if (--busy_ == 0)
                done_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void()>* work_ = nullptr;
    std::uint64_t round_ = 0;
    std::size_t busy_ = 0;
    std::exception_ptr failure_; // of this round
    bool stopping_ = false;
};

} // namespace frostelle::collapsed
