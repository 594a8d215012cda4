/*
 * Describes the registered component types to level designers, as a text listing and as a JSON
 * Schema, and lets a run begin at a chosen scene. Both descriptions walk the same registry, so the
 * types must be registered before either is asked for; each type that can be created is
 * instantiated once, just to read its fields' defaults. For the schema, a field's kind text picks
 * a JSON shape, the shape is titled with component and field, and the results are collected as
 * named definitions that objects, scenes and templates refer to. The scene start is separate: it
 * hangs a hook on the engine's frame that acts once, after the boot scene has given way.
 */
#include "app/DesignerTools.h"

#include "menus/NMenu.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/json/JsonText.h"
#include "platform/log/Log.h"

#include <memory>
#include <ostream>

namespace game {

namespace {

using engine::json::Value;

// Gives an empty string when there is no instance or the field has no writer; listComponents then
// leaves out the " = " part.
std::string defaultOf(const engine::FieldInfo& f, const engine::Component* instance) {
    if (!instance || !f.write) return "";
    return engine::json::writeReadable(f.write(*instance));
}

// Equal lower and upper limits make the length exact: numberArray(3) takes [1, 2, 3] but neither
// two nor four numbers.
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

// The reference resolves only inside a document whose root holds `def` under "$defs", which
// sceneSchema sets up at its end. schemaRef("vec3") gives {"$ref": "#/$defs/vec3"}.
Value schemaRef(const std::string& def) {
    Value v = Value::object();
    v.set("$ref", "#/$defs/" + def);
    return v;
}

// Serves both "enum", as the list of allowed values, and "type", where a list such as ["string",
// "null"] means any one of them.
Value strings(const std::vector<std::string>& names) {
    Value list = Value::array();
    for (const std::string& n : names) list.push(n);
    return list;
}

// Keys not listed in `properties` are rejected, so a misspelled key shows up as an error. With an
// empty `required` list the keyword is left out and every key is optional.
Value closedObject(Value properties, std::initializer_list<const char*> required) {
    Value v = Value::object();
    v.set("type", "object");
    v.set("properties", std::move(properties));
    if (required.size()) {
        Value r = Value::array();
        for (const char* k : required) r.push(k);
        v.set("required", r);
    }
    v.set("additionalProperties", false);
    return v;
}

// Shapes shared by many fields, referred to from $defs.
Value sharedDefs() {
    // Used twice: shared() takes single shapes from it to write out in a field, and sceneSchema
    // puts the whole set in "$defs". A shape may therefore refer to another one by name, as
    // "binding" does to "reference".
    Value defs = Value::object();
    defs.set("vec2", numberArray(2));
    defs.set("vec3", numberArray(3));
    Value color = numberArray(3);
    // Only the upper limit is raised; the lower one stays 3, so [1, 0, 0] and [1, 0, 0, 0.5] both
    // pass.
    color.set("maxItems", 4);
    color.set("description", "[r, g, b] or [r, g, b, a], each 0..1");
    defs.set("color", color);

    Value templ = Value::object();
    templ.set("template", typeOnly("string"));
    Value reference = Value::object();
    reference.set("description", "the id of an object of this file, {\"template\": name}, or null");
    // Three forms share one schema. The keywords set below ("properties", "required",
    // "additionalProperties") apply to objects only, so a plain id or null passes them untouched,
    // while an object must hold "template" and nothing else.
    reference.set("type", strings({"string", "object", "null"}));
    Value refProps = Value::object();
    refProps.set("template", typeOnly("string"));
    reference.set("properties", refProps);
    Value refRequired = Value::array();
    refRequired.push("template");
    reference.set("required", refRequired);
    reference.set("additionalProperties", false);
    defs.set("reference", reference);

    Value bindingProps = Value::object();
    bindingProps.set("target", schemaRef("reference"));
    bindingProps.set("operation", typeOnly("string"));
    Value argument = Value::object();
    argument.set("type", strings({"string", "null"}));
    bindingProps.set("argument", argument);
    // Only the operation must be given; a binding without a target or an argument is still valid.
    Value binding = closedObject(bindingProps, {"operation"});
    binding.set("description", "calls an operation of the target object: {\"target\": id, \"operation\": name}");
    defs.set("binding", binding);

    Value messageProps = Value::object();
    messageProps.set("object", typeOnly("string"));
    messageProps.set("operation", typeOnly("string"));
    Value message = closedObject(messageProps, {"object", "operation"});
    message.set("description", "calls an operation of the object of that name when it fires");
    defs.set("message", message);

    // [relative 0..1 across the parent, absolute offset in the root's units]
    Value anchor = Value::object();
    anchor.set("type", "array");
    Value prefix = Value::array();
    Value relative = typeOnly("number");
    relative.set("description", "where across the parent the edge sits, 0..1");
    prefix.push(relative);
    Value absolute = typeOnly("integer");
    absolute.set("description", "an offset in the UI root's units");
    prefix.push(absolute);
    anchor.set("prefixItems", prefix);
    // "prefixItems" describes the first two entries, this forbids a third, and "minItems" asks for
    // both: [0.5, -20] passes, [0.5] and [0.5, -20, 1] do not.
    anchor.set("items", false);
    anchor.set("minItems", 2);
    anchor.set("description", "[relative 0..1, absolute units]");
    defs.set("anchor", anchor);
    return defs;
}

// A shared shape, written out in full where it is used so that every part of it can carry the
// field's title (a validator's message then names the component and the field).
Value shared(const char* name) {
    // Built at the first call and kept for the later ones. `name` must be a key that sharedDefs
    // sets, because the result of the lookup is used without a test.
    static const Value defs = sharedDefs();
    return *defs.find(name);
}

// What a field's kind (FieldTraits::kind) accepts; `names` are an enumeration's values.
Value schemaOfKind(const std::string& kind, const std::vector<std::string>& names) {
    // The kinds are compared as exact text. If the wording of a kind changes where fields are
    // declared, it no longer matches here and falls through to the last line, where the editor
    // accepts any value for it.
    if (kind == "bool") return typeOnly("boolean");
    if (kind == "integer") return typeOnly("integer");
    if (kind == "number") return typeOnly("number");
    if (kind == "text" || kind == "animator controller path") return typeOnly("string");
    if (kind == "text or null") {
        Value v = Value::object();
        v.set("type", strings({"string", "null"}));
        return v;
    }
    if (kind == "[x, y]") return shared("vec2");
    if (kind == "[x, y, z]" || kind == "[x, y, z] degrees") return shared("vec3");
    if (kind == "[r, g, b] or [r, g, b, a]") return shared("color");
    if (kind == "name or number") {
        // An enumeration with known names is limited to those names; without them the field takes
        // an integer.
        if (names.empty()) return typeOnly("integer");
        Value v = Value::object();
        v.set("enum", strings(names));
        return v;
    }
    if (kind == "object reference" || kind == "component reference") return shared("reference");
    // Only the start of the text is compared (rfind from position 0), so the rest of the kind's
    // wording may vary. The same goes for the message kind below.
    if (kind.rfind("{\"target\"", 0) == 0) return shared("binding");
    if (kind.rfind("{\"object\"", 0) == 0) return shared("message");
    if (kind == "[relative 0..1, absolute units]") return shared("anchor");
    return Value::object();  // a kind this schema does not know: anything
}

// Gives every part of a field's schema that has no title of its own the field's title.
void stampTitle(Value& schema, const std::string& title) {
    // A schema may also be a plain boolean, such as the "items": false of an anchor, and that
    // cannot carry a title.
    if (!schema.isObject()) return;
    if (!schema.find("title")) schema.set("title", title);
    if (Value* items = schema.find("items")) stampTitle(*items, title);
    if (Value* prefix = schema.find("prefixItems"); prefix && prefix->isArray())
        for (Value& p : prefix->items()) stampTitle(p, title);
    // Properties get their key added to the title: the target of a binding in field "onClick" of
    // "Button" becomes "Button.onClick.target".
    if (Value* props = schema.find("properties"); props && props->isObject())
        for (auto& [key, p] : props->members()) stampTitle(p, title + "." + key);
}

Value fieldSchema(const engine::ComponentType& t, const engine::FieldInfo& f, const engine::Component* instance) {
    const std::string title = t.name + "." + f.name;
    Value fs = Value::object();
    // Lists are handled here because schemaOfKind sees one kind only and has no case for "list";
    // the kind and names of the entries are in separate members.
    if (f.kind == "list") {
        fs.set("type", "array");
        Value items = schemaOfKind(f.itemKind, f.itemEnumNames);
        // Must come before the stamping of the whole field below. Existing titles are kept, so the
        // entries stay "Type.field item"; in the other order they would get the field's own title.
        stampTitle(items, title + " item");
        fs.set("items", items);
    } else {
        fs = schemaOfKind(f.kind, f.enumNames);
    }
    fs.set("title", title);
    // Replaces a description that came with the shape, such as that of a color; a field without a
    // description of its own keeps the shape's.
    if (!f.description.empty()) fs.set("description", f.description + " (" + f.kind + ")");
    stampTitle(fs, title);
    if (instance && f.write) fs.set("default", f.write(*instance));
    return fs;
}

}  // namespace

// Prints a block per type: name and description, then a line per field with kind, allowed names
// and default, then the operations on one line.
void listComponents(std::ostream& out) {
    engine::Registry& r = engine::registry();
    for (const std::string& name : r.names()) {
        const engine::ComponentType* t = r.find(name);
        if (!t) continue;
        // A type that cannot be created is still listed, only without defaults; sceneSchema leaves
        // such a type out.
        const std::unique_ptr<engine::Component> instance = t->create ? t->create() : nullptr;
        out << name;
        if (!t->description.empty()) out << ": " << t->description;
        out << "\n";
        for (const engine::FieldInfo& f : t->fields) {
            out << "  " << f.name << ": " << f.kind;
            if (!f.enumNames.empty() || !f.itemEnumNames.empty()) {
                out << " (";
                // A field's own names come first; the names of list entries are shown when it has
                // none.
                const auto& names = f.enumNames.empty() ? f.itemEnumNames : f.enumNames;
                for (std::size_t i = 0; i < names.size(); ++i) out << (i ? ", " : "") << names[i];
                out << ")";
            }
            const std::string d = defaultOf(f, instance.get());
            if (!d.empty()) out << " = " << d;
            out << "\n";
            if (!f.description.empty()) out << "      " << f.description << "\n";
        }
        if (!t->operations.empty()) {
            out << "  operations:";
            for (const engine::OperationInfo& op : t->operations) out << " " << op.name << (op.takesText ? "(text)" : "()");
            out << "\n";
        }
    }
}

// Builds the definitions from the inside out: the fields of each type, then the component, the
// object and the template root, and last the document that chooses between scene and template.
Value sceneSchema() {
    engine::Registry& r = engine::registry();
    Value defs = sharedDefs();
    Value typeNames = Value::array();
    Value branches = Value::array();
    for (const std::string& name : r.names()) {
        const engine::ComponentType* t = r.find(name);
        // A type left out here is also missing from the "enum" of type names, so a scene that uses
        // it is marked as wrong.
        if (!t || !t->create) continue;
        const std::unique_ptr<engine::Component> instance = t->create();
        Value fieldProps = Value::object();
        for (const engine::FieldInfo& f : t->fields) fieldProps.set(f.name, fieldSchema(*t, f, instance.get()));
        // No field is required, since one left out keeps its default, but a name the type does not
        // have is rejected.
        Value fields = closedObject(fieldProps, {});
        fields.set("title", name + " fields");
        if (!t->description.empty()) fields.set("description", t->description);
        // The "fields " prefix keeps type names apart from the shapes and from "component",
        // "object" and "template" in the same table.
        defs.set("fields " + name, fields);
        typeNames.push(name);

        // if {"type": name} then its fields: a validator reports a mistake against this one type.
        Value typeConst = Value::object();
        typeConst.set("const", name);
        Value ifProps = Value::object();
        ifProps.set("type", typeConst);
        Value ifType = Value::object();
        ifType.set("properties", ifProps);
        Value ifRequired = Value::array();
        ifRequired.push("type");
        // Without this, a component lacking "type" would satisfy the condition of every branch,
        // because "properties" says nothing about absent keys, and it would be checked against the
        // fields of all types at once.
        ifType.set("required", ifRequired);
        Value thenProps = Value::object();
        thenProps.set("fields", schemaRef("fields " + name));
        Value then = Value::object();
        then.set("properties", thenProps);
        Value branch = Value::object();
        branch.set("if", ifType);
        branch.set("then", then);
        branches.push(branch);
    }

    Value typeEnum = Value::object();
    typeEnum.set("title", "component type");
    typeEnum.set("enum", typeNames);
    typeEnum.set("description", "the component's type (game --list-components lists them)");
    Value enabled = typeOnly("boolean");
    enabled.set("description", "false: the component starts disabled");
    Value fieldsAny = typeOnly("object");
    fieldsAny.set("description", "field values by name; the rest keep their defaults");
    Value compProps = Value::object();
    compProps.set("type", typeEnum);
    compProps.set("enabled", enabled);
    // Has to be listed although the branches describe the fields in detail: "additionalProperties"
    // looks only at the properties beside it, so a key named just in a branch would be rejected.
    compProps.set("fields", fieldsAny);
    Value componentDef = closedObject(compProps, {"type"});
    componentDef.set("allOf", branches);
    defs.set("component", componentDef);

    auto described = [](Value v, const char* text) {
        v.set("description", text);
        return v;
    };
    Value objectProps = Value::object();
    objectProps.set("name", described(typeOnly("string"), "the object's name, found by scripts and Find"));
    objectProps.set("id", described(typeOnly("string"), "how references in this file name it (default: its name)"));
    objectProps.set("tag", described(typeOnly("string"), "a tag such as Player, Prot, Loca, Finish or Povorot"));
    objectProps.set("active", described(typeOnly("boolean"), "false: the object starts inactive"));
    objectProps.set("position", described(schemaRef("vec3"), "[x, y, z] relative to the parent"));
    objectProps.set("rotation", described(schemaRef("vec3"), "Euler angles in degrees, relative to the parent"));
    objectProps.set("scale", described(schemaRef("vec3"), "[x, y, z] scale"));
    // A placed template: {"template": "Guard", "name": ..., "fields": {"Patrol": {...}}}.
    objectProps.set("template", described(typeOnly("string"), "places this template here (content/templates/<name>.json), with the keys given over its root's"));
    Value placedFields = Value::object();
    placedFields.set("type", "object");
    objectProps.set("fields", described(placedFields, "fields of the placed template's root components, by component type"));
    Value compList = Value::object();
    compList.set("type", "array");
    compList.set("items", schemaRef("component"));
    objectProps.set("components", compList);
    Value childList = Value::object();
    childList.set("type", "array");
    // Refers back to the definition that contains it, which lets children nest to any depth.
    childList.set("items", schemaRef("object"));
    objectProps.set("children", childList);
    defs.set("object", closedObject(objectProps, {"name"}));

    Value editorKey = Value::object();
    editorKey.set("type", "string");
    editorKey.set("description", "where an editor finds this schema; the game ignores the key");

    // A scene is {"objects": [...]}; a template is one object.
    Value sceneProps = Value::object();
    sceneProps.set("$schema", editorKey);
    sceneProps.set("objects", childList);
    Value isScene = Value::object();
    Value sceneRequired = Value::array();
    sceneRequired.push("objects");
    // The presence of "objects" alone decides. {"objects": []} is checked as a scene; {"name":
    // "Guard"} as a template. A misspelled "objcts" also goes to the template side and is reported
    // there as an unknown key, along with the missing name.
    isScene.set("required", sceneRequired);
    Value templateProps = Value::object();
    templateProps.set("$schema", editorKey);

    Value root = Value::object();
    root.set("$schema", "https://json-schema.org/draft/2020-12/schema");
    root.set("title", "Scene file");
    root.set("description", "A scene ({\"objects\": [...]}) or a template (one object)");
    root.set("type", "object");
    root.set("if", isScene);
    root.set("then", closedObject(sceneProps, {}));
    Value templ = Value::object();
    Value templAll = Value::array();
    templAll.push(schemaRef("template"));
    templ.set("allOf", templAll);
    root.set("else", templ);
    // The template root: an object, whose "$schema" key is allowed too.
    Value templateRoot = defs.find("object") ? *defs.find("object") : Value::object();
    // The key must join the object's own properties: they are closed, and an "allOf" around them
    // could not admit another key.
    templateRoot.find("properties")->set("$schema", editorKey);
    defs.set("template", templateRoot);
    root.set("$defs", defs);
    return root;
}

// `scene` should be in the build list; runGame checks that, and reads the scene once, before
// calling this.
void startAfterBoot(engine::Engine& engine, const std::string& scene) {
    // The menu the boot hands over to is only passed through, so its update notice and start-up
    // advert sequence stay off (a full-screen advert would pause the scene some seconds in).
    const auto& scenes = engine.buildList();
    // When the asked scene is the second of the list, the player is meant to stay there and the
    // flag is left alone. The size test comes first so that a list of one scene is never indexed
    // at 1.
    if (scenes.size() < 2 || scenes[1].name != scene) NMenu::SkipFakeUpdate = true;
    // The hook stays installed for the run, so this flag makes it act once. It is shared because
    // it must outlive this function.
    auto pending = std::make_shared<bool>(true);
    engine.addFrameHook(engine::FramePhase::Notices, [&engine, scene, pending] {
        // Index 0 is the first scene of the list, the boot scene; nothing happens until another
        // one is active.
        if (!*pending || engine.activeSceneIndex() <= 0) return;
        *pending = false;
        // The flag is already cleared by now, so a scene reached directly is not loaded a second
        // time, and a later return to the menu is not redirected either.
        if (engine.activeSceneName() == scene) return;
        engine::log::info("game: the boot is done, starting at " + scene);
        engine.loadScene(scene);
    });
}

}  // namespace game
