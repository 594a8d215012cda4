// makeCollisionWorld(), on the executable's side: a world that holds no collider until the first
// one is added, then loads the physics module and hands everything to the Bullet world made there.
// Until then it steps, forgets and casts rays as an empty world does.
#include "platform/log/Log.h"
#include "platform/modules/SharedModule.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"

#include <atomic>
#include <mutex>
#include <string>

namespace engine::physics {

namespace {

std::atomic<const PhysicsModule*> loadedModule{nullptr};

// Throws ModuleError (the same every time) when the module cannot be loaded.
const PhysicsModule& physicsModule() {
    if (const PhysicsModule* module = loadedModule.load(std::memory_order_acquire)) return *module;
    static std::mutex loading;
    std::lock_guard lock(loading);
    if (const PhysicsModule* module = loadedModule.load(std::memory_order_acquire)) return *module;
    const auto* module = loadModule("game_physics").symbol<const PhysicsModule* (*)()>("game_physics_module")();
    loadedModule.store(module, std::memory_order_release);
    return *module;
}

class WorldOnFirstCollider final : public CollisionWorld {
public:
    explicit WorldOnFirstCollider(WorldOptions options) : options_(options) {}

    // A module that cannot be loaded is one error line; the world then stays empty (colliders
    // touch nothing, rays hit nothing) and the game goes on.
    void add(Collider& collider) override {
        if (!world_ && !failed_) {
            try {
                world_ = physicsModule().makeWorld(options_);
            } catch (const ModuleError& e) {
                failed_ = true;
                log::error(std::string("physics: ") + e.what() + "; colliders touch nothing");
            }
        }
        if (world_) world_->add(collider);
    }
    void remove(Collider& collider) override {
        if (world_) world_->remove(collider);
    }
    std::optional<RayHit> raycast(engine::Vec3 from, engine::Vec3 to, const engine::Object* ignore) override {
        return world_ ? world_->raycast(from, to, ignore) : std::nullopt;
    }
    std::size_t colliderCount() const override { return world_ ? world_->colliderCount() : 0; }
    void step(float dt, std::vector<Event>& events) override {
        if (world_) world_->step(dt, events);
    }
    void forget(engine::Object& object) override {
        if (world_) world_->forget(object);
    }

private:
    const WorldOptions options_;
    std::shared_ptr<CollisionWorld> world_;
    bool failed_ = false;
};

}  // namespace

std::shared_ptr<CollisionWorld> makeCollisionWorld(WorldOptions options) {
    return std::make_shared<WorldOnFirstCollider>(options);
}

}  // namespace engine::physics
