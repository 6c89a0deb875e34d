// The drawing's threads on their own: rounds of work on every walker and the caller, failures
// passed on, no walkers at all, and a pool that goes away idle or straight after a round.

#include "WalkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace frostelle::collapsed {
namespace {

    // Threads that have ended: each walker that did some work counts itself on its way out.
    std::atomic<int> ended { 0 };
    struct CountsItsEnd {
        bool armed = false;
        ~CountsItsEnd()
        {
            if (armed)
                ended.fetch_add(1);
        }
    };
    thread_local CountsItsEnd threadEnd;

    // Every walker and the caller take part in each round, once, and all are through before the
    // round returns: a thousand rounds in a row, with several walkers and with none (one core).
    TEST(WalkerPoolTest, EveryRoundRunsOnEveryWalkerAndTheCaller)
    {
        for (const unsigned walkers : { 0u, 1u, 3u, 7u }) {
            SCOPED_TRACE(testing::Message() << walkers << " walkers");
            WalkerPool pool(walkers);
            std::atomic<unsigned> runs { 0 };
            std::mutex mutex;
            std::set<std::thread::id> threads;
            const std::function<void()> work = [&] {
                runs.fetch_add(1);
                const std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            };
            for (unsigned round = 1; round <= 1000; ++round) {
                pool.run(work);
                ASSERT_EQ(runs.load(), round * (walkers + 1));
            }
            EXPECT_EQ(pool.size(), walkers);
            EXPECT_EQ(threads.size(), walkers + 1);
            EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
        }
    }

    // Started and finished in two halves, as a press uses it: the caller goes on meanwhile.
    TEST(WalkerPoolTest, StartAndWaitAreOneRound)
    {
        WalkerPool pool(3);
        std::atomic<unsigned> runs { 0 };
        const std::function<void()> work = [&] { runs.fetch_add(1); };
        for (unsigned round = 1; round <= 200; ++round) {
            pool.start(work);
            pool.wait();
            ASSERT_EQ(runs.load(), round * 3);
        }
    }

    // A walker that throws does not end its thread: the round rethrows on the caller, the
    // caller's own failure first, and the next rounds run on every walker again.
    TEST(WalkerPoolTest, AWalkersFailureReachesTheCaller)
    {
        WalkerPool pool(3);
        const std::thread::id caller = std::this_thread::get_id();
        const std::function<void()> walkersThrow = [&] {
            if (std::this_thread::get_id() != caller)
                throw std::runtime_error("walker");
        };
        const std::function<void()> allThrow = [&] {
            throw std::invalid_argument(std::this_thread::get_id() == caller ? "caller" : "walker");
        };
        std::atomic<unsigned> runs { 0 };
        const std::function<void()> count = [&] { runs.fetch_add(1); };
        for (unsigned round = 1; round <= 50; ++round) {
            EXPECT_THROW(pool.run(walkersThrow), std::runtime_error);
            try {
                pool.run(allThrow);
                ADD_FAILURE() << "no exception";
            } catch (const std::invalid_argument& failure) {
                EXPECT_STREQ(failure.what(), "caller");
            }
            pool.start(walkersThrow);
            EXPECT_NE(pool.finish(), nullptr);
            pool.run(count);
            ASSERT_EQ(runs.load(), round * 4);
        }
    }

    // No walkers: the work runs on the caller alone, and its failure is the caller's.
    TEST(WalkerPoolTest, WithoutWalkersTheCallerDoesTheWork)
    {
        WalkerPool pool(0);
        unsigned runs = 0;
        pool.run([&] { ++runs; });
        EXPECT_EQ(runs, 1u);
        EXPECT_EQ(pool.size(), 0u);
        EXPECT_THROW(pool.run([] { throw std::runtime_error("caller"); }), std::runtime_error);
    }

    // A pool destroyed while its walkers wait for work, whether they ever had a round or one
    // has only just ended, stops and joins every one of them.
    TEST(WalkerPoolTest, DestroyingThePoolEndsItsWalkers)
    {
        for (const int rounds : { 0, 1, 5 }) {
            SCOPED_TRACE(testing::Message() << rounds << " rounds");
            ended.store(0);
            const std::thread::id caller = std::this_thread::get_id();
            {
                WalkerPool pool(4);
                pool.begin();
                EXPECT_EQ(pool.size(), 4u);
                const std::function<void()> work = [&] {
                    if (std::this_thread::get_id() != caller)
                        threadEnd.armed = true;
                };
                for (int round = 0; round < rounds; ++round)
                    pool.run(work);
            }
            EXPECT_EQ(ended.load(), rounds == 0 ? 0 : 4);
        }
    }

} // namespace
} // namespace frostelle::collapsed
