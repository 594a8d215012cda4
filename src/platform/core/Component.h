#pragma once
// The base of every behaviour: a component lives on an Object and the engine calls its hooks at
// fixed moments of the frame (the order is written down in Engine.h):
//
//   class Spinner : public engine::Component {
//   public:
//       float speed = 90;                           // an option a scene file can set
//       void onFrame() override { transform().rotate({0, speed * engine::time().deltaTime, 0}); }
//   };
//
// Override only the hooks you need; the engine skips hooks a type does not override. Routines
// (Routine.h) and delayed calls started by a component belong to it and stop when it goes.

#include "platform/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
class Object;
class Transform;
struct ComponentType;

// What a physics step reports: the other object of a trigger or contact.
struct Collision {
    Object* other = nullptr;
    std::string otherName;
    std::string otherTag;
};

using RoutineId = std::uint64_t;
using TimerId = std::uint64_t;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const ComponentType& type() const { return *type_; }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    // Starts a routine owned by this component; its first step runs before this call returns.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Calls fn after `delay` seconds of game time, or first after `delay` and then every
    // `interval` seconds. Owned by this component: cancelled when it is removed.
    TimerId invoke(float delay, std::function<void()> fn);
    TimerId invokeRepeating(float delay, float interval, std::function<void()> fn);
    void cancelInvoke(TimerId id);
    void cancelAllInvokes();
    bool isInvoking() const;

    // Hooks, called by the engine.
    virtual void onCreated() {}                          // inside addComponent, or on scene load
    virtual void onEnabled() {}
    virtual void onStart() {}                            // before the first frame step
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onTriggerEntered(const Collision&) {}
    virtual void onContactStarted(const Collision&) {}
    virtual void onOverlay() {}                          // debug overlay drawing
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onQuit() {}
    virtual void onDisabled() {}
    virtual void onDestroyed() {}

protected:
    Component() = default;

private:
    friend class Engine;
    friend class Object;
    friend class Scheduler;
    friend class SceneSet;

    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    // Started, enabled and on an object active in its hierarchy: the step passes call it. Kept by
    // the engine whenever one of those changes (Engine::refreshSteps), so that a pass reads one
    // flag instead of walking the object's parents.
    bool steps_ = false;
    bool enabledCalled_ = false;  // onEnabled ran and onDisabled has not yet
    bool ownsRoutines_ = false;   // a routine was started for it (removal then looks for them)
    bool ownsTimers_ = false;     // likewise for delayed calls
    std::uint32_t delayedRemovals_ = 0;  // removals of it waiting for their delay
    // Its places in the engine's lists (all components; frame, physics and overlay steps), so
    // that removal touches only its own entries.
    std::size_t slots_[4] = {};
    // Lent to callback lists that this component subscribed to (see CallbackList.h), made when
    // first lent; released when the component is removed, so that they skip it.
    mutable std::shared_ptr<const bool> lifetime_;
    bool lifetimeOver_ = false;
    std::uint64_t sweptIn_ = 0;  // the engine's removal round that took it (Engine::sweepRemovals)
    friend std::weak_ptr<const void> lifetimeOf(const Component& component);
};

}  // namespace engine

// The inline accessors (transform(), isActiveAndEnabled()) are defined with the object's class.
#include "platform/core/Object.h"
