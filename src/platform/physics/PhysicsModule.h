#pragma once
// The physics module (libgame_physics.so): the collision world on Bullet, whose two libraries
// carry about a third of the symbol bindings the dynamic linker makes at start-up. The
// executable's makeCollisionWorld (Physics.h) gives a world that loads the module with the first
// collider added to it, so that a process whose scenes have no collider (the boot, the menu)
// never maps Bullet.

#include "platform/physics/Physics.h"

#include <memory>

namespace engine::physics {

struct PhysicsModule {
    std::shared_ptr<CollisionWorld> (*makeWorld)(WorldOptions options);  // the Bullet world
};

}  // namespace engine::physics
