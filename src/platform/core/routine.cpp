/*
 * Connects coroutine suspension to the engine: a routine that awaits something writes what it
 * waits for into its shared RoutineState. The awaiters find that state through one global pointer,
 * not through the coroutine handle they are passed, so it must name the running routine whenever a
 * routine's code executes. Ownership of a coroutine frame moves from Routine to the caller of
 * Release, while the state is reference-counted and can outlive the frame.
 */
#include "platform/core/routine.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <exception>

namespace hd {
namespace detail {
namespace {
RoutineState* gCurrent = nullptr;
}

RoutineState* CurrentRoutine() { return gCurrent; }

void SetCurrentRoutine(RoutineState* state) { gCurrent = state; }

void WaitAwaiter::await_suspend(std::coroutine_handle<>) {
    RoutineState* state = CurrentRoutine();
    assert(state && "co_await Wait:: outside a routine started by the engine");
    const Engine& engine = state->owner->engine();
    const Time& time = engine.time();
    state->wait = kind;
    // Fixed-step waits store a count of physics steps and the other kinds a frame number, so
    // compare it only with the counter that fits the kind.
    state->suspendedFrame = kind == WaitKind::FixedStep ? engine.fixedStepCount() : time.frameCount;
    switch (kind) {
        case WaitKind::Seconds: state->resumeAt = time.time + seconds; break;
        case WaitKind::RealSeconds: state->resumeAt = time.unscaledTime + seconds; break;
        case WaitKind::Until: state->condition = std::move(condition); break;
        default: break;
    }
}
}  // namespace detail

Routine Routine::promise_type::get_return_object() {
    auto handle = std::coroutine_handle<promise_type>::from_promise(*this);
    state->handle = handle;
    return Routine(handle);
}

// The frame stays suspended here and does not free itself, so it has to be destroyed through its
// handle.
void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    h.promise().state->done = true;
}

// Logs and swallows the exception, so it does not reach the code that resumed or awaits the
// routine.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error("routine stopped by an exception: {}", e.what());
    } catch (...) {
        log::Error("routine stopped by an unknown exception");
    }
    state->done = true;
}

Routine::Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<Routine::promise_type> Routine::Release() {
    auto h = handle_;
    handle_ = nullptr;
    return h;
}

bool Routine::await_suspend(std::coroutine_handle<>) {
    RoutineState* parent = detail::CurrentRoutine();
    assert(parent && "co_await of a routine outside a routine started by the engine");
    Engine& engine = parent->owner->engine();
    // Taken before handle_ is given away below, because the child's outcome is still read
    // afterwards.
    std::shared_ptr<RoutineState> child = handle_.promise().state;
    // Link before starting: the child may finish before StartRoutine returns.
    child->parent = engine.FindRoutine(*parent);
    parent->wait = WaitKind::Routine;
    parent->awaited = child;
    engine.StartRoutine(*parent->owner, std::move(*this));
    // Starting the child can change the current routine. The parent must be current again, since
    // returning false continues its code at once.
    detail::SetCurrentRoutine(parent);
    if (child->done || child->stopped) {
        parent->wait = WaitKind::None;
        parent->awaited.reset();
        return false;  // finished at once: carry on without suspending
    }
    return true;
}

void RoutineHandle::await_suspend(std::coroutine_handle<>) const {
    RoutineState* waiting = detail::CurrentRoutine();
    assert(waiting && "co_await of a routine handle outside a routine");
    waiting->wait = WaitKind::Routine;
    waiting->awaited = state_;
    waiting->suspendedFrame = waiting->owner->engine().time().frameCount;
}

}  // namespace hd
