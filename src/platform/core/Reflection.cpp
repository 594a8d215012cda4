/*
 * Holds the parts of reflection that need no template: reading and writing references and
 * operation bindings as JSON, and the registry of component types. The FieldTraits templates call
 * the readers here, which report a bad value by throwing FieldError. Registry entries are owned by
 * one list and indexed by C++ type in a map, while lookup by name scans the list.
 */
#include "platform/core/Reflection.h"

#include "platform/core/Object.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

namespace engine {

std::string pastLimit(long long value, long long max) {
    return std::to_string(value) + " is more than the limit of " + std::to_string(max);
}

namespace detail {

void wrongKind(const char* expected, const json::Value& got) {
    // A list of the wrong length says how long it is: "got a list of 4".
    const std::string what = got.isArray() ? "a list of " + std::to_string(got.size()) : json::kindName(got.kind());
    throw FieldError(std::string("expected ") + expected + ", got " + what);
}

float readFloat(const json::Value& v) {
    if (!v.isNumber()) wrongKind("number", v);
    double d = v.asNumber();
    // Checked as a double before narrowing: 1e39 is finite here but does not fit a float, and
    // converting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) throw FieldError("number out of range");
    return static_cast<float>(d);
}

Vec3 readVec3(const json::Value& v) {
    if (!v.isArray() || v.size() != 3) wrongKind("[x, y, z]", v);
    const auto& a = v.items();
    return {readFloat(a[0]), readFloat(a[1]), readFloat(a[2])};
}

Object* readObjectRef(const json::Value& v, ReferenceResolver& refs) {
    if (v.isNull()) return nullptr;
    if (v.isString()) return &refs.object(v.asString());
    if (v.isObject()) {
        const json::Value* t = v.find("template");
        // "template" must be the only key, so an object with an extra key falls through to the
        // error instead of having that key ignored.
        if (t && t->isString() && v.size() == 1) return &refs.templateObject(t->asString());
    }
    wrongKind("an object id, {\"template\": name} or null", v);
}

Component* findComponentOf(Object& object, const std::type_info& type, bool (*matches)(Component*)) {
    // `matches` is the field type's dynamic_cast test, so a derived component also fits. With
    // several matches the first one in the object's list wins.
    for (const auto& c : object.components())
        if (matches(c.get())) return c.get();
    throw FieldError("object \"" + object.name() + "\" has no component of type " + readableTypeName(type));
}

json::Value numbers(std::initializer_list<float> values) {
    json::Value out = json::Value::array();
    for (float f : values) out.push(static_cast<double>(f));
    return out;
}

json::Value writeObjectRef(const Object* object) {
    if (!object) return {};
    // Only the root of a template takes the {"template": name} form; an object below it is written
    // by its plain name.
    if (object->isTemplate() && !object->parent()) {
        json::Value t = json::Value::object();
        t.set("template", object->name());
        return t;
    }
    return object->name();
}

// Names just the owning object; on reading, the field's type picks the component out of it again.
json::Value writeComponentRef(const Component* component) { return component ? writeObjectRef(&component->object()) : json::Value(); }

}  // namespace detail

json::Value FieldTraits<OperationBinding>::write(const OperationBinding& b) {
    json::Value out = json::Value::object();
    out.set("target", detail::writeObjectRef(b.target));
    out.set("operation", b.operation);
    // An unset argument leaves the key out, which keeps it distinct from an empty text.
    if (b.argument) out.set("argument", *b.argument);
    return out;
}

void FieldTraits<OperationBinding>::read(const json::Value& v, OperationBinding& out, ReferenceResolver& refs) {
    if (!v.isObject()) detail::wrongKind(kind, v);
    // Filled aside and moved to `out` at the end, so a throw part way leaves the caller's binding
    // untouched.
    OperationBinding b;
    for (const auto& [key, value] : v.members()) {
        if (key == "target") {
            b.target = detail::readObjectRef(value, refs);
        } else if (key == "operation") {
            if (!value.isString()) throw FieldError("\"operation\": expected text, got " + std::string(json::kindName(value.kind())));
            b.operation = value.asString();
        } else if (key == "argument") {
            if (!value.isString() && !value.isNull())
                throw FieldError("\"argument\": expected text, got " + std::string(json::kindName(value.kind())));
            // A null argument is accepted and reads the same as a missing one.
            if (value.isString()) b.argument = value.asString();
        } else {
            throw FieldError("unknown key \"" + key + "\" (expected target, operation, argument)");
        }
    }
    if (b.operation.empty()) throw FieldError("missing \"operation\"");
    // One component of the target offering the operation is enough, and it has to be attached
    // already at this point. Without a target the name is not checked.
    if (b.target) {
        bool found = false;
        for (const auto& c : b.target->components())
            if (c->type().operation(b.operation)) found = true;
        if (!found) throw FieldError("object \"" + b.target->name() + "\" has no operation \"" + b.operation + "\"");
    }
    out = std::move(b);
}

const FieldInfo* ComponentType::field(std::string_view fieldName) const {
    // The result points into the vector, so adding another field to the type may invalidate it.
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* ComponentType::operation(std::string_view operationName) const {
    for (const auto& o : operations)
        if (o.name == operationName) return &o;
    return nullptr;
}

// Returns the entry for a C++ type, making it on first use. `fallbackName` counts only for a new
// entry; an existing one keeps its name. The raw pointers in byType_ stay valid as types_ grows,
// since each entry has its own allocation.
ComponentType& Registry::entry(std::type_index type, const std::string& fallbackName) {
    auto it = byType_.find(type);
    if (it != byType_.end()) return *it->second;
    auto t = std::make_unique<ComponentType>();
    t->name = fallbackName;
    t->type = type;
    ComponentType* raw = t.get();
    types_.push_back(std::move(t));
    byType_.emplace(type, raw);
    return *raw;
}

const ComponentType* Registry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    return out;
}

Registry& registry() {
    // Built on the first call, so code that registers types during static initialization can
    // already use it.
    static Registry r;
    return r;
}

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    char* out = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails. The demangled buffer comes from
    // malloc, hence the free below, which accepts null as well.
    std::string name = status == 0 && out ? out : type.name();
    std::free(out);
    return name;
}

}  // namespace engine
