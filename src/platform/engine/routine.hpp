#pragma once
// Routines: resumable functions (C++20 coroutines) that wait and resume on the main loop.
//
//   Routine Shoot() {
//       while (HasAmmo()) { Fire(); co_await wait(1.0f); }
//   }
//   StartRoutine(Shoot());

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace jf {

/// Identifies a started routine, for stopping it; tests false when no routine was started.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

/// The return type of a routine function. Create one by calling the function and hand it to
/// `Component::StartRoutine`; on its own it does nothing.
class Routine {
public:
    /// What a suspended routine waits for.
    enum class WaitKind { Seconds, NextFrame, Until };

    struct promise_type {
        const double* clock = nullptr;       // the owning scene's game time
        WaitKind kind = WaitKind::NextFrame;
        double resumeAt = 0.0;
        std::function<bool()> until;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) { Reset(); handle = std::exchange(other.handle, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle, {}); }

private:
    explicit Routine(Handle h) : handle(h) {}
    void Reset() { if (handle) handle.destroy(); handle = {}; }
    Handle handle;
};

namespace detail {
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.kind = Routine::WaitKind::Seconds;
        p.resumeAt = (p.clock ? *p.clock : 0.0) + seconds;
    }
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().kind = Routine::WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) {
        h.promise().kind = Routine::WaitKind::Until;
        h.promise().until = std::move(condition);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time: resumes in the first frame at or after that time.
inline detail::WaitSeconds wait(float seconds) { return {seconds}; }
/// Waits until the next frame's routine phase.
inline detail::WaitNextFrame nextFrame() { return {}; }
/// Waits until `condition` returns true (tested once per frame).
inline detail::WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

}  // namespace jf
