/*
 * Enabled colliders join the engine's physics world and leave it when disabled; their fields are
 * registered by name.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Object.h"

namespace physics {

CollisionWorld* currentWorld() {
    engine::Engine* e = engine::Engine::currentOrNull();
    return e ? dynamic_cast<CollisionWorld*>(e->physics()) : nullptr;
}

void Collider::onEnabled() {
    // With no CollisionWorld installed the cast yields null and the collider stays out.
    if (CollisionWorld* w = dynamic_cast<CollisionWorld*>(engine().physics())) w->add(*this);
}

void Collider::onDisabled() {
    // The world that took the collider set world_, and clears it when destroyed.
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
