#pragma once
// The reflection registry: for each component type, its name, the fields a scene file may set and
// the operations that buttons, animation events and messages from Java call by name.
//
//   void Door::Register(engine::Registry& r) {
//       r.add<Door>("Door", "A door that slides open when told to")
//           .field("speed", &Door::speed, "Metres a second it slides")    // bool, int, float, text,
//           .field("target", &Door::target, "What it opens onto")         // vectors, colours, enums,
//           .field("onOpen", &Door::onOpen, "Called once it is open")     // Object*, component
//           .operation("Open", &Door::Open)                                // pointers, bindings and
//           .operation("Say", &Door::Say);                                 // lists of these
//   }
//
// The descriptions are one line each, for people: `game --list-components` prints them and the
// scene schema (`game --scene-schema`) carries them, so an editor shows them beside the field.
//
// Field values come from JSON. An Object* field names another object of the same file by its id
// (its name unless it has an "id"), or a template: {"template": "Bullet"}. A component pointer field
// names an object the same way and takes that object's component of the field's type. Enumerations
// are read by name when engine::EnumNames<E> is specialised (or by the number of a named value;
// any other number is refused, naming the valid names), otherwise as integers.

#include "platform/core/Math.h"
#include "platform/core/Spelling.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Object;

// A bad field value; the scene loader adds the file, the object and the field to the message.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A component whose fields do not fit its object (a required reference left out, a part that is
// missing), found by a type's check; the scene loader names the file, the object and `field`.
struct CheckError : FieldError {
    CheckError(std::string fieldName, const std::string& message) : FieldError(message), field(std::move(fieldName)) {}
    std::string field;
};

// The most that content may set a count, size or length field to: far past what a designer
// needs, short of what would exhaust the memory or the frame. Reading more is a FieldError.
//   r.add<Trail>("Trail", "A ribbon behind a moving object")
//       .field("segments", &Trail::segments, engine::Limit{10000}, "Pieces of the ribbon");
struct Limit {
    long long max;
};
// Lists read from content (field values, a scene's objects) hold at most this many items.
inline constexpr std::size_t kMaxListItems = 10000;
std::string pastLimit(long long value, long long max);  // "20000 is more than the limit of 10000"

// Resolves references while a scene file or template is read.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    virtual Object& object(std::string_view id) = 0;           // throws FieldError
    virtual Object& templateObject(std::string_view name) = 0; // throws FieldError
};

// Maps originals to their copies while a hierarchy is copied. Pairs are added while the copy is
// made and looked up when its fields are copied; seal() sorts them for the lookups. The lists keep
// their capacity across clear(), so that a map kept for the next copy allocates nothing.
struct CopyMap {
    void add(const Object* from, Object* to) {
        objects.emplace_back(from, to);
        sealed = false;
    }
    void add(const Component* from, Component* to) {
        components.emplace_back(from, to);
        sealed = false;
    }
    void seal() {
        std::sort(objects.begin(), objects.end());
        std::sort(components.begin(), components.end());
        sealed = true;
    }
    void clear() {
        objects.clear();
        components.clear();
        sealed = true;
    }
    Object* map(Object* o) const { return find(objects, o, o); }
    Component* map(Component* c) const { return find(components, c, c); }

private:
    template <class T>
    T* find(const std::vector<std::pair<const T*, T*>>& pairs, const T* key, T* otherwise) const {
        if (!sealed) {
            for (const auto& [from, to] : pairs)
                if (from == key) return to;
            return otherwise;
        }
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const auto& p, const T* k) { return p.first < k; });
        return it != pairs.end() && it->first == key ? it->second : otherwise;
    }
    std::vector<std::pair<const Object*, Object*>> objects;
    std::vector<std::pair<const Component*, Component*>> components;
    bool sealed = true;
};

// A call of a named operation on an object, set in a scene file: what a button press or an
// animation event does. {"target": "MenuController", "operation": "OnPlayButton_Click"}
struct OperationBinding {
    Object* target = nullptr;
    std::string operation;
    std::optional<std::string> argument;
};

// Specialise to read an enumeration by name:
//   template <> struct engine::EnumNames<Kind> { static constexpr std::pair<const char*, Kind> values[] = {...}; };
template <class E>
struct EnumNames;

namespace detail {
template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::values)>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

