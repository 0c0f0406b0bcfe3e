#pragma once
// Resumable routines: C++20 coroutines owned by a component.
//
//   rl::Routine Door::openSlowly() {
//       co_await rl::WaitSeconds{0.5f};  // seconds of game time; stands still while paused
//       co_await rl::NextFrame{};        // resumes at the next frame's routine point
//       co_await rl::WaitUntil{[this] { return unlocked; }};
//       co_await startRoutine(swing());  // waits until another routine ends
//   }
//
// The world resumes due routines once a frame, after the frame steps. A routine
// ends when its object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace rl {

class Component;

struct RoutineHandle {
    std::uint64_t id = 0;
    bool valid() const { return id != 0; }
    /// True while the routine has not ended.
    bool running() const;
};

struct Routine {
    struct promise_type {
        enum class Wait : unsigned char { None, Seconds, Frame, Until, Routine };
        Wait wait = Wait::None;
        double wakeTime = 0;             // game time, for Seconds
        std::uint64_t suspendFrame = 0;  // for Frame
        std::function<bool()> until;     // for Until
        std::uint64_t waitFor = 0;       // routine id, for Routine
        bool realtime = false;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = o.handle;
            o.handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }
    Handle release() {
        Handle h = handle;
        handle = {};
        return h;
    }

    Handle handle;
};

/// Waits seconds of game time (stands still at time scale 0).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits seconds of real time (runs on while paused).
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes at the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes the first frame the condition holds (checked once a frame).
///
/// GCC 12 destroys a routine's local variable twice when a lambda written inside
/// the co_await expression captures it by copy and the routine is destroyed while
/// it waits. Name the lambda first:
///   auto ready = [req] { return req->done(); };
///   co_await rl::WaitUntil{std::move(ready)};
/// Captures by reference, of `this`, or lambdas built outside the routine are safe.
///
/// The awaiter itself is trivially destructible and takes the condition out of its
/// argument at once, for the same compiler's sake.
struct WaitUntil {
    template <class F>
    requires std::is_invocable_r_v<bool, F&> WaitUntil(F&& f)
        : condition(new std::function<bool()>(std::forward<F>(f))) {}
    bool await_ready() { return *condition && (*condition)(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() noexcept {
        delete condition;  // still ours when the condition held at once
        condition = nullptr;
    }
    std::function<bool()>* condition;  ///< owned until await_suspend hands it to the routine
};

/// co_await on a started routine waits until it ends.
struct RoutineAwaiter {
    RoutineHandle target;
    bool await_ready() const { return !target.running(); }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle h) { return RoutineAwaiter{h}; }

}  // namespace rl
