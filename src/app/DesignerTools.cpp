#include "app/DesignerTools.h"

#include "menus/NMenu.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/log/Log.h"

#include <memory>
#include <ostream>

namespace game {

namespace {

using engine::json::Value;

std::string defaultOf(const engine::FieldInfo& f, const engine::Component* instance) {
    if (!instance || !f.write) return "";
    return engine::json::write(f.write(*instance));
}

Value numberArray(int n) {
    Value v = Value::object();
    v.set("type", "array");
    Value items = Value::object();
    items.set("type", "number");
    v.set("items", items);
    v.set("minItems", n);
    v.set("maxItems", n);
    return v;
}

Value typeOnly(const char* t) {
    Value v = Value::object();
    v.set("type", t);
    return v;
}

Value anyOf(std::initializer_list<Value> options) {
    Value v = Value::object();
    Value list = Value::array();
    for (const Value& o : options) list.push(o);
    v.set("anyOf", list);
    return v;
}

Value reference() {
    Value templ = Value::object();
    templ.set("type", "object");
    Value props = Value::object();
    props.set("template", typeOnly("string"));
    templ.set("properties", props);
    Value required = Value::array();
    required.push("template");
    templ.set("required", required);
    templ.set("additionalProperties", false);
    return anyOf({typeOnly("string"), templ, typeOnly("null")});
}

Value binding() {
    Value b = Value::object();
    b.set("type", "object");
    Value props = Value::object();
    props.set("target", reference());
    props.set("operation", typeOnly("string"));
    props.set("argument", anyOf({typeOnly("string"), typeOnly("null")}));
    b.set("properties", props);
    b.set("additionalProperties", false);
    return b;
}

// What a field's kind (FieldTraits::kind) accepts.
Value schemaOfKind(const std::string& kind) {
    if (kind == "bool") return typeOnly("boolean");
    if (kind == "integer") return typeOnly("integer");
    if (kind == "number") return typeOnly("number");
    if (kind == "text" || kind == "animator controller path") return typeOnly("string");
    if (kind == "text or null") return anyOf({typeOnly("string"), typeOnly("null")});
    if (kind == "[x, y]") return numberArray(2);
    if (kind == "[x, y, z]" || kind == "[x, y, z] degrees") return numberArray(3);
    if (kind == "[r, g, b] or [r, g, b, a]") {
        Value v = numberArray(3);
        v.set("maxItems", 4);
        return v;
    }
    if (kind == "name or number") return anyOf({typeOnly("string"), typeOnly("integer")});
    if (kind == "object reference" || kind == "component reference") return reference();
    if (kind.rfind("{\"target\"", 0) == 0) return binding();
    if (kind == "list") return typeOnly("array");
    return Value::object();  // anything
}

}  // namespace

void listComponents(std::ostream& out) {
    engine::Registry& r = engine::registry();
    for (const std::string& name : r.names()) {
        const engine::ComponentType* t = r.find(name);
        if (!t) continue;
        const std::unique_ptr<engine::Component> instance = t->create ? t->create() : nullptr;
        out << name << "\n";
        for (const engine::FieldInfo& f : t->fields) {
            out << "  " << f.name << ": " << f.kind;
            const std::string d = defaultOf(f, instance.get());
            if (!d.empty()) out << " = " << d;
            out << "\n";
        }
        if (!t->operations.empty()) {
            out << "  operations:";
            for (const engine::OperationInfo& op : t->operations) out << " " << op.name << (op.takesText ? "(text)" : "()");
            out << "\n";
        }
    }
}

Value sceneSchema() {
    engine::Registry& r = engine::registry();
    Value components = Value::array();
    for (const std::string& name : r.names()) {
        const engine::ComponentType* t = r.find(name);
        if (!t || !t->create) continue;
        const std::unique_ptr<engine::Component> instance = t->create();
        Value fieldProps = Value::object();
        for (const engine::FieldInfo& f : t->fields) {
            Value fs = schemaOfKind(f.kind);
            fs.set("description", f.kind);
            if (f.write) fs.set("default", f.write(*instance));
            fieldProps.set(f.name, fs);
        }
        Value fields = Value::object();
        fields.set("type", "object");
        fields.set("properties", fieldProps);
        fields.set("additionalProperties", false);

        Value typeConst = Value::object();
        typeConst.set("const", name);
        Value props = Value::object();
        props.set("type", typeConst);
        props.set("enabled", typeOnly("boolean"));
        props.set("fields", fields);
        Value c = Value::object();
        c.set("type", "object");
        c.set("properties", props);
        Value required = Value::array();
        required.push("type");
        c.set("required", required);
        c.set("additionalProperties", false);
        components.push(c);
    }

    Value componentDef = Value::object();
    componentDef.set("oneOf", components);

    Value objectProps = Value::object();
    objectProps.set("name", typeOnly("string"));
    objectProps.set("id", typeOnly("string"));
    objectProps.set("tag", typeOnly("string"));
    objectProps.set("active", typeOnly("boolean"));
    objectProps.set("position", numberArray(3));
    objectProps.set("rotation", numberArray(3));
    objectProps.set("scale", numberArray(3));
    // A placed template: {"template": "Soldier", "name": ..., "fields": {"Prot": {...}}}.
    objectProps.set("template", typeOnly("string"));
    Value placedFields = Value::object();
    placedFields.set("type", "object");
    placedFields.set("description", "fields of the placed template's root components, by component type");
    objectProps.set("fields", placedFields);
    Value compList = Value::object();
    compList.set("type", "array");
    Value compRef = Value::object();
    compRef.set("$ref", "#/$defs/component");
    compList.set("items", compRef);
    objectProps.set("components", compList);
    Value childList = Value::object();
    childList.set("type", "array");
    Value objRef = Value::object();
    objRef.set("$ref", "#/$defs/object");
    childList.set("items", objRef);
    objectProps.set("children", childList);
    Value objectDef = Value::object();
    objectDef.set("type", "object");
    objectDef.set("properties", objectProps);
    Value objRequired = Value::array();
    objRequired.push("name");
    objectDef.set("required", objRequired);
    objectDef.set("additionalProperties", false);

    Value defs = Value::object();
    defs.set("object", objectDef);
    defs.set("component", componentDef);

    Value rootProps = Value::object();
    rootProps.set("objects", childList);
    Value root = Value::object();
    root.set("$schema", "https://json-schema.org/draft/2020-12/schema");
    root.set("title", "Scene file");
    root.set("description", "A scene or a template: objects with their components and fields");
    root.set("type", "object");
    root.set("properties", rootProps);
    root.set("additionalProperties", false);
    root.set("$defs", defs);
    return root;
}

void startAfterBoot(engine::Engine& engine, const std::string& scene) {
    // The menu the boot hands over to is only passed through, so its update notice and start-up
    // advert sequence stay off (a full-screen advert would pause the scene some seconds in).
    const auto& scenes = engine.buildList();
    if (scenes.size() < 2 || scenes[1].name != scene) NMenu::SkipFakeUpdate = true;
    auto pending = std::make_shared<bool>(true);
    engine.addFrameHook(engine::FramePhase::Notices, [&engine, scene, pending] {
        if (!*pending || engine.activeSceneIndex() <= 0) return;
        *pending = false;
        if (engine.activeSceneName() == scene) return;
        engine::log::info("game: the boot is done, starting at " + scene);
        engine.loadScene(scene);
    });
}

}  // namespace game
