/*
 * Connects colliders to the engine's collision world and registers their fields for scenes.
 * Enabling a collider adds it to its own engine's world, and disabling takes it out of the world
 * it recorded. Lookups fall back to a shared, empty world, so callers need no null check.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Object.h"

namespace engine::physics {

namespace {

// What a collider meets where no collision world is installed.
class NullCollisionWorld final : public CollisionWorld {
public:
    void step(float, std::vector<Event>&) override {}
    void forget(engine::Object&) override {}
    // Leaves the collider unattached, so its world() stays null and onDisabled() has nothing to
    // undo.
    void add(Collider&) override {}
    void remove(Collider&) override {}
    std::optional<RayHit> raycast(engine::Vec3, engine::Vec3, const engine::Object*) override { return std::nullopt; }
    std::size_t colliderCount() const override { return 0; }
};

CollisionWorld& nullWorld() {
    static NullCollisionWorld world;
    return world;
}

}  // namespace

CollisionWorld& worldOf(engine::Engine& e) {
    // The pointer form of the cast gives null for another kind of PhysicsWorld, where a reference
    // cast would throw.
    auto* w = dynamic_cast<CollisionWorld*>(&e.physics());
    return w ? *w : nullWorld();
}

CollisionWorld& currentWorld() {
    engine::Engine* e = engine::Engine::currentOrNull();
    return e ? worldOf(*e) : nullWorld();
}

void Collider::onEnabled() { worldOf(engine()).add(*this); }

void Collider::onDisabled() {
    // Uses the recorded world, not worldOf(engine()), so removal reaches the world that holds the
    // collider even if the engine's has since changed.
    if (world_) world_->remove(*this);
}

void registerPhysicsComponents(engine::Registry& r) {
    r.add<Collider>("Collider", "A collision shape: solid or trigger, reporting what it touches")
        .field("shape", &Collider::shape, "Collision shape: box, sphere or capsule (a capsule stands along the object's Y axis)")
        .field("center", &Collider::center, "Centre of the shape in the object's own space")
        .field("size", &Collider::size, "Box size in the object's own space (scaled by the object)")
        .field("radius", &Collider::radius, "Sphere or capsule radius")
        .field("height", &Collider::height, "Capsule height, end to end")
        .field("isTrigger", &Collider::isTrigger, "Reports what enters it instead of blocking (turn markers, pick-ups)")
        .field("body", &Collider::body, "static: scenery; moved: moved by code through everything; blocked: moved by code and kept out of static solids");
}

}  // namespace engine::physics
