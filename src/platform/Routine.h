// Routines: timed step sequences written as C++20 coroutines.
//
//   Routine Blink(Light* l) {
//       while (true) { l->on = !l->on; co_await WaitSeconds(0.5f); }
//   }
//   host->StartRoutine(Blink(light));
//
// A routine starts when it is handed to StartRoutine (it runs at once up to its first wait) and lives
// on its host component: destroying the host or deactivating its object stops it, and the coroutine
// frame is destroyed (locals are cleaned up). Waits: WaitSeconds, NextFrame, EndOfFrame, WaitUntil,
// and another routine (`co_await Child()` runs it to its end, then continues). Ramp(seconds, apply) is
// a routine for slides and fades: it calls apply(t) once a frame while t goes from 0 to 1.
//
// Rule for GCC 12: do not put temporaries that own memory (strings, smart pointers, lambdas with such
// captures, braced aggregates) in a statement that contains co_await; await into a named local first.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/Time.h"

namespace engine {

class Component;

namespace detail {
struct RoutineTask;
// Engine-side hooks used by the awaiters below.
void SuspendSeconds(double seconds);
void SuspendNextFrame();
void SuspendEndOfFrame();
void SuspendUntil(std::function<bool()> predicate);
void SuspendOnChild(std::coroutine_handle<> child);
}  // namespace detail

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
        std::exception_ptr error;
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

    bool Valid() const { return static_cast<bool>(handle_); }
    // Gives the frame to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it inside the awaiting one, to its end.
    struct ChildAwaiter {
        explicit ChildAwaiter(Handle h) : child(h) {}
        bool await_ready() const noexcept { return !child; }
        void await_suspend(std::coroutine_handle<>) { detail::SuspendOnChild(child); }
        void await_resume() const noexcept {}
        Handle child;
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter(Release()); }

private:
    Handle handle_;
};

// Identifies one started routine; stays valid (and reports not running) after it ends.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    bool IsRunning() const;
    void Stop() const;
    explicit operator bool() const { return generation_ != 0; }
    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Waits a number of seconds of game time (a wait of 0 or less resumes on the next frame).
struct WaitSeconds {
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const { detail::SuspendSeconds(seconds); }
    void await_resume() const noexcept {}
    double seconds;
};

// Resumes in the next frame, after the components' Update.
struct NextFrame {
    NextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const { detail::SuspendNextFrame(); }
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame, after LateUpdate and drawing.
struct EndOfFrame {
    EndOfFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const { detail::SuspendEndOfFrame(); }
    void await_resume() const noexcept {}
};

// Resumes in the first frame (after Update) in which the predicate is true. The predicate is checked
// once per frame, starting with the next frame.
template <class F>
struct WaitUntilAwaiter {
    explicit WaitUntilAwaiter(F f) : predicate(std::move(f)) {}
    bool await_ready() { return false; }
    void await_suspend(std::coroutine_handle<>) { detail::SuspendUntil(std::function<bool()>(std::move(predicate))); }
    void await_resume() const noexcept {}
    F predicate;
};

template <class F>
WaitUntilAwaiter<std::decay_t<F>> WaitUntil(F&& f) {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ <= 12
    static_assert(std::is_trivially_copyable_v<std::decay_t<F>>,
                  "GCC 12 destroys owning lambda captures twice inside co_await: capture by reference or pointer");
#endif
    return WaitUntilAwaiter<std::decay_t<F>>(std::forward<F>(f));
}

// Runs a callable that returns a Routine, keeping a copy of the callable alive in the frame (a lambda
// coroutine would otherwise outlive its closure).
template <class F>
Routine Spawn(F f) {
    co_await f();
}

namespace detail {
template <class F>
bool ApplyRamp(F& apply, float t) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&, float>, bool>) {
        return apply(t);
    } else {
        apply(t);
        return true;
    }
}

template <class F>
Routine RampRoutine(float seconds, F apply) {
    if (!(seconds > 0.0f)) {
        ApplyRamp(apply, 1.0f);
        co_return;
    }
    // t per second; t += rate * deltaTime is deltaTime / seconds, and exactly speed * deltaTime for the
    // slides written as speeds (1 / (1 / 3.0f) is 3.0f).
    const float rate = 1.0f / seconds;
    float t = 0.0f;
    for (;;) {
        if (!ApplyRamp(apply, t)) co_return;
        co_await NextFrame();
        t += rate * Time::deltaTime();
        if (t >= 1.0f) break;
    }
    ApplyRamp(apply, 1.0f);
}
}  // namespace detail

// A slide or fade over `seconds` of game time: apply(0) at once, then one call a frame (after the
// components' Update) with t grown by deltaTime / seconds, and apply(1) exactly in the frame t reaches 1
// (nothing waits after it). A ramp of 0 seconds or less is apply(1) alone. apply may return bool: false
// ends the ramp there (its target is gone), without the final apply(1). The callable is copied into the
// ramp's frame, so a named local lambda may own what it likes:
//   auto slide = [this, index](float t) { Place(index, t); };
//   co_await Ramp(0.25f, slide);
template <class F>
Routine Ramp(float seconds, F&& apply) {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ <= 12
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_copyable_v<std::decay_t<F>>,
                  "GCC 12 destroys owning lambda temporaries twice inside co_await: name the callable first");
#endif
    return detail::RampRoutine<std::decay_t<F>>(seconds, std::forward<F>(apply));
}

// Starts a routine on a host component (same as host->StartRoutine).
RoutineHandle StartRoutine(Component* host, Routine routine);

// Scheduler diagnostics.
size_t RunningRoutineCount();

}  // namespace engine
