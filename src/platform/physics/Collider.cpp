#include "platform/physics/Physics.h"

#include "platform/core/Object.h"

namespace physics {

namespace {

// What a collider meets where no collision world is installed.
class NullCollisionWorld final : public CollisionWorld {
public:
    void step(float, std::vector<Event>&) override {}
    void forget(engine::Object&) override {}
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
    auto* w = dynamic_cast<CollisionWorld*>(&e.physics());
    return w ? *w : nullWorld();
}

CollisionWorld& currentWorld() {
    engine::Engine* e = engine::Engine::currentOrNull();
    return e ? worldOf(*e) : nullWorld();
}

void Collider::onEnabled() { worldOf(engine()).add(*this); }

void Collider::onDisabled() {
    if (world_) world_->remove(*this);
}

void registerPhysicsComponents(engine::Registry& r) {
    r.add<Collider>("Collider")
        .field("shape", &Collider::shape)
        .field("center", &Collider::center)
        .field("size", &Collider::size)
        .field("radius", &Collider::radius)
        .field("height", &Collider::height)
        .field("isTrigger", &Collider::isTrigger)
        .field("body", &Collider::body);
}

}  // namespace physics