[[noreturn]] void wrongKind(const char* expected, const json::Value& got);
float readFloat(const json::Value& v);
Vec3 readVec3(const json::Value& v);
Object* readObjectRef(const json::Value& v, ReferenceResolver& refs);
Component* findComponentOf(Object& object, const std::type_info& type, bool (*matches)(Component*));
json::Value numbers(std::initializer_list<float> values);
json::Value writeObjectRef(const Object* object);      // its id (name), {"template": name} or null
json::Value writeComponentRef(const Component* component);
}  // namespace detail

namespace detail {
// The names of an enumeration read by name (EnumNames), or none.
template <class T>
std::vector<std::string> enumNamesOf() {
    std::vector<std::string> out;
    if constexpr (std::is_enum_v<T>) {
        if constexpr (HasEnumNames<T>::value)
            for (const auto& [name, value] : EnumNames<T>::values) out.emplace_back(name);
    }
    return out;
}
}  // namespace detail

// How a field of type T is read from JSON and copied. Specialise for new field types.
template <class T, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static constexpr const char* kind = "bool";
    static void read(const json::Value& v, bool& out, ReferenceResolver&) {
        if (!v.isBool()) detail::wrongKind(kind, v);
        out = v.asBool();
    }
    static json::Value write(bool v) { return v; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kind = "integer";
    static void read(const json::Value& v, T& out, ReferenceResolver&) {
        if (!v.isNumber() || !v.isInteger()) detail::wrongKind(kind, v);
        auto i = v.asInteger();
        if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            throw FieldError("integer " + std::to_string(i) + " out of range");
        out = static_cast<T>(i);
    }
    static json::Value write(T v) { return static_cast<std::int64_t>(v); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kind = "number";
    static void read(const json::Value& v, T& out, ReferenceResolver&) { out = static_cast<T>(detail::readFloat(v)); }
    static json::Value write(T v) { return static_cast<double>(v); }
};

template <>
struct FieldTraits<std::string> {
    static constexpr const char* kind = "text";
    static void read(const json::Value& v, std::string& out, ReferenceResolver&) {
        if (!v.isString()) detail::wrongKind(kind, v);
        out = v.asString();
    }
    static json::Value write(const std::string& v) { return v; }
};

template <>
struct FieldTraits<std::optional<std::string>> {
    static constexpr const char* kind = "text or null";
    static void read(const json::Value& v, std::optional<std::string>& out, ReferenceResolver&) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        if (!v.isString()) detail::wrongKind(kind, v);
        out = v.asString();
    }
    static json::Value write(const std::optional<std::string>& v) { return v ? json::Value(*v) : json::Value(); }
};

template <>
struct FieldTraits<Vec2> {
    static constexpr const char* kind = "[x, y]";
    static void read(const json::Value& v, Vec2& out, ReferenceResolver&) {
        if (!v.isArray() || v.size() != 2) detail::wrongKind(kind, v);
        out = {detail::readFloat(v.items()[0]), detail::readFloat(v.items()[1])};
    }
    static json::Value write(Vec2 v) { return detail::numbers({v.x, v.y}); }
};

