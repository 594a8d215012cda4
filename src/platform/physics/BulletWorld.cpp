// The collision world on Bullet: one btCollisionObject per enabled collider, a dynamic AABB tree
// broadphase, and the narrow phase of the collision dispatcher. No dynamics world: poses come
// from the objects, and the only response is the push-out of blocked bodies.
#include "platform/physics/Physics.h"

#include "platform/core/Object.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace physics {

namespace {

using engine::Quat;
using engine::Vec3;

// Pairs closer than this count as touching. A blocked body pushed out of a wall rests at
// distance 0 and so keeps touching it until it moves away.
constexpr btScalar kTouchDistance = 0.01f;
constexpr int kPushIterations = 4;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

struct BodyRecord {
    Collider* collider = nullptr;
    engine::Object* object = nullptr;
    std::uint64_t serial = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> co;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Shape shapeKind = Shape::Box;
    Vec3 size, center;
    float radius = 0, height = 0;
    Body bodyKind = Body::Static;
    bool inWorld = false;

    bool isStatic() const { return collider->body == Body::Static; }
    bool isTrigger() const { return collider->isTrigger; }
};

BodyRecord* recordOf(const btCollisionObject* co) { return static_cast<BodyRecord*>(co->getUserPointer()); }

std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 worldScale) {
    const Vec3 s{std::fabs(worldScale.x), std::fabs(worldScale.y), std::fabs(worldScale.z)};
    switch (c.shape) {
    case Shape::Sphere: {
        const float r = std::max(1e-4f, c.radius * std::max({s.x, s.y, s.z}));
        return std::make_unique<btSphereShape>(r);
    }
    case Shape::Capsule: {
        const float r = std::max(1e-4f, c.radius * std::max(s.x, s.z));
        const float total = c.height * s.y;
        return std::make_unique<btCapsuleShape>(r, std::max(0.0f, total - 2 * r));
    }
    case Shape::Box:
    default: {
        const Vec3 half = engine::scale(c.size, s) * 0.5f;
        return std::make_unique<btBoxShape>(btVector3(std::max(1e-4f, half.x), std::max(1e-4f, half.y), std::max(1e-4f, half.z)));
    }
    }
}

// Static pairs and trigger pairs never reach the narrow phase; nor do colliders of one object.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = recordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const auto* b = recordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        if (a->isStatic() && b->isStatic()) return false;
        if (a->isTrigger() && b->isTrigger()) return false;
        return a->object != b->object;
    }
};

std::uint64_t pairKey(std::uint64_t a, std::uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) ^ b;
}

