#pragma once
// Routines: work spread over frames, written as C++20 coroutines and run by the engine.
//
//   engine::Routine Door::Open() {
//       log::info("opening");
//       co_await engine::waitSeconds(0.5f);       // game time: stands still at time scale 0
//       co_await engine::nextFrame();
//       co_await *webRequest;                     // any engine::AsyncOperation
//       co_await Slide();                         // another routine; resumes when it ends
//   }
//   ...
//   startRoutine(Open());                         // first step runs now
//
// A routine belongs to the component that started it and is destroyed with it (also when the
// component's object is deactivated). A failure thrown inside a routine is logged and ends it.

#include "platform/core/AsyncOperation.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Routine;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Frame, GameTime, RealTime, Operation, Condition, Child };
    Kind kind = Kind::None;
    std::int64_t frame = 0;        // Frame: resume in a later frame than this one
    double until = 0;              // GameTime / RealTime: resume at or after this time
    const AsyncOperation* operation = nullptr;
    std::shared_ptr<const AsyncOperation> ownedOperation;
    std::function<bool()> condition;
    std::uint64_t child = 0;       // Child: resume when this routine has ended
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr failure;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over to its runner (the engine).
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

    // co_await on a routine inside a routine: starts it under the same owner and waits for its end.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle waiting);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the routine phase of the next frame.
detail::WaitAwaiter nextFrame();
// Resumes once `seconds` of game time have passed (scaled; frozen at time scale 0).
detail::WaitAwaiter waitSeconds(float seconds);
// Resumes once `seconds` of real time have passed, whatever the time scale.
detail::WaitAwaiter waitRealSeconds(float seconds);
// Resumes in the first routine phase in which the condition holds.
detail::WaitAwaiter waitUntil(std::function<bool()> condition);
// Resumes once the operation is done; the caller keeps the operation alive.
detail::WaitAwaiter waitFor(const AsyncOperation& operation);
detail::WaitAwaiter waitFor(std::shared_ptr<const AsyncOperation> operation);

// `co_await operation;` for any AsyncOperation (the caller keeps it alive).
inline detail::WaitAwaiter operator co_await(const AsyncOperation& operation) { return waitFor(operation); }

}  // namespace engine