template <>
struct FieldTraits<Vec3> {
    static constexpr const char* kind = "[x, y, z]";
    static void read(const json::Value& v, Vec3& out, ReferenceResolver&) { out = detail::readVec3(v); }
    static json::Value write(Vec3 v) { return detail::numbers({v.x, v.y, v.z}); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
    static constexpr const char* kind = "[x, y, z] degrees";
    static void read(const json::Value& v, Quat& out, ReferenceResolver&) { out = Quat::euler(detail::readVec3(v)); }
    static json::Value write(Quat q) {
        const Vec3 e = q.eulerAngles();
        return detail::numbers({e.x, e.y, e.z});
    }
};

template <>
struct FieldTraits<Color> {
    static constexpr const char* kind = "[r, g, b] or [r, g, b, a]";
    static void read(const json::Value& v, Color& out, ReferenceResolver&) {
        if (!v.isArray() || (v.size() != 3 && v.size() != 4)) detail::wrongKind(kind, v);
        const auto& a = v.items();
        out = {detail::readFloat(a[0]), detail::readFloat(a[1]), detail::readFloat(a[2]),
               a.size() == 4 ? detail::readFloat(a[3]) : 1.0f};
    }
    static json::Value write(Color c) { return detail::numbers({c.r, c.g, c.b, c.a}); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kind = "name or number";
    static void read(const json::Value& v, E& out, ReferenceResolver& refs) {
        if constexpr (detail::HasEnumNames<E>::value) {
            if (v.isString()) {
                for (const auto& [name, value] : EnumNames<E>::values)
                    if (v.asString() == name) {
                        out = value;
                        return;
                    }
                std::string known;
                std::vector<std::string> names;
                for (const auto& [name, value] : EnumNames<E>::values) {
                    known += std::string(known.empty() ? "" : ", ") + name;
                    names.emplace_back(name);
                }
                throw FieldError("unknown value \"" + v.asString() + "\"" + didYouMean(v.asString(), names) + " (one of: " + known + ")");
            }
        }
        if (!v.isNumber() || !v.isInteger()) detail::wrongKind(kind, v);
        std::underlying_type_t<E> raw{};  // in range of the enumeration's own type
        FieldTraits<std::underlying_type_t<E>>::read(v, raw, refs);
        if constexpr (detail::HasEnumNames<E>::value) {
            // A number stands for the value of that number, and only for a value that has a name.
            std::string known;
            for (const auto& [name, value] : EnumNames<E>::values) {
                if (static_cast<std::underlying_type_t<E>>(value) == raw) {
                    out = value;
                    return;
                }
                known += std::string(known.empty() ? "" : ", ") + name + " (" +
                         std::to_string(static_cast<long long>(value)) + ")";
            }
            throw FieldError("unknown value " + std::to_string(static_cast<long long>(raw)) + " (one of: " + known + ")");
        } else {
            out = static_cast<E>(raw);
        }
    }
    static json::Value write(E v) {
        if constexpr (detail::HasEnumNames<E>::value)
            for (const auto& [name, value] : EnumNames<E>::values)
                if (value == v) return name;
        return static_cast<std::int64_t>(v);
    }
};

template <>
struct FieldTraits<Object*> {
    static constexpr const char* kind = "object reference";
    static void read(const json::Value& v, Object*& out, ReferenceResolver& refs) { out = detail::readObjectRef(v, refs); }
    static json::Value write(const Object* o) { return detail::writeObjectRef(o); }
    static void copy(Object* const& from, Object*& to, const CopyMap& map) { to = map.map(from); }
};

template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* kind = "component reference";
    static void read(const json::Value& v, T*& out, ReferenceResolver& refs) {
        Object* o = detail::readObjectRef(v, refs);
        if (!o) {
            out = nullptr;
            return;
        }
        Component* c = detail::findComponentOf(*o, typeid(T), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
        out = dynamic_cast<T*>(c);
    }
    static void copy(T* const& from, T*& to, const CopyMap& map) {
        to = static_cast<T*>(map.map(static_cast<Component*>(from)));
    }
    static json::Value write(const T* c) { return detail::writeComponentRef(c); }
};

template <>
struct FieldTraits<OperationBinding> {
    static constexpr const char* kind = "{\"target\": id, \"operation\": name}";
    static void read(const json::Value& v, OperationBinding& out, ReferenceResolver& refs);
    static json::Value write(const OperationBinding& b);
    static void copy(const OperationBinding& from, OperationBinding& to, const CopyMap& map) {
        to = from;
        to.target = map.map(from.target);
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static constexpr const char* kind = "list";
    static void read(const json::Value& v, std::vector<T>& out, ReferenceResolver& refs) {
        if (!v.isArray()) detail::wrongKind(kind, v);
        if (v.size() > kMaxListItems)
            throw FieldError(std::to_string(v.size()) + " items: more than the limit of " + std::to_string(kMaxListItems));
        std::vector<T> result;
        std::size_t index = 0;
        for (const auto& item : v.items()) {
            T element{};
            try {
                FieldTraits<T>::read(item, element, refs);
            } catch (const FieldError& e) {
                throw FieldError("item " + std::to_string(index) + ": " + e.what());
            }
            result.push_back(std::move(element));
            ++index;
        }
        out = std::move(result);
    }
    static void copy(const std::vector<T>& from, std::vector<T>& to, const CopyMap& map) {
        to.clear();
        for (const auto& x : from) {
            T element{};
            copyValue(x, element, map);
            to.push_back(std::move(element));
        }
    }
    static json::Value write(const std::vector<T>& v) {
        json::Value out = json::Value::array();
        if constexpr (requires(const T& x) { FieldTraits<T>::write(x); })
            for (const auto& x : v) out.push(FieldTraits<T>::write(x));
        return out;
    }

private:
    template <class U>
    static void copyValue(const U& from, U& to, const CopyMap& map) {
        if constexpr (requires { FieldTraits<U>::copy(from, to, map); })
            FieldTraits<U>::copy(from, to, map);
        else
            to = from;
    }
};

struct FieldInfo {
    std::string name;
    std::string kind;
    std::string description;  // one line for a level designer
    // The names an enumeration field takes (empty for other kinds).
    std::vector<std::string> enumNames;
    // For lists: the kind of one item ("" for other kinds).
    std::string itemKind;
    std::vector<std::string> itemEnumNames;
    std::function<void(Component&, const json::Value&, ReferenceResolver&)> read;
    std::function<void(const Component&, Component&, const CopyMap&)> copy;
    // The field's value as a scene file would write it (empty for types that cannot say).
    std::function<json::Value(const Component&)> write;
};

struct OperationInfo {
    std::string name;
    bool takesText = false;
    // Calls the operation; a text is passed to operations that take one and ignored by others.
    std::function<void(Component&, const std::optional<std::string>&)> call;
};

// Which hooks a type overrides, so that the engine calls only those.
struct HookMask {
    bool frame = true, physics = true, overlay = true, trigger = true, contact = true, pause = true, quit = true;
};

struct ComponentType {
    std::string name;
    std::string description;  // one line for a level designer
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty when not default-constructible
    // Makes a removed component of exactly this type a freshly constructed one again, in its own
    // storage (the engine keeps removed copies of templates for the next copy); false, touching
    // nothing, for another type or one that is not default-constructible.
    bool (*renew)(Component&) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    HookMask hooks;
    // Run by the scene loader once every field of the file is set; throws CheckError.
    std::function<void(const Component&)> check;
    // Run after check: faults that do not stop the load (a resource that is missing), which the
    // loader logs as warnings naming the file, the line, the object and the field.
    std::function<void(const Component&, std::vector<CheckError>&)> advise;
    // For a type that copies an object under its own when it is created (a template placer): the
    // object it copies, named by the field `placesField`. The scene loader refuses a file whose
    // placements would never end.
    std::function<const Object*(const Component&)> places;
    std::string placesField;

