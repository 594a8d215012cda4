#pragma once
// The engine's routines and delayed calls: what components start with startRoutine, invoke and
// invokeRepeating. The engine owns one and runs it in the frame's routine phase (THE FRAME in
// Engine.h); components reach it through their own functions, never directly.
//
//   scheduler.runRoutines();   // routines whose wait is over go on, in the order they started
//   scheduler.runTimers();     // then delayed calls that are due, in the order they were made
//   scheduler.forget(c);       // c is going: its routines stop and its calls are cancelled
//
// Records of ended routines and cancelled calls are dropped at the end of a run (dropEnded), never
// while one is being walked, so a call may start or cancel others safely.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct Time;

class Scheduler {
public:
    // time is the engine's clock, read at each call; nextId gives ids, shared with the engine's.
    Scheduler(const Time& time, std::uint64_t& nextId) : time_(time), nextId_(nextId) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // A routine runs at once up to its first wait; 0 when there was nothing to run.
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutines(const Component& owner) {
        if (owner.ownsRoutines_) stopOwned(owner);
    }
    // Called by a routine awaiting another: runs the child at once; false when it ended at once.
    bool startChildRoutine(Routine::Handle child, Routine::Handle waiting);

    // A call after delay seconds of game time; repeated every interval when interval >= 0
    // (0: every frame), once when it is negative.
    TimerId addTimer(Component& owner, float delay, float interval, std::function<void()> fn);
    void cancelTimer(TimerId id);
    void cancelTimers(const Component& owner) {
        if (owner.ownsTimers_) cancelOwned(owner);
    }
    bool hasTimers(const Component& owner) const;
    // Stops the routines and cancels the calls of a component that goes.
    void forget(const Component& owner) {
        stopRoutines(owner);
        cancelTimers(owner);
    }

    void runRoutines();
    void runTimers();
    // Frees routines that ended or were stopped (and are not running now).
    void dropEnded();
    void clearTimers() { timers_.clear(); }
    // Frees every routine, ended or not (the engine going).
    void clearRoutines();

    std::size_t routineCount() const { return routines_.size(); }
    std::size_t timerCount() const { return timers_.size(); }

private:
    struct RoutineRecord {
        RoutineId id = 0;
        Component* owner = nullptr;
        Routine::Handle handle;
        bool finished = false;
        bool cancelled = false;
        bool running = false;
    };
    struct TimerRecord {
        TimerId id = 0;
        Component* owner = nullptr;
        double due = 0;
        float interval = -1;  // negative: call once
        std::function<void()> fn;
        bool cancelled = false;
    };

    void stopOwned(const Component& owner);
    void cancelOwned(const Component& owner);
    void resume(RoutineRecord& r);
    RoutineRecord& add(Component* owner, Routine::Handle handle);

    const Time& time_;
    std::uint64_t& nextId_;
    std::vector<std::unique_ptr<RoutineRecord>> routines_;
    std::vector<std::unique_ptr<TimerRecord>> timers_;
    Component* runningOwner_ = nullptr;  // the owner of the routine being resumed
};

}  // namespace engine
