#pragma once

// The drawing's threads as C++20 has them (std::jthread, std::stop_token, std::stop_callback and
// condition_variable_any's wait on a stop token), or small stand-ins where the standard library
// lacks them: the libc++ of emscripten 3.1.6, which the page is built with. A native build keeps
// the standard ones.
//
// threadsAvailable says whether a thread can be started at all: a WebAssembly build without
// -pthread links std::thread but cannot start one. The drawing then walks every press on the
// calling thread, with the same points.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <version>

// FROSTELLE_THREAD_STAND_INS takes the stand-ins where the library has its own, for their tests.
#if defined(__cpp_lib_jthread) && !defined(FROSTELLE_THREAD_STAND_INS)
#define FROSTELLE_STANDARD_THREADS 1
#include <stop_token>
#else
#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>
#endif

namespace frostelle {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool threadsAvailable = false;
#else
inline constexpr bool threadsAvailable = true;
#endif

#if defined(FROSTELLE_STANDARD_THREADS)

using std::jthread;
using std::stop_callback;
using std::stop_token;

// Waits until pred holds or a stop is requested; pred's value at the end.
template <class Lock, class Predicate>
bool waitUnlessStopped(
    std::condition_variable_any& condition, Lock& lock, stop_token stop, Predicate pred)
{
    return condition.wait(lock, std::move(stop), std::move(pred));
}

#else

namespace portable {

    class StopCallbackBase;

    // What a stop source shares with its tokens and callbacks.
    class StopState {
    public:
        bool requested() const { return requested_.load(std::memory_order_acquire); }

        bool request()
        {
            std::unique_lock lock(mutex_);
            if (requested_.load(std::memory_order_relaxed))
                return false;
            requested_.store(true, std::memory_order_release);
            runner_ = std::this_thread::get_id();
            while (!callbacks_.empty()) {
                running_ = callbacks_.back();
                callbacks_.pop_back();
                lock.unlock();
                invoke(running_);
                lock.lock();
                running_ = nullptr;
                finished_.notify_all();
            }
            return true;
        }

        // False when a stop was requested already: the caller runs the callback itself.
        bool add(StopCallbackBase* callback)
        {
            const std::lock_guard lock(mutex_);
            if (requested_.load(std::memory_order_relaxed))
                return false;
            callbacks_.push_back(callback);
            return true;
        }

        // Once this returns, the callback is not running on another thread and never will.
        void remove(StopCallbackBase* callback)
        {
            std::unique_lock lock(mutex_);
            for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
                if (*it == callback) {
                    callbacks_.erase(it);
                    return;
                }
            }
            if (running_ == callback && runner_ != std::this_thread::get_id())
                finished_.wait(lock, [&] { return running_ != callback; });
        }

    private:
        static void invoke(StopCallbackBase* callback);

        std::atomic<bool> requested_ = false;
        std::mutex mutex_;
        std::condition_variable finished_;
        std::vector<StopCallbackBase*> callbacks_;
        StopCallbackBase* running_ = nullptr;
        std::thread::id runner_;
    };

    class StopCallbackBase {
    public:
        explicit StopCallbackBase(void (*invoke)(StopCallbackBase*))
            : run_(invoke)
        {
        }
        void run() { run_(this); }

    private:
        void (*run_)(StopCallbackBase*);
    };

    inline void StopState::invoke(StopCallbackBase* callback) { callback->run(); }

} // namespace portable

class stop_token {
public:
    stop_token() = default;
    explicit stop_token(std::shared_ptr<portable::StopState> state)
        : state_(std::move(state))
    {
    }
    bool stop_requested() const noexcept { return state_ && state_->requested(); }
    bool stop_possible() const noexcept { return state_ != nullptr; }

private:
    template <class> friend class stop_callback;
    std::shared_ptr<portable::StopState> state_;
};

template <class Callback> class stop_callback : private portable::StopCallbackBase {
public:
    template <class C>
    explicit stop_callback(const stop_token& token, C&& callback)
        : StopCallbackBase(
              [](StopCallbackBase* self) { static_cast<stop_callback*>(self)->callback_(); })
        , callback_(std::forward<C>(callback))
    {
        if (token.state_ && !token.state_->add(this))
            callback_();
        else
            state_ = token.state_;
    }
    ~stop_callback()
    {
        if (state_)
            state_->remove(this);
    }
    stop_callback(const stop_callback&) = delete;
    stop_callback& operator=(const stop_callback&) = delete;

private:
    Callback callback_;
    std::shared_ptr<portable::StopState> state_;
};

template <class Callback> stop_callback(stop_token, Callback) -> stop_callback<Callback>;

// A thread that is asked to stop and joined when it goes.
class jthread {
public:
    jthread() noexcept = default;

    template <class Function>
        requires(!std::is_same_v<std::remove_cvref_t<Function>, jthread>)
    explicit jthread(Function&& function)
        : state_(std::make_shared<portable::StopState>())
    {
        if constexpr (std::is_invocable_v<std::decay_t<Function>, stop_token>)
            thread_ = std::thread(std::forward<Function>(function), stop_token(state_));
        else
            thread_ = std::thread(std::forward<Function>(function));
    }

    jthread(jthread&& other) noexcept = default;
    jthread& operator=(jthread&& other) noexcept
    {
        if (this != &other) {
            stopAndJoin();
            thread_ = std::move(other.thread_);
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~jthread() { stopAndJoin(); }

    bool joinable() const noexcept { return thread_.joinable(); }
    void join() { thread_.join(); }
    bool request_stop() noexcept { return state_ && state_->request(); }
    stop_token get_stop_token() const noexcept { return stop_token(state_); }

private:
    void stopAndJoin()
    {
        if (thread_.joinable()) {
            request_stop();
            thread_.join();
        }
    }

    std::thread thread_;
    std::shared_ptr<portable::StopState> state_;
};

// Waits until pred holds or a stop is requested; pred's value at the end. The stop wakes the
// waiter under its own lock, so that the wake-up cannot fall between the test and the wait; the
// callback is registered and removed with the lock released, since the thread that requests the
// stop takes it.
template <class Lock, class Predicate>
bool waitUnlessStopped(
    std::condition_variable_any& condition, Lock& lock, stop_token stop, Predicate pred)
{
    lock.unlock();
    {
        const stop_callback wake(stop, [&] {
            const std::lock_guard guard(*lock.mutex());
            condition.notify_all();
        });
        lock.lock();
        while (!pred() && !stop.stop_requested())
            condition.wait(lock);
        lock.unlock();
    }
    lock.lock();
    return pred();
}

#endif

} // namespace frostelle