    const FieldInfo* field(std::string_view fieldName) const;
    const OperationInfo* operation(std::string_view operationName) const;
};

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(&type) {}

    template <class F>
    TypeBuilder& field(std::string name, F C::*member, std::string description = {}) {
        FieldInfo info;
        info.name = std::move(name);
        info.kind = FieldTraits<F>::kind;
        info.description = std::move(description);
        info.enumNames = detail::enumNamesOf<F>();
        if constexpr (detail::IsVector<F>::value) {
            info.itemKind = FieldTraits<typename F::value_type>::kind;
            info.itemEnumNames = detail::enumNamesOf<typename F::value_type>();
        }
        info.read = [member](Component& c, const json::Value& v, ReferenceResolver& refs) {
            FieldTraits<F>::read(v, static_cast<C&>(c).*member, refs);
        };
        info.copy = [member](const Component& from, Component& to, const CopyMap& map) {
            const F& src = static_cast<const C&>(from).*member;
            F& dst = static_cast<C&>(to).*member;
            if constexpr (requires { FieldTraits<F>::copy(src, dst, map); })
                FieldTraits<F>::copy(src, dst, map);
            else
                dst = src;
        };
        if constexpr (requires(const F& x) { FieldTraits<F>::write(x); })
            info.write = [member](const Component& c) { return json::Value(FieldTraits<F>::write(static_cast<const C&>(c).*member)); };
        replaceOrAdd(type_->fields, std::move(info));
        return *this;
    }

    // A count (an integer) or a size (a list or text) with an upper bound; see Limit.
    template <class F>
    TypeBuilder& field(std::string name, F C::*member, Limit limit, std::string description = {}) {
        field(name, member, std::move(description));
        for (FieldInfo& info : type_->fields) {
            if (info.name != name) continue;
            info.read = [read = std::move(info.read), member, limit](Component& c, const json::Value& v, ReferenceResolver& refs) {
                read(c, v, refs);
                const F& value = static_cast<const C&>(c).*member;
                long long n = 0;
                if constexpr (std::is_integral_v<F>)
                    n = static_cast<long long>(value);
                else
                    n = static_cast<long long>(value.size());
                if (n > limit.max) throw FieldError(pastLimit(n, limit.max));
            };
        }
        return *this;
    }

