#pragma once
// Objects in a scene: a name, a tag, an active flag, a place in a hierarchy, a transform and a list
// of components. Objects are made and removed through the Engine (Engine.h):
//
//   engine::Object& door = engine.createObject("Door");
//   door.setTag("Finish");
//   auto* spin = door.addComponent<Spinner>();      // created and enabled at once
//   engine.destroy(door);                           // gone at the end of this frame
//
// Pointers to objects and components stay valid until the end of the frame in which they are
// removed; isDestroyed() tells that removal is pending.

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Engine;
class Object;

// Where an object was defined: its scene or template file, its place in that file as a JSON
// pointer ("/objects/3/children/0"; "" for a template's root) and the line it starts on.
struct ObjectSource {
    std::string file;
    std::string pointer;
    std::size_t line = 0;
};
class Scene;
struct ComponentType;

// Position, rotation and scale relative to the parent (local) and to the world.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(&owner) {}

    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::one();

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    // Moves by `delta` given in world axes, or in the object's own axes when `local` is true.
    void translate(Vec3 delta, bool local = false);
    // Turns by Euler angles in degrees about the object's own axes, or the world's.
    void rotate(Vec3 degrees, bool local = true);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    Object& object() const { return *owner_; }

private:
    Quat rotationUnder(const Object& parent) const;
    void translateUnderParent(float x, float y, float z, bool local);

    Object* owner_;
};

class alignas(64) Object {
public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Deactivating disables the components of the hierarchy and stops their routines;
    // activating creates components that were added while inactive and enables them.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // Re-parents; with keepWorld the world position and rotation stay as they were.
    void setParent(Object* parent, bool keepWorld = true);
    // A direct child by name, or a path of names separated by '/'.
    Object* findChild(std::string_view path) const;
    Object& root();

    // Adds a component of type T (default-constructed), runs its creation and enabling hooks at once
    // when the object is active, and queues its start step.
    template <class T>
    T* addComponent();
    // Adds a component by its registered type name; throws engine::Exception for an unknown name.
    Component* addComponent(std::string_view typeName);

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Scene* scene() const { return scene_; }
    Engine& engine() const { return *engine_; }
    bool isDestroyed() const { return destroyed_; }
    bool isTemplate() const { return template_; }
    std::uint64_t id() const { return id_; }
    // The definition in a file this object was read from, or copied from (nullptr: made by code).
    const ObjectSource* source() const { return source_.get(); }
    // The template prototype this object's hierarchy was copied from (its root), or nullptr.
    const Object* prototype() const { return prototype_; }

private:
    friend class Engine;
    friend class Component;
    friend class SceneFileLoader;
    friend class Scene;
    friend class SceneSet;
    Object(Engine& engine, std::string name, std::uint64_t id);

    Component* attach(std::unique_ptr<Component> component, const ComponentType& type);

    // What a frame step that moves the object reads, together at the start of one cache line
    // (the class is aligned to one): the parent, then the transform.
    Object* parent_ = nullptr;
    Transform transform_{*this};
    Engine* engine_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    bool staged_ = false;    // built by a scene load that has not been committed yet
    bool template_ = false;  // a prototype that is only ever copied
    std::uint32_t delayedRemovals_ = 0;  // removals of it waiting for their delay
    std::size_t slot_ = 0;               // its place in the engine's list of live objects
    std::uint64_t sweptIn_ = 0;          // the engine's removal round that took it (Engine::sweepRemovals)
    Scene* scene_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<const ObjectSource> source_;
    const Object* prototype_ = nullptr;
};

}  // namespace engine

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace engine {

// The accessors every frame step calls, inline: an object at the root of its scene (most that
// move) costs no call at all.
inline bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

inline Vec3 Transform::position() const {
    const Object* p = owner_->parent();
    return p ? p->transform().transformPoint(localPosition) : localPosition;
}

inline void Transform::setPosition(Vec3 world) {
    const Object* p = owner_->parent();
    localPosition = p ? p->transform().inverseTransformPoint(world) : world;
}

inline Quat Transform::rotation() const {
    const Object* p = owner_->parent();
    return p ? rotationUnder(*p) : localRotation;
}

// An object at the root (most that move) is moved in place; under a parent the world position
// is converted through the parent's transform, out of line.
inline void Transform::translate(Vec3 delta, bool local) {
    if (!owner_->parent()) [[likely]] {
        localPosition = localPosition + (local ? localRotation * delta : delta);
        return;
    }
    translateUnderParent(delta.x, delta.y, delta.z, local);
}

inline Transform& Component::transform() const { return object_->transform(); }
inline Engine& Component::engine() const { return object_->engine(); }
inline bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

template <class T>
T* Object::addComponent() {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    const ComponentType& type = registry().typeOf<T>();
    return static_cast<T*>(attach(std::make_unique<T>(), type));
}

template <class T>
T* Object::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    return out;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy() && !template_) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (Object* child : children_)
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace engine
