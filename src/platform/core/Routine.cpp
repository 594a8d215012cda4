/*
 * Manages the coroutine frame held by a Routine and builds the wait records that co_await stores
 * in the suspended routine's promise.
 */
#include "platform/core/Routine.h"

#include "platform/core/Engine.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // Without the self check, a self-move would destroy the frame and then lose the handle.
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// Emptying this Routine first keeps its destructor from destroying a frame the engine now runs.
// With no child, false resumes the waiting routine at once.
bool Routine::await_suspend(Handle waiting) {
    Handle child = release();
    if (!child) return false;
    return Engine::current().startChildRoutine(child, waiting);
}

detail::WaitAwaiter nextFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Frame;
    w.frame = time().frameCount;
    return {std::move(w)};
}

detail::WaitAwaiter waitSeconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::GameTime;
    // Time counts from this call: at game time 10, 0.5 seconds gives 10.5.
    w.until = time().time + seconds;
    w.frame = time().frameCount;
    return {std::move(w)};
}

detail::WaitAwaiter waitRealSeconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealTime;
    w.until = time().realtimeSinceStartup + seconds;
    w.frame = time().frameCount;
    return {std::move(w)};
}

detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Condition;
    w.condition = std::move(condition);
    return {std::move(w)};
}

detail::WaitAwaiter waitFor(const AsyncOperation& operation) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Operation;
    w.operation = &operation;
    return {std::move(w)};
}

detail::WaitAwaiter waitFor(std::shared_ptr<const AsyncOperation> operation) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Operation;
    // Take the raw pointer first, because the move below empties `operation`.
    w.operation = operation.get();
    w.ownedOperation = std::move(operation);
    return {std::move(w)};
}

}  // namespace engine