    template <class M>
    TypeBuilder& operation(std::string name, M C::*method) {
        OperationInfo info;
        info.name = std::move(name);
        if constexpr (std::is_invocable_v<M C::*, C&>) {
            info.call = [method](Component& c, const std::optional<std::string>&) { (static_cast<C&>(c).*method)(); };
        } else if constexpr (std::is_invocable_v<M C::*, C&, std::string>) {
            info.takesText = true;
            info.call = [method](Component& c, const std::optional<std::string>& text) {
                (static_cast<C&>(c).*method)(text.value_or(std::string()));
            };
        } else if constexpr (std::is_invocable_v<M C::*, C&, std::optional<std::string>>) {
            info.takesText = true;
            info.call = [method](Component& c, const std::optional<std::string>& text) { (static_cast<C&>(c).*method)(text); };
        } else {
            static_assert(sizeof(M) == 0, "operations take no argument or one text");
        }
        replaceOrAdd(type_->operations, std::move(info));
        return *this;
    }

    // A test of the whole component after a scene file set its fields (see CheckError).
    TypeBuilder& check(std::function<void(const C&)> fn) {
        type_->check = [fn = std::move(fn)](const Component& c) { fn(static_cast<const C&>(c)); };
        return *this;
    }

    // Faults that are worth a warning but do not stop the load (see ComponentType::advise).
    TypeBuilder& advise(std::function<void(const C&, std::vector<CheckError>&)> fn) {
        type_->advise = [fn = std::move(fn)](const Component& c, std::vector<CheckError>& out) { fn(static_cast<const C&>(c), out); };
        return *this;
    }

    // The type copies the object that `fieldName` holds when it is created (see ComponentType::places).
    TypeBuilder& places(std::string fieldName, Object* C::*member) {
        type_->placesField = std::move(fieldName);
        type_->places = [member](const Component& c) -> const Object* { return static_cast<const C&>(c).*member; };
        return *this;
    }

private:
    // Registering a type again (a second game, a test) redefines its entries instead of doubling them.
    template <class Info>
    static void replaceOrAdd(std::vector<Info>& list, Info info) {
        for (Info& existing : list)
            if (existing.name == info.name) {
                existing = std::move(info);
                return;
            }
        list.push_back(std::move(info));
    }
    ComponentType* type_;
};

class Registry {
public:
    // Registers (or extends) the type C under a name, with a one-line description for designers;
    // returns a builder for its fields and operations.
    template <class C>
    TypeBuilder<C> add(std::string name, std::string description = {});
    // The registered type of C; types used before registration get an entry named after the C++ type.
    template <class C>
    const ComponentType& typeOf();
    const ComponentType* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    ComponentType& entry(std::type_index type, const std::string& fallbackName);
    template <class C>
    ComponentType& ensure(const std::string& name);
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

// The one registry of the process.
Registry& registry();

std::string readableTypeName(const std::type_info& type);

template <class C>
HookMask hookMaskOf() {
    HookMask m;
    m.frame = !std::is_same_v<decltype(&C::onFrame), void (Component::*)()>;
    m.physics = !std::is_same_v<decltype(&C::onPhysicsStep), void (Component::*)()>;
    m.overlay = !std::is_same_v<decltype(&C::onOverlay), void (Component::*)()>;
    m.trigger = !std::is_same_v<decltype(&C::onTriggerEntered), void (Component::*)(const struct Collision&)>;
    m.contact = !std::is_same_v<decltype(&C::onContactStarted), void (Component::*)(const struct Collision&)>;
    m.pause = !std::is_same_v<decltype(&C::onApplicationPause), void (Component::*)(bool)>;
    m.quit = !std::is_same_v<decltype(&C::onQuit), void (Component::*)()>;
    return m;
}

template <class C>
ComponentType& Registry::ensure(const std::string& name) {
    ComponentType& t = entry(typeid(C), name);
    if (!t.create) {
        if constexpr (std::is_default_constructible_v<C>) {
            t.create = [] { return std::unique_ptr<Component>(new C()); };
            // `auto&` keeps the typeid of the dynamic type to the instantiation, where Component
            // is complete (this header only declares it).
            t.renew = [](auto& c) -> bool {
                if (typeid(c) != typeid(C)) return false;
                C* p = static_cast<C*>(&c);
                p->~C();
                new (p) C();
                return true;
            };
        }
        t.hooks = hookMaskOf<C>();
    }
    return t;
}

template <class C>
TypeBuilder<C> Registry::add(std::string name, std::string description) {
    ComponentType& t = ensure<C>(name);
    t.name = std::move(name);
    if (!description.empty()) t.description = std::move(description);
    return TypeBuilder<C>(t);
}

template <class C>
const ComponentType& Registry::typeOf() {
    auto it = byType_.find(typeid(C));
    if (it != byType_.end() && it->second->create) return *it->second;
    return ensure<C>(readableTypeName(typeid(C)));
}

}  // namespace engine
