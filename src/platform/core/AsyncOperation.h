#pragma once
// Something that finishes later: a scene loading in the background, a web request. A routine can
// wait for it across frames with `co_await operation;` (see Routine.h); code without routines polls
// isDone() each frame.

#include <atomic>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    // True once the work is over, successfully or not. Safe to call from the main thread while
    // another thread finishes the work.
    virtual bool isDone() const = 0;
    // 0..1; operations that cannot tell report 0 until done and 1 after.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

// An operation finished by whoever holds it, possibly on another thread.
class CompletionFlag : public AsyncOperation {
public:
    bool isDone() const override { return done_.load(std::memory_order_acquire); }
    void complete() { done_.store(true, std::memory_order_release); }

private:
    std::atomic<bool> done_{false};
};

}  // namespace engine
