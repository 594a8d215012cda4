// The collision world on Bullet, in the physics module (PhysicsModule.h): one btCollisionObject
// per enabled collider and a dynamic AABB tree broadphase. No dynamics world: poses come from the
// objects, and the only response is the push-out of blocked bodies.
//
// Touching is decided in closed form (ShapeDistance.h) on Bullet's own shape model (cores and
// margins read from its shapes), for every pair the broadphase finds and every moved trigger's
// query; only box against box asks Bullet's narrow phase. The push-out keeps Bullet's contact
// points (it needs depths and normals) and asks for them only when a wall is within reach. With
// WorldOptions::libraryContacts every pair goes through Bullet's narrow phase and persistent
// manifolds instead, as a reference the tests hold the closed form to.
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"

#include "platform/core/Object.h"
#include "platform/physics/ShapeDistance.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace engine::physics {

namespace {

using engine::Quat;
using engine::Vec3;

// Pairs closer than this count as touching. A blocked body pushed out of a wall rests at
// distance 0 and so keeps touching it until it moves away.
constexpr btScalar kTouchDistance = 0.01f;
constexpr int kPushIterations = 4;
// A blocked body farther than this from every static solid collider has nothing to be pushed out
// of, whatever the iterative solver's tolerance; nearer, Bullet's contact points decide.
constexpr float kPushClearance = 1e-3f;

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
    bool trigger = false;
    std::size_t slot = 0;  // place in the world's list
    bool inWorld = false;
    // Moved triggers (bullets) stay out of the broadphase: each step they ask it what they
    // touch, so that thousands of them never pair with one another.
    bool queried = false;
    // How far apart Bullet still reports contact points for this shape (its contact breaking
    // threshold, relative to the shape's size); a pair uses the smaller of its two.
    float reach = 0;

    bool isStatic() const { return collider->body == Body::Static; }
    bool isBox() const { return shape->getShapeType() == BOX_SHAPE_PROXYTYPE; }
    // The shape at its pose, as the closed-form touch test reads it.
    ShapeCore core() const;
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

// The shape's core and margin at a pose, read from Bullet's shape so that both agree on its size.
ShapeCore coreOf(const btCollisionShape& shape, const btTransform& pose) {
    const Vec3 centre = vec(pose.getOrigin());
    const btMatrix3x3& basis = pose.getBasis();
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: return ShapeCore::point(centre, static_cast<const btSphereShape&>(shape).getRadius());
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        return ShapeCore::segment(centre, vec(basis.getColumn(capsule.getUpAxis())), capsule.getHalfHeight(), capsule.getRadius());
    }
    default: {
        const auto& box = static_cast<const btBoxShape&>(shape);
        const Vec3 axes[3] = {vec(basis.getColumn(0)), vec(basis.getColumn(1)), vec(basis.getColumn(2))};
        return ShapeCore::box(centre, axes, vec(box.getHalfExtentsWithoutMargin()), box.getMargin());
    }
    }
}

ShapeCore BodyRecord::core() const { return coreOf(*shape, co->getWorldTransform()); }

// Whether the closed-form test decides the pair (every pair but box against box).
bool closedForm(const BodyRecord& a, const BodyRecord& b) { return !a.isBox() || !b.isBox(); }

// Collects what a box query of the broadphase finds, into a buffer that keeps its capacity.
struct ProxyCollector : btBroadphaseAabbCallback {
    std::vector<BodyRecord*>* found = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        if (auto* r = recordOf(static_cast<const btCollisionObject*>(proxy->m_clientObject))) found->push_back(r);
        return true;
    }
};

// Whether Bullet's narrow phase finds the two closer than the touch distance.
struct LibraryTouch : btCollisionWorld::ContactResultCallback {
    bool touch = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                             int) override {
        if (cp.getDistance() < kTouchDistance) touch = true;
        return 0;
    }
};

