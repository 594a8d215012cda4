#pragma once
// Collision for game logic: colliders on objects, trigger volumes, contacts, and bodies that code
// moves. There is no dynamics solver: objects move only because components move them; the world
// reports what touches what and keeps "blocked" bodies out of the static scenery.
//
//   engine.setPhysics(physics::makeCollisionWorld());   // once, before scenes load
//
//   {"type": "Collider", "fields": {"shape": "capsule", "radius": 0.35, "height": 1.7,
//                                   "center": [0, 0.95, 0], "body": "blocked"}}
//
// Shapes: "box" (size, full extents), "sphere" (radius), "capsule" (radius, height: total, along
// the object's own Y axis), each placed at `center` in the object's own frame and sized by its
// world scale. Body kinds:
//   "static"   walls, floors, markers: expected to stay where they are (they may still be moved);
//   "moved"    moved by code, passes through everything (enemies, bullets);
//   "blocked"  moved by code and kept out of static solid colliders: pushed back along the contact
//              normal after each physics step, so it stops at a wall and slides along it.
//
// Each physics step (Engine.h, phase 4) the world takes every collider's pose from its object,
// finds the pairs that touch, and reports each pair once when it starts touching: as a trigger
// entered when either collider is a trigger, else as a contact started. Both objects hear it
// (onTriggerEntered / onContactStarted, with the other object's name and tag). Two static
// colliders never report each other, nor do two triggers.

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace physics {

enum class Shape { Box, Sphere, Capsule };
enum class Body { Static, Moved, Blocked };

class CollisionWorld;

class Collider : public engine::Component {
public:
    Shape shape = Shape::Box;
    engine::Vec3 center;                  // in the object's own frame
    engine::Vec3 size = engine::Vec3::one();  // box: full extents before scaling
    float radius = 0.5f;                  // sphere and capsule
    float height = 2.0f;                  // capsule: total height, caps included
    bool isTrigger = false;
    Body body = Body::Static;

    void onEnabled() override;
    void onDisabled() override;

    // The world this collider is in, or none (no world installed, or disabled).
    CollisionWorld* world() const { return world_; }

private:
    friend class CollisionWorld;
    CollisionWorld* world_ = nullptr;
};

struct RayHit {
    engine::Object* object = nullptr;
    engine::Vec3 point;
    float distance = 0;
};

// The engine's physics world, with what colliders and game code need of it.
class CollisionWorld : public engine::PhysicsWorld {
public:
    virtual void add(Collider& collider) = 0;
    virtual void remove(Collider& collider) = 0;
    // The first solid (non-trigger) collider on the segment, skipping the object `ignore` and
    // everything under it.
    virtual std::optional<RayHit> raycast(engine::Vec3 from, engine::Vec3 to, const engine::Object* ignore = nullptr) = 0;
    virtual std::size_t colliderCount() const = 0;

protected:
    static void attach(Collider& c, CollisionWorld* w) { c.world_ = w; }
};

struct WorldOptions {
    // Decide every touch with the collision library's general narrow phase and its persistent
    // contact manifolds instead of the closed-form tests (slower; a reference for tests).
    bool libraryContacts = false;
};

// The world on Bullet's collision library.
std::shared_ptr<CollisionWorld> makeCollisionWorld(WorldOptions options = {});

// The current engine's world when it is a CollisionWorld, else a null world: no colliders, no ray
// hits. Callers never check for none.
CollisionWorld& currentWorld();
// The world of that engine, in the same way.
CollisionWorld& worldOf(engine::Engine& engine);

void registerPhysicsComponents(engine::Registry& registry);

}  // namespace physics

template <>
struct engine::EnumNames<physics::Shape> {
    static constexpr std::pair<const char*, physics::Shape> values[] = {
        {"box", physics::Shape::Box}, {"sphere", physics::Shape::Sphere}, {"capsule", physics::Shape::Capsule}};
};

template <>
struct engine::EnumNames<physics::Body> {
    static constexpr std::pair<const char*, physics::Body> values[] = {
        {"static", physics::Body::Static}, {"moved", physics::Body::Moved}, {"blocked", physics::Body::Blocked}};
};
