// The drawing's threads as PortableThreads.h gives them: built twice, with the standard library's
// own (which these tests hold the stand-ins to) and with the stand-ins that a library without
// them (emscripten 3.1.6's) gets.

#include "PortableThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(FROSTELLE_STANDARD_THREADS)
#define THREADS StandardThreads
#else
#define THREADS StandInThreads
#endif

using namespace frostelle;
using namespace std::chrono_literals;

namespace {

// A thread that runs until it is asked to stop, and says when it has seen the request.
jthread untilStopped(std::atomic<bool>& ended)
{
    return jthread([&ended](stop_token stop) {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(1ms);
        ended = true;
    });
}

} // namespace

TEST(THREADS, ARequestRunsCallbacks)
{
    std::atomic<bool> ended = false;
    jthread thread = untilStopped(ended);
    int ran = 0;
    const stop_callback first(thread.get_stop_token(), [&ran] { ++ran; });
    const stop_callback second(thread.get_stop_token(), [&ran] { ran += 10; });
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(thread.request_stop());
    EXPECT_EQ(ran, 11);
    EXPECT_FALSE(thread.request_stop()); // once only
    thread.join();
    EXPECT_TRUE(ended);
}

TEST(THREADS, ALateCallbackRunsAtOnce)
{
    std::atomic<bool> ended = false;
    jthread thread = untilStopped(ended);
    thread.request_stop();
    bool ran = false;
    const stop_callback late(thread.get_stop_token(), [&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(THREADS, AGoneCallbackNeverRuns)
{
    std::atomic<bool> ended = false;
    jthread thread = untilStopped(ended);
    bool ran = false;
    {
        const stop_callback gone(thread.get_stop_token(), [&ran] { ran = true; });
    }
    thread.request_stop();
    EXPECT_FALSE(ran);
}

TEST(THREADS, AGoneThreadIsStoppedAndJoined)
{
    std::atomic<bool> ended = false;
    {
        const jthread thread = untilStopped(ended);
    }
    EXPECT_TRUE(ended);
}

TEST(THREADS, AMovedOverThreadIsJoined)
{
    std::atomic<bool> firstEnded = false;
    std::atomic<bool> secondEnded = false;
    jthread thread = untilStopped(firstEnded);
    thread = untilStopped(secondEnded);
    EXPECT_TRUE(firstEnded);
    EXPECT_FALSE(secondEnded);
    EXPECT_TRUE(thread.joinable());
}

// The waits of the drawing's walk ahead: it ends when what it waits for holds, or on a stop.
struct Gate {
    std::mutex mutex;
    std::condition_variable_any condition;
    bool open = false;
    std::atomic<int> result = -1; // what the wait gave: 1 true, 0 false

    jthread waiter()
    {
        return jthread([this](stop_token stop) {
            std::unique_lock lock(mutex);
            result = waitUnlessStopped(condition, lock, stop, [this] { return open; }) ? 1 : 0;
            EXPECT_TRUE(lock.owns_lock());
        });
    }
};

TEST(THREADS, AWaitEndsOnItsCondition)
{
    Gate gate;
    jthread thread = gate.waiter();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(gate.result, -1);
    {
        const std::lock_guard lock(gate.mutex);
        gate.open = true;
    }
    gate.condition.notify_all();
    thread.join();
    EXPECT_EQ(gate.result, 1);
}

TEST(THREADS, AWaitEndsFalseOnAStop)
{
    Gate gate;
    jthread thread = gate.waiter();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(gate.result, -1);
    thread.request_stop();
    thread.join();
    EXPECT_EQ(gate.result, 0);
}

TEST(THREADS, AWaitAfterAStopEndsAtOnce)
{
    Gate gate;
    std::atomic<bool> ended = false;
    jthread stopped = untilStopped(ended);
    stopped.request_stop();
    std::unique_lock lock(gate.mutex);
    EXPECT_FALSE(waitUnlessStopped(
        gate.condition, lock, stopped.get_stop_token(), [&gate] { return gate.open; }));
    gate.open = true;
    EXPECT_TRUE(waitUnlessStopped(
        gate.condition, lock, stopped.get_stop_token(), [&gate] { return gate.open; }));
}
