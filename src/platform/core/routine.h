#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the engine.
//
//   Routine Blink(Light& light) {
//       while (true) {
//           light.on = !light.on;
//           co_await Wait::Seconds(0.5f);
//       }
//   }
//   StartRoutine(Blink(light));
//
// Starting a routine runs it at once up to its first wait. A routine stops when it
// returns, when StopRoutine/StopAllRoutines is called, or when its owner is disabled
// or destroyed (its locals are destroyed then). `co_await OtherRoutine()` runs a nested
// routine to completion; `co_await handle` waits for an already running one.
#include <coroutine>
#include <functional>
#include <memory>

namespace hd {

class Component;
class Engine;

enum class WaitKind {
    None,        ///< resume at once (used internally)
    Frame,       ///< the next frame's update
    EndOfFrame,  ///< after this frame is rendered
    FixedStep,   ///< after the next physics step
    Seconds,     ///< scaled time reached
    RealSeconds, ///< unscaled time reached
    Until,       ///< a condition holds, checked each frame
    Routine,     ///< another routine finished
};

/// Shared record of one running routine. The engine owns it while it runs.
struct RoutineState {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;              // Seconds / RealSeconds
    int64_t suspendedFrame = 0;       // Frame: resume only on a later frame
    std::function<bool()> condition;  // Until
    std::shared_ptr<RoutineState> awaited;  // Routine
    std::shared_ptr<RoutineState> parent;   // resumed when this one finishes
    bool done = false;
    bool running = false;
    bool stopped = false;
};

/// Handle to a running routine: ask whether it is done, or stop it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool running() const { return state_ && !state_->done && !state_->stopped; }
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

    // Awaitable: waits for this routine to finish.
    bool await_ready() const noexcept { return !running(); }
    void await_suspend(std::coroutine_handle<> waiting) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state_;
};

/// The return type of a routine function.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& other) noexcept;
    Routine& operator=(Routine&&) = delete;
    ~Routine();

    // Awaitable: `co_await Nested()` starts the nested routine under the same owner
    // and resumes the caller when it finishes.
    bool await_ready() noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting);
    void await_resume() noexcept {}

private:
    friend class Component;
    friend class Engine;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    /// Gives the coroutine to the caller (the engine takes ownership).
    std::coroutine_handle<promise_type> Release();

    std::coroutine_handle<promise_type> handle_;
};

namespace detail {
/// Current routine's state, set by the engine while it resumes one (main thread only).
RoutineState* CurrentRoutine();
void SetCurrentRoutine(RoutineState* state);
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}
};
}  // namespace detail

/// What a routine can wait for.
namespace Wait {
/// The next frame.
inline detail::WaitAwaiter Frame() { return {WaitKind::Frame, 0, {}}; }
/// The end of this frame, after rendering.
inline detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
/// After the next physics step.
inline detail::WaitAwaiter FixedStep() { return {WaitKind::FixedStep, 0, {}}; }
/// `seconds` of scaled time (paused while the time scale is 0).
inline detail::WaitAwaiter Seconds(float seconds) { return {WaitKind::Seconds, seconds, {}}; }
/// `seconds` of real time.
inline detail::WaitAwaiter RealSeconds(float seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
/// Until `condition` returns true; checked once a frame.
inline detail::WaitAwaiter Until(std::function<bool()> condition) {
    return {WaitKind::Until, 0, std::move(condition)};
}
/// While `condition` returns true.
inline detail::WaitAwaiter While(std::function<bool()> condition) {
    return {WaitKind::Until, 0, [c = std::move(condition)] { return !c(); }};
}
}  // namespace Wait

}  // namespace hd
