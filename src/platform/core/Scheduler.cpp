/*
 * Runs coroutines and timed calls on behalf of components. Starting a routine puts its handle in a
 * record and resumes it at once; after that runRoutines tests the wait held in each promise and
 * resumes those whose wait is over, while runTimers makes the calls the game clock has reached.
 * Stopping and cancelling only set a flag, and flagged records are erased at the end of a run, so
 * a reference to a record holds while the called code starts or stops others.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace engine {

namespace {
// Slack for rounding in summed times: a wait until 0.3 is over at 0.2999995.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::~Scheduler() { clearRoutines(); }

// Destroys suspended frames whatever their state, so it must not be called from inside a routine.
void Scheduler::clearRoutines() {
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
}

Scheduler::RoutineRecord& Scheduler::add(Component* owner, Routine::Handle handle) {
    auto record = std::make_unique<RoutineRecord>();
    record->id = nextId_++;
    record->owner = owner;
    record->handle = handle;
    if (owner) owner->ownsRoutines_ = true;
    RoutineRecord& r = *record;
    routines_.push_back(std::move(record));
    return r;
}

RoutineId Scheduler::startRoutine(Component& owner, Routine routine) {
    // From here the record holds the handle, and dropEnded or clearRoutines destroys it.
    Routine::Handle h = routine.release();
    if (!h) return 0;
    RoutineRecord& r = add(&owner, h);
    resume(r);
    return r.id;
}

bool Scheduler::startChildRoutine(Routine::Handle child, Routine::Handle waiting) {
    // The child gets the owner of the routine now running, so stopping that owner's routines stops
    // the child too.
    RoutineRecord& r = add(runningOwner_, child);
    resume(r);
    if (r.finished || r.cancelled) return false;  // the child ended at once: carry on
    RoutineWait w;
    w.kind = RoutineWait::Kind::Child;
    w.child = r.id;
    // Stored only once the child has suspended; until then the parent is marked running, so resume
    // does not pick it up as a waiter.
    waiting.promise().wait = std::move(w);
    return true;
}

void Scheduler::resume(RoutineRecord& r) {
    // Resumes nest when a routine starts another, so the outer owner is put back afterwards.
    Component* previousOwner = runningOwner_;
    runningOwner_ = r.owner;
    r.running = true;
    r.handle.promise().wait = {};
    r.handle.resume();
    r.running = false;
    runningOwner_ = previousOwner;
    if (r.handle.done()) {
        r.finished = true;
        // A routine that threw counts as finished, and its waiting parent goes on as usual.
        if (auto failure = r.handle.promise().failure) log::exception(failure);
        // A routine that awaited this one goes on at once, in the same phase.
        for (std::size_t i = 0; i < routines_.size(); ++i) {
            RoutineRecord& parent = *routines_[i];
            const RoutineWait& w = parent.handle.promise().wait;
            if (!parent.finished && !parent.cancelled && !parent.running && w.kind == RoutineWait::Kind::Child && w.child == r.id) {
                resume(parent);
                break;
            }
        }
    }
}

void Scheduler::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r->id == id) r->cancelled = true;
}

// A routine that stops itself this way still runs to its next suspension, as only the flag is set.
void Scheduler::stopOwned(const Component& owner) {
    for (auto& r : routines_)
        if (r->owner == &owner) r->cancelled = true;
}

TimerId Scheduler::addTimer(Component& owner, float delay, float interval, std::function<void()> fn) {
    auto t = std::make_unique<TimerRecord>();
    t->id = nextId_++;
    t->owner = &owner;
    owner.ownsTimers_ = true;
    // A negative delay counts as 0, which makes the call due at the next runTimers.
    t->due = time_.time + std::max(0.0f, delay);
    t->interval = interval;
    t->fn = std::move(fn);
    TimerId id = t->id;
    timers_.push_back(std::move(t));
    return id;
}

void Scheduler::cancelTimer(TimerId id) {
    for (auto& t : timers_)
        if (t->id == id) t->cancelled = true;
}

void Scheduler::cancelOwned(const Component& owner) {
    for (auto& t : timers_)
        if (t->owner == &owner) t->cancelled = true;
}

bool Scheduler::hasTimers(const Component& owner) const {
    // The flag only tells that a timer was once added, so when set the list must still be
    // searched.
    if (!owner.ownsTimers_) return false;
    for (const auto& t : timers_)
        if (t->owner == &owner && !t->cancelled) return true;
    return false;
}

void Scheduler::runRoutines() {
    auto byId = [&](RoutineId id) -> RoutineRecord* {
        for (auto& r : routines_)
            if (r->id == id) return r.get();
        return nullptr;
    };
    // Indexed because a resumed routine may append records; those are reached in this same pass.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord& r = *routines_[i];
        if (r.finished || r.cancelled || r.running) continue;
        const RoutineWait& w = r.handle.promise().wait;
        bool over = false;
        switch (w.kind) {
            case RoutineWait::Kind::None: over = true; break;
            case RoutineWait::Kind::Frame: over = time_.frameCount > w.frame; break;
            case RoutineWait::Kind::GameTime: over = time_.time + kTimeEpsilon >= w.until; break;
            case RoutineWait::Kind::RealTime: over = time_.realtimeSinceStartup + kTimeEpsilon >= w.until; break;
            case RoutineWait::Kind::Operation: over = !w.operation || w.operation->isDone(); break;
            case RoutineWait::Kind::Condition: {
                bool holds = true;
                try {
                    // An empty condition counts as met. One that throws cancels its routine, which
                    // is then dropped without being resumed.
                    holds = !w.condition || w.condition();
                } catch (...) {
                    log::exception(std::current_exception());
                    r.cancelled = true;
                    continue;
                }
                over = holds;
                break;
            }
            case RoutineWait::Kind::Child: {
                RoutineRecord* child = byId(w.child);
                // A stopped child never reaches the end of resume, so its parent is released here,
                // also when the record is already gone.
                over = !child || child->finished || child->cancelled;
                break;
            }
        }
        if (over) resume(r);
    }
    dropEnded();
}

void Scheduler::dropEnded() {
    std::erase_if(routines_, [](const std::unique_ptr<RoutineRecord>& r) {
        // A coroutine may be destroyed only while suspended, so a running one stays for a later
        // call.
        if ((r->finished || r->cancelled) && !r->running) {
            if (r->handle) r->handle.destroy();
            return true;
        }
        return false;
    });
}

void Scheduler::runTimers() {
    // Timers added by the calls below wait for the next run.
    std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count && i < timers_.size(); ++i) {
        TimerRecord& t = *timers_[i];
        if (t.cancelled || time_.time + kTimeEpsilon < t.due) continue;
        // Rescheduled before the call, so the call can still cancel its own timer. The interval is
        // added to the due time, not to the clock: due 1.0 with interval 0.5, run at 1.2, gives
        // 1.5. Interval 0 gives a due time just past the clock, so it waits for time to advance.
        if (t.interval < 0)
            t.cancelled = true;
        else
            t.due += t.interval > 0 ? t.interval : time_.time - t.due + kTimeEpsilon * 2;
        auto fn = t.fn;  // the call may add timers and move the records
        try {
            fn();
        } catch (const std::exception& e) {
            log::exception(e);
        } catch (...) {
            log::exception(std::current_exception());
        }
    }
    std::erase_if(timers_, [](const std::unique_ptr<TimerRecord>& t) { return t->cancelled; });
}

}  // namespace engine