bool isUnder(const engine::Object* o, const engine::Object* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

class BulletWorld final : public CollisionWorld {
public:
    BulletWorld()
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {
        world_.setForceUpdateAllAabbs(false);
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    }

    ~BulletWorld() override {
        for (auto& [collider, record] : records_) {
            if (record->inWorld) world_.removeCollisionObject(record->co.get());
            attach(*collider, nullptr);
        }
    }

    void add(Collider& c) override {
        if (records_.count(&c)) return;
        auto record = std::make_unique<BodyRecord>();
        record->collider = &c;
        record->object = &c.object();
        record->serial = nextSerial_++;
        record->co = std::make_unique<btCollisionObject>();
        record->co->setUserPointer(record.get());
        rebuild(*record);
        byObject_[record->object].push_back(record.get());
        records_.emplace(&c, std::move(record));
        attach(c, this);
    }

    void remove(Collider& c) override {
        auto it = records_.find(&c);
        if (it == records_.end()) return;
        BodyRecord& r = *it->second;
        if (r.inWorld) world_.removeCollisionObject(r.co.get());
        auto& list = byObject_[r.object];
        std::erase(list, &r);
        if (list.empty()) byObject_.erase(r.object);
        attach(c, nullptr);
        records_.erase(it);
    }

    void forget(engine::Object& object) override {
        auto it = byObject_.find(&object);
        if (it == byObject_.end()) return;
        std::vector<BodyRecord*> list = it->second;
        for (BodyRecord* r : list) remove(*r->collider);
    }

    std::size_t colliderCount() const override { return records_.size(); }

    void step(float /*dt*/, std::vector<engine::PhysicsWorld::Event>& events) override {
        for (auto& [collider, record] : records_) sync(*record);
        broadphase_.calculateOverlappingPairs(&dispatcher_);
        dispatcher_.dispatchAllCollisionPairs(broadphase_.getOverlappingPairCache(), world_.getDispatchInfo(), &dispatcher_);
        collectEvents(events);
        for (auto& [collider, record] : records_)
            if (record->collider->body == Body::Blocked) pushOut(*record);
    }

    std::optional<RayHit> raycast(Vec3 from, Vec3 to, const engine::Object* ignore) override {
        struct Callback : btCollisionWorld::AllHitsRayResultCallback {
            using AllHitsRayResultCallback::AllHitsRayResultCallback;
            const engine::Object* ignore = nullptr;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* r = recordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
                return r && !r->isTrigger() && !(ignore && isUnder(r->object, ignore));
            }
        };
        for (auto& [collider, record] : records_) sync(*record);
        Callback cb(bt(from), bt(to));
        cb.ignore = ignore;
        world_.rayTest(bt(from), bt(to), cb);
        if (cb.m_collisionObjects.size() == 0) return std::nullopt;
        int best = 0;
        for (int i = 1; i < cb.m_hitFractions.size(); ++i)
            if (cb.m_hitFractions[i] < cb.m_hitFractions[best]) best = i;
        RayHit hit;
        hit.object = recordOf(cb.m_collisionObjects[best])->object;
        hit.point = vec(cb.m_hitPointWorld[best]);
        hit.distance = (to - from).length() * cb.m_hitFractions[best];
        return hit;
    }

private:
    // Takes the object's pose; rebuilds the shape when its size changed.
    void sync(BodyRecord& r) {
        const engine::Transform& t = r.object->transform();
        const Vec3 scale = t.lossyScale();
        const Collider& c = *r.collider;
        if (!(scale == r.scale) || c.shape != r.shapeKind || !(c.size == r.size) || c.radius != r.radius ||
            c.height != r.height || !(c.center == r.center) || c.body != r.bodyKind) {
            rebuild(r);
            return;
        }
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (p == r.position && q == r.rotation) return;
        place(r, p, q);
        world_.updateSingleAabb(r.co.get());
    }

    void place(BodyRecord& r, Vec3 p, Quat q) {
        r.position = p;
        r.rotation = q;
        const Vec3 centre = p + q * engine::scale(r.scale, r.center);
        r.co->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(centre)));
    }

    void rebuild(BodyRecord& r) {
        if (r.inWorld) world_.removeCollisionObject(r.co.get());
        const Collider& c = *r.collider;
        const engine::Transform& t = r.object->transform();
        r.scale = t.lossyScale();
        r.shapeKind = c.shape;
        r.size = c.size;
        r.center = c.center;
        r.radius = c.radius;
        r.height = c.height;
        r.bodyKind = c.body;
        r.shape = makeShape(c, r.scale);
        r.co->setCollisionShape(r.shape.get());
        place(r, t.position(), t.rotation());
        // Static bodies sleep: the broadphase skips their boxes, the dispatcher their pairs with
        // each other.
        r.co->forceActivationState(r.isStatic() ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        world_.addCollisionObject(r.co.get());
        world_.updateSingleAabb(r.co.get());
        r.inWorld = true;
    }

    void collectEvents(std::vector<engine::PhysicsWorld::Event>& events) {
        struct Started {
            std::uint64_t first, second;
            BodyRecord *a, *b;
        };
        std::vector<Started> started;
        touching_.swap(previous_);
        touching_.clear();
        const int count = dispatcher_.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            bool touch = false;
            for (int k = 0; k < m->getNumContacts() && !touch; ++k) touch = m->getContactPoint(k).getDistance() < kTouchDistance;
            if (!touch) continue;
            BodyRecord* a = recordOf(m->getBody0());
            BodyRecord* b = recordOf(m->getBody1());
            if (!a || !b) continue;
            const std::uint64_t key = pairKey(a->serial, b->serial);
            if (!touching_.insert(key).second) continue;
            if (previous_.count(key)) continue;
            if (a->serial > b->serial) std::swap(a, b);
            started.push_back({a->serial, b->serial, a, b});
        }
        // Manifolds come in the pair cache's order; report in the colliders' creation order so
        // that a run repeats exactly.
        std::sort(started.begin(), started.end(),
                  [](const Started& x, const Started& y) { return x.first != y.first ? x.first < y.first : x.second < y.second; });
        for (const Started& s : started) {
            const bool trigger = s.a->isTrigger() || s.b->isTrigger();
            events.push_back({trigger ? engine::PhysicsWorld::Event::Kind::TriggerEntered
                                      : engine::PhysicsWorld::Event::Kind::ContactStarted,
                              s.a->object, s.b->object});
        }
    }

    // Moves a blocked body out of every static solid collider it overlaps, along the contact
    // normals, so that only the part of its motion along a wall remains.
    void pushOut(BodyRecord& r) {
        struct Callback : btCollisionWorld::ContactResultCallback {
            const BodyRecord* self = nullptr;
            std::unordered_map<const btCollisionObject*, btVector3> deepest;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* other = recordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
                return other && other != self && other->isStatic() && !other->isTrigger() && other->object != self->object;
            }
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                     const btCollisionObjectWrapper* w1, int, int) override {
                const btScalar d = cp.getDistance();
                if (d >= 0) return 0;
                // The normal points from the second object to the first; turn it to point away
                // from the wall, toward this body.
                const bool selfFirst = w0->getCollisionObject() == self->co.get();
                const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
                const btVector3 push = cp.m_normalWorldOnB * (selfFirst ? -d : d);
                auto [it, fresh] = deepest.try_emplace(other, push);
                if (!fresh && push.length2() > it->second.length2()) it->second = push;
                return 0;
            }
        };
        for (int i = 0; i < kPushIterations; ++i) {
            Callback cb;
            cb.self = &r;
            world_.contactTest(r.co.get(), cb);
            if (cb.deepest.empty()) return;
            btVector3 total(0, 0, 0);
            for (const auto& [other, push] : cb.deepest) total += push;
            if (total.length2() < 1e-12f) return;
            engine::Transform& t = r.object->transform();
            t.setPosition(t.position() + vec(total));
            place(r, t.position(), t.rotation());
            world_.updateSingleAabb(r.co.get());
        }
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
    PairFilter filter_;
    std::unordered_map<Collider*, std::unique_ptr<BodyRecord>> records_;
    std::unordered_map<engine::Object*, std::vector<BodyRecord*>> byObject_;
    std::unordered_set<std::uint64_t> touching_, previous_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace

std::shared_ptr<CollisionWorld> makeCollisionWorld() { return std::make_shared<BulletWorld>(); }

}  // namespace physics