// The dispatcher's narrow phase for the pairs without a closed form (box against box), so that
// they keep Bullet's contact manifolds (its box-box test treats edges as sharp); every other pair
// is decided in closed form and costs the dispatcher nothing.
void boxPairsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = recordOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const auto* b = recordOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (a && b && closedForm(*a, *b)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// What a body is, kept in its broadphase proxy's group so that the pair filter reads it there.
constexpr int kGroupBody = 1, kGroupStatic = 2, kGroupTrigger = 4;

// Static pairs and trigger pairs never reach the narrow phase; nor do colliders of one object.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const int both = p0->m_collisionFilterGroup & p1->m_collisionFilterGroup;
        if (both & (kGroupStatic | kGroupTrigger)) return false;
        const auto* a = recordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const auto* b = recordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && a->object != b->object;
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

// Declared in this order so that each is made after, and destroyed before, what it points to.
struct BulletObjects {
    BulletObjects(btOverlapFilterCallback& filter, bool libraryContacts) {
        world.setForceUpdateAllAabbs(false);
        // A moved body's box is paired with the tree only when it outgrows the box the tree holds
        // for it; moved triggers (bullets) are not in the tree at all (see queried).
        broadphase.m_deferedcollide = false;
        // Boxes of moving bodies reach ahead along their motion, so a walking body's box is
        // rebuilt in the tree every few steps instead of every step.
        broadphase.m_prediction = 2;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        if (!libraryContacts) dispatcher.setNearCallback(&boxPairsOnly);
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
};

class BulletWorld final : public CollisionWorld {
public:
    explicit BulletWorld(WorldOptions options) : options_(options) {}

    ~BulletWorld() override {
        for (auto& [collider, record] : records_) {
            if (record->inWorld) bullet_->world.removeCollisionObject(record->co.get());
            attach(*collider, nullptr);
        }
    }

    void add(Collider& c) override {
        if (records_.count(&c)) return;
        if (!bullet_) bullet_ = std::make_unique<BulletObjects>(filter_, options_.libraryContacts);
        auto record = std::make_unique<BodyRecord>();
        record->collider = &c;
        record->object = &c.object();
        record->serial = nextSerial_++;
        record->co = std::make_unique<btCollisionObject>();
        record->co->setUserPointer(record.get());
        rebuild(*record);
        byObject_[record->object].push_back(record.get());
        record->slot = list_.size();
        list_.push_back(record.get());
        records_.emplace(&c, std::move(record));
        attach(c, this);
    }

    void remove(Collider& c) override {
        auto it = records_.find(&c);
        if (it == records_.end()) return;
        BodyRecord& r = *it->second;
        if (r.inWorld) bullet_->world.removeCollisionObject(r.co.get());
        auto& list = byObject_[r.object];
        std::erase(list, &r);
        if (list.empty()) byObject_.erase(r.object);
        list_[r.slot] = list_.back();
        list_[r.slot]->slot = r.slot;
        list_.pop_back();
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
        if (!bullet_) return;  // no collider has ever been added: nothing touches
        for (BodyRecord* record : list_) sync(*record);
        BulletObjects& b = *bullet_;
        b.broadphase.calculateOverlappingPairs(&b.dispatcher);
        b.dispatcher.dispatchAllCollisionPairs(b.broadphase.getOverlappingPairCache(), b.world.getDispatchInfo(), &b.dispatcher);
        collectEvents(events);
        for (BodyRecord* record : list_)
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
        if (!bullet_) return std::nullopt;
        for (BodyRecord* record : list_) sync(*record);
        Callback cb(bt(from), bt(to));
        cb.ignore = ignore;
        bullet_->world.rayTest(bt(from), bt(to), cb);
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
            c.height != r.height || !(c.center == r.center) || c.body != r.bodyKind || c.isTrigger != r.trigger) {
            rebuild(r);
            return;
        }
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (p == r.position && q == r.rotation) return;
        place(r, p, q);
        if (r.inWorld) bullet_->world.updateSingleAabb(r.co.get());
    }

    void place(BodyRecord& r, Vec3 p, Quat q) {
        r.position = p;
        r.rotation = q;
        const Vec3 centre = p + q * engine::scale(r.scale, r.center);
        r.co->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(centre)));
    }

    // Whether a pair touches, by the rules Bullet's narrow phase applies to its shapes: closer
    // than the touch distance and within the pair's reach; in a moved trigger's query, a pair
    // with a box within the touch distance whatever its reach; two spheres only once they meet
    // (measured as Bullet measures them). Two boxes have no closed form: Bullet's closest points
    // decide in a query, and the broadphase's box pairs keep Bullet's own contact manifolds (see
    // boxPairsOnly).
    bool touches(BodyRecord& a, BodyRecord& b, bool query) {
        if (!closedForm(a, b)) {
            LibraryTouch cb;
            bullet_->world.contactPairTest(a.co.get(), b.co.get(), cb);
            return cb.touch;
        }
        using Kind = ShapeCore::Kind;
        const ShapeCore coreA = a.core(), coreB = b.core();
        if (coreA.kind == Kind::Point && coreB.kind == Kind::Point) {
            const btVector3 gap = a.co->getWorldTransform().getOrigin() - b.co->getWorldTransform().getOrigin();
            return !(gap.length() > coreA.margin + coreB.margin);
        }
        const float d = shapeDistance(coreA, coreB);
        if (query && (coreA.kind == Kind::Box || coreB.kind == Kind::Box)) return d < kTouchDistance;
        return d < kTouchDistance && d <= std::min(a.reach, b.reach);
    }

    // The broadphase entries whose boxes overlap the body's own box, as Bullet's contact queries
    // find their candidates.
    std::vector<BodyRecord*>& near(BodyRecord& r) {
        btVector3 lo, hi;
        r.shape->getAabb(r.co->getWorldTransform(), lo, hi);
        near_.clear();
        ProxyCollector collect;
        collect.found = &near_;
        bullet_->broadphase.aabbTest(lo, hi, collect);
        return near_;
    }

    void rebuild(BodyRecord& r) {
        if (r.inWorld) bullet_->world.removeCollisionObject(r.co.get());
        const Collider& c = *r.collider;
        const engine::Transform& t = r.object->transform();
        r.scale = t.lossyScale();
        r.shapeKind = c.shape;
        r.size = c.size;
        r.center = c.center;
        r.radius = c.radius;
        r.height = c.height;
        r.bodyKind = c.body;
        r.trigger = c.isTrigger;
        r.shape = makeShape(c, r.scale);
        r.reach = r.shape->getContactBreakingThreshold(gContactBreakingThreshold);
        r.co->setCollisionShape(r.shape.get());
        place(r, t.position(), t.rotation());
        // Static bodies sleep: the broadphase skips their boxes, the dispatcher their pairs with
        // each other.
        r.co->forceActivationState(r.isStatic() ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        r.queried = r.isTrigger() && !r.isStatic();
        r.inWorld = !r.queried;
        if (r.queried) return;
        const int group = kGroupBody | (r.isStatic() ? kGroupStatic : 0) | (r.isTrigger() ? kGroupTrigger : 0);
        bullet_->world.addCollisionObject(r.co.get(), group, -1);
        bullet_->world.updateSingleAabb(r.co.get());
    }

    // What a moved trigger touches now: solid colliders of other objects.
    void queryTouches(BodyRecord& r, std::vector<BodyRecord*>& out) {
        if (!options_.libraryContacts) {
            for (BodyRecord* other : near(r)) {
                if (other->isTrigger() || other->object == r.object || !touches(r, *other, true)) continue;
                if (std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
            }
            return;
        }
        struct Callback : btCollisionWorld::ContactResultCallback {
            const BodyRecord* self = nullptr;
            std::vector<BodyRecord*>* out = nullptr;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* other = recordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
                return other && !other->isTrigger() && other->object != self->object;
            }
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                     const btCollisionObjectWrapper* w1, int, int) override {
                if (cp.getDistance() >= kTouchDistance) return 0;
                const btCollisionObject* other = w0->getCollisionObject() == self->co.get() ? w1->getCollisionObject() : w0->getCollisionObject();
                BodyRecord* rec = recordOf(other);
                if (rec && std::find(out->begin(), out->end(), rec) == out->end()) out->push_back(rec);
                return 0;
            }
        };
        Callback cb;
        cb.self = &r;
        cb.out = &out;
        bullet_->world.contactTest(r.co.get(), cb);
    }

    struct Started {
        std::uint64_t first, second;
        BodyRecord *a, *b;
    };

    void collectEvents(std::vector<engine::PhysicsWorld::Event>& events) {
        // The pairs in touch are sorted keys in vectors that keep their capacity, and the started
        // list is a member too, so that a step allocates nothing once they have grown.
        std::vector<Started>& started = started_;
        started.clear();
        touching_.swap(previous_);
        touching_.clear();
        auto touchingPair = [&](BodyRecord* a, BodyRecord* b) {
            const std::uint64_t key = pairKey(a->serial, b->serial);
            touching_.push_back(key);
            if (std::binary_search(previous_.begin(), previous_.end(), key)) return;
            if (a->serial > b->serial) std::swap(a, b);
            started.push_back({a->serial, b->serial, a, b});
        };
        if (!options_.libraryContacts) {
            btBroadphasePairArray& pairs = bullet_->broadphase.getOverlappingPairCache()->getOverlappingPairArray();
            for (int i = 0; i < pairs.size(); ++i) {
                BodyRecord* a = recordOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
                BodyRecord* b = recordOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
                if (a && b && closedForm(*a, *b) && touches(*a, *b, false)) touchingPair(a, b);
            }
        }
        // Bullet's manifolds: every pair's with libraryContacts, else those of box pairs.
        const int count = bullet_->dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = bullet_->dispatcher.getManifoldByIndexInternal(i);
            bool touch = false;
            for (int k = 0; k < m->getNumContacts() && !touch; ++k) touch = m->getContactPoint(k).getDistance() < kTouchDistance;
            if (!touch) continue;
            BodyRecord* a = recordOf(m->getBody0());
            BodyRecord* b = recordOf(m->getBody1());
            if (a && b) touchingPair(a, b);
        }
        std::vector<BodyRecord*>& touched = touched_;
        for (BodyRecord* q : list_) {
            if (!q->queried) continue;
            touched.clear();
            queryTouches(*q, touched);
            for (BodyRecord* other : touched) touchingPair(q, other);
        }
        std::sort(touching_.begin(), touching_.end());
        touching_.erase(std::unique(touching_.begin(), touching_.end()), touching_.end());
        // Manifolds come in the pair cache's order; report in the colliders' creation order so
        // that a run repeats exactly.
        std::sort(started.begin(), started.end(),
                  [](const Started& x, const Started& y) { return x.first != y.first ? x.first < y.first : x.second < y.second; });
        // Two manifolds of one pair report it once.
        started.erase(std::unique(started.begin(), started.end(),
                                  [](const Started& x, const Started& y) { return x.first == y.first && x.second == y.second; }),
                      started.end());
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
            // The deepest push per other object; a member's buffer, few entries, searched in turn.
            std::vector<std::pair<const btCollisionObject*, btVector3>>* deepest = nullptr;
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
                for (auto& [seen, deepestPush] : *deepest) {
                    if (seen != other) continue;
                    if (push.length2() > deepestPush.length2()) deepestPush = push;
                    return 0;
                }
                deepest->emplace_back(other, push);
                return 0;
            }
        };
        for (int i = 0; i < kPushIterations; ++i) {
            if (!options_.libraryContacts && clearOfWalls(r)) return;
            Callback cb;
            cb.self = &r;
            deepest_.clear();
            cb.deepest = &deepest_;
            bullet_->world.contactTest(r.co.get(), cb);
            if (deepest_.empty()) return;
            btVector3 total(0, 0, 0);
            for (const auto& [other, push] : deepest_) total += push;
            if (total.length2() < 1e-12f) return;
            engine::Transform& t = r.object->transform();
            t.setPosition(t.position() + vec(total));
            place(r, t.position(), t.rotation());
            // A blocked trigger is queried, not in the broadphase: it has no box there to move.
            if (r.inWorld) bullet_->world.updateSingleAabb(r.co.get());
        }
    }

    // No static solid collider of another object is within kPushClearance (box against box:
    // never clear, Bullet decides).
    bool clearOfWalls(BodyRecord& r) {
        for (BodyRecord* other : near(r)) {
            if (other == &r || !other->isStatic() || other->isTrigger() || other->object == r.object) continue;
            if (!closedForm(r, *other) || shapeDistance(r.core(), other->core()) < kPushClearance) return false;
        }
        return true;
    }

    WorldOptions options_;
    PairFilter filter_;
    // Bullet's own objects, made with the first collider: setting up the collision configuration
    // fills its pools, and a scene without colliders (the menu) never needs them. Every collider
    // is in these, so any code that has a record can use them.
    std::unique_ptr<BulletObjects> bullet_;
    std::unordered_map<Collider*, std::unique_ptr<BodyRecord>> records_;
    std::vector<BodyRecord*> list_;  // the same records, packed for the per-step walk
    std::unordered_map<engine::Object*, std::vector<BodyRecord*>> byObject_;
    std::vector<std::uint64_t> touching_, previous_;  // pairs in touch this step and the last, sorted
    std::vector<Started> started_;
    std::vector<std::pair<const btCollisionObject*, btVector3>> deepest_;
    std::vector<BodyRecord*> touched_;  // what one moved trigger touches, reused
    std::vector<BodyRecord*> near_;     // what a box query found, reused
    std::uint64_t nextSerial_ = 1;
};

}  // namespace

std::shared_ptr<CollisionWorld> makeBulletWorld(WorldOptions options) { return std::make_shared<BulletWorld>(options); }

#ifdef __EMSCRIPTEN__
// The browser build links the world in (it has no shared modules).
std::shared_ptr<CollisionWorld> makeCollisionWorld(WorldOptions options) { return makeBulletWorld(options); }
#endif

}  // namespace engine::physics

extern "C" __attribute__((visibility("default"))) const engine::physics::PhysicsModule* game_physics_module() {
    static const engine::physics::PhysicsModule table{.makeWorld = &engine::physics::makeBulletWorld};
    return &table;
}
