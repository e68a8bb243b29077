// Timed routines: C++20 coroutines owned by a component.
//
//   engine::Routine blink() { while (true) { co_await engine::wait(0.5); toggle(); } }
//   auto h = startRoutine(blink());   // runs to its first co_await at once
//
// A routine resumes in the routines stage of the frame, after update. It ends
// when its component is destroyed, its object is deactivated or the scene
// unloads; its frame is destroyed without being resumed, so it never outlives
// what it captures.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitClock { None, GameTime, RealTime, NextFrame };

struct WaitCondition {
    WaitClock clock = WaitClock::None;
    double until = 0;   // in the clock's seconds
    int64_t afterFrame = 0;
    // Waits of no time the routine went through since it last suspended: a
    // loop of them would never give the frame back (see WaitAwaitable).
    int immediate = 0;
    bool warnedImmediate = false;
};

class Routine {
public:
    struct promise_type {
        WaitCondition wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from the running engine's shelf of freed ones
        // (FrameShelf), so routines started per shot or per bite need no heap
        // once the game has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Suspends the routine until its wait condition holds. A timed wait of zero
// or less (or not a number) is over before it starts: the routine goes on
// without suspending, in the same stage. So that a loop of such waits cannot
// hang the frame, the routine yields to the next frame after
// kMaxImmediateWaits of them in a row, with one debug line.
struct WaitAwaitable {
    static constexpr int kMaxImmediateWaits = 1000;
    WaitClock clock;
    double seconds;
    bool await_ready() const noexcept { return false; }
    // False: the wait is already over and the routine runs on.
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (stands still at time scale 0); none
// at all for zero or less.
inline WaitAwaitable wait(double seconds) { return {WaitClock::GameTime, seconds}; }
// Waits this many seconds of real time (runs on at time scale 0); none at
// all for zero or less.
inline WaitAwaitable waitRealtime(double seconds) { return {WaitClock::RealTime, seconds}; }
// Waits until the routines stage of the next frame.
inline WaitAwaitable nextFrame() { return {WaitClock::NextFrame, 0}; }

// Names a started routine so it can be stopped. Stale once the routine ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
