/*
 * Derives world position, rotation and scale from local values and the parent chain on each call,
 * and passes changes of active state, parent and components on to the engine. Such changes call
 * hierarchyChanged; setActive and setParent then compare activeInHierarchy before and after, and
 * run the activation or deactivation hooks only if it flipped. Staged objects and templates take
 * the new data but skip those hooks. Components hand their routines and timers to the engine,
 * which runs them on the component's behalf.
 */
#include "platform/core/Object.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace engine {

// --- Transform ---

Quat Transform::rotationUnder(const Object& parent) const {
    // The parent's rotation stands on the left, so the local one applies first. Normalizing at
    // each level keeps rounding errors from growing down a deep chain.
    return (parent.transform().rotation() * localRotation).normalized();
}

void Transform::translateUnderParent(float x, float y, float z, bool local) {
    const Vec3 delta{x, y, z};
    setPosition(position() + (local ? rotation() * delta : delta));
}

void Transform::setRotation(Quat world) {
    Object* p = owner_->parent();
    // Solves world = parent * local for local, hence the inverse on the left; rotation() then
    // gives `world` back.
    localRotation = p ? (p->transform().rotation().inverse() * world).normalized() : world.normalized();
}

Vec3 Transform::lossyScale() const {
    Object* p = owner_->parent();
    // Multiplies axis by axis up to the root: a parent scale of 2 and a local scale of 3 give 6.
    // Rotations between the levels are ignored.
    return p ? scale(p->transform().lossyScale(), localScale) : localScale;
}

void Transform::rotate(Vec3 degrees, bool local) {
    Quat q = Quat::euler(degrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    // The world result must pass through setRotation to become local again.
    if (local)
        localRotation = (localRotation * q).normalized();
    else
        setRotation(q * rotation());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
    setRotation(Quat::lookRotation(worldTarget - position(), worldUp));
}

Vec3 Transform::transformPoint(Vec3 local) const { return position() + rotation() * scale(lossyScale(), local); }

// Undoes transformPoint in reverse order: offset, rotation, then scale. An axis scaled to almost
// nothing has no inverse and yields 0 instead of infinity.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 v = rotation().inverse() * (world - position());
    Vec3 s = lossyScale();
    auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

// --- Object ---

Object::Object(Engine& engine, std::string name, std::uint64_t id) : engine_(&engine), id_(id), name_(std::move(name)) {}

Object::~Object() = default;

void Object::setActive(bool active) {
    if (active == active_) return;
    engine_->hierarchyChanged();
    // Must be read before active_ changes. Under an inactive parent both readings are false, so
    // only the flag changes and no hooks run.
    bool was = activeInHierarchy();
    active_ = active;
    if (staged_ || template_) return;
    bool now = activeInHierarchy();
    if (was != now) Engine::refreshSteps(*this);
    if (was && !now) engine_->deactivateHierarchy(*this);
    if (!was && now) engine_->activateHierarchy(*this);
}

void Object::setParent(Object* parent, bool keepWorld) {
    if (parent == parent_) return;
    // Walks from the new parent to the root, before anything is changed. Meeting this object there
    // would close a loop, and the walks along parent_ would never end.
    for (Object* p = parent; p; p = p->parent_)
        if (p == this) throw Exception("cannot make \"" + name_ + "\" a child of its own descendant");
    engine_->hierarchyChanged();
    // The world pose is computed through the current parent, so it has to be saved before the
    // relinking below.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    bool was = activeInHierarchy();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        // A child lives in its parent's scene.
        std::vector<Object*> stack{this};
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            o->scene_ = parent_->scene_;
            stack.insert(stack.end(), o->children_.begin(), o->children_.end());
        }
    }
    if (keepWorld) {
        // These now convert through the new parent. Scale is not compensated: localScale stays, so
        // lossyScale can change.
        transform_.setPosition(pos);
        transform_.setRotation(rot);
    }
    if (staged_ || template_) return;
    bool now = activeInHierarchy();
    if (was != now) Engine::refreshSteps(*this);
    if (was && !now) engine_->deactivateHierarchy(*this);
    if (!was && now) engine_->activateHierarchy(*this);
}

// Follows "a/b" one name at a time. The first child with a matching name is taken without
// backtracking, so a later sibling of the same name is not searched. An empty path gives nullptr.
Object* Object::findChild(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<Object*>(at);
}

Object& Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

Component* Object::addComponent(std::string_view typeName) {
    const ComponentType* type = registry().find(typeName);
    if (!type || !type->create) throw Exception("unknown component type \"" + std::string(typeName) + "\"");
    return attach(type->create(), *type);
}

Component* Object::attach(std::unique_ptr<Component> component, const ComponentType& type) {
    if (destroyed_) throw Exception("cannot add a component to \"" + name_ + "\": it is being removed");
    Component* c = component.get();
    c->object_ = this;
    c->type_ = &type;
    // The list owns the component; `c` stays valid when the vector grows, because only the
    // unique_ptr moves.
    components_.push_back(std::move(component));
    engine_->hierarchyChanged();
    if (!staged_ && !template_) {
        engine_->registerComponent(*c);
        engine_->createComponent(*c);
    }
    return c;
}

// --- Component ---

std::weak_ptr<const void> lifetimeOf(const Component& component) {
    // The token is made on first request. Once lifetimeOver_ is set no new one is made, so a late
    // caller without a token gets an already expired pointer.
    if (!component.lifetime_ && !component.lifetimeOver_) component.lifetime_ = std::make_shared<const bool>(true);
    return component.lifetime_;
}

const std::string& Component::typeName() const { return type_->name; }


void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    engine().hierarchyChanged();
    if (object_->staged_ || object_->template_) return;
    Engine::refreshSteps(*this);
    // A component being removed keeps the new flag but gets no enable or disable hook.
    if (destroyed_) return;
    if (enabled)
        engine().enableComponent(*this);
    else
        engine().disableComponent(*this);
}

RoutineId Component::startRoutine(Routine routine) { return engine().startRoutine(*this, std::move(routine)); }
void Component::stopRoutine(RoutineId id) { engine().stopRoutine(id); }
void Component::stopAllRoutines() { engine().stopRoutines(*this); }
TimerId Component::invoke(float delay, std::function<void()> fn) { return engine().addTimer(*this, delay, -1, std::move(fn)); }
TimerId Component::invokeRepeating(float delay, float interval, std::function<void()> fn) {
    return engine().addTimer(*this, delay, interval, std::move(fn));
}
void Component::cancelInvoke(TimerId id) { engine().cancelTimer(id); }
void Component::cancelAllInvokes() { engine().cancelTimers(*this); }
bool Component::isInvoking() const { return engine().hasTimers(*this); }

}  // namespace engine
