/*
 * Turns JSON files into live objects and reads the build list that names the scenes and levels.
 * Loading runs in passes over shared lists: createObjects builds the whole object tree and records
 * each definition, then components are attached, then fields are read, then the component types'
 * checks run, and last the placements are searched for cycles. Fields come after all objects and
 * components because a field may refer to an object defined later in the file. The recorded
 * definitions point into the parsed JSON, so that JSON has to stay in place until the last pass
 * ends. Bad input ends in a SceneError that names the file and, where known, the line.
 */
#include "platform/core/SceneFile.h"

#include "platform/core/Engine.h"
#include "platform/core/Spelling.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Scene files, templates and the build list are small; a bigger file is damaged or runaway.
constexpr std::uintmax_t kMaxSceneFileBytes = 16u * 1024 * 1024;
// The shipped levels hold about 200 objects each.
constexpr std::size_t kMaxObjectsPerFile = 50000;

// Returns the whole file as raw bytes. A folder, an oversized file and a file that won't open each
// throw a SceneError; an empty file gives an empty string.
std::string readFile(const std::string& path) {
    std::error_code ec;
    // Some platforms let a folder be opened as a stream and then read nothing from it, which would
    // later show up as a puzzling JSON error.
    if (std::filesystem::is_directory(path, ec)) throw SceneError(path + ": cannot read the file: it is a folder");
    // On failure file_size returns the largest possible value, so without the test of ec a missing
    // file would be reported as too large. With it, the open below reports the problem.
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxSceneFileBytes)
        throw SceneError(path + ": too large to read (" + std::to_string(size) + " bytes; at most " +
                         std::to_string(kMaxSceneFileBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(path + ": cannot read the file");
    std::ostringstream s;
    // For an empty file this insertion sets the fail bit on s, which does no harm: str() still
    // returns the empty text.
    s << in.rdbuf();
    return s.str();
}

json::Value parseFile(const std::string& path) {
    std::string text = readFile(path);
    try {
        return json::parse(text);
    } catch (const json::ParseError& e) {
        throw SceneError(path + ": line " + std::to_string(e.line) + ", column " + std::to_string(e.column) +
                         ": not valid JSON: " + e.what());
    }
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The key an editor reads to find the scene schema; the loader passes over it.
constexpr std::string_view kSchemaKey = "$schema";

// "line 12: " for a value read from a file, nothing for one made by code.
std::string lineOf(const json::Value* v) { return v && v->line() ? "line " + std::to_string(v->line()) + ": " : ""; }

// For the object's own keys, which hold plain values and no references.
class NullResolver : public ReferenceResolver {
public:
    // Throwing FieldError rather than SceneError lets the caller that reads the key add the file,
    // line and field name to the message.
    Object& object(std::string_view) override { throw FieldError("references are not allowed here"); }
    Object& templateObject(std::string_view) override { throw FieldError("references are not allowed here"); }
};

}  // namespace

// Reads and checks scenes.json in a fixed order: first the scenes, then the two flags, then the
// optional levels, which may name only scenes already read. The first problem throws, so a
// returned list has unique names, and each scene's file existed when it was checked.
BuildList readBuildList(const std::string& contentDir) {
    std::filesystem::path file = std::filesystem::path(contentDir) / "scenes.json";
    if (!std::filesystem::exists(file)) throw SceneError(file.string() + ": the build list is missing");
    json::Value root = parseFile(file.string());
    const json::Value* scenes = root.find("scenes");
    if (!scenes || !scenes->isArray()) throw SceneError(file.string() + ": " + lineOf(scenes) + "expected {\"scenes\": [names]}");
    BuildList list;
    std::vector<SceneInfo>& out = list.scenes;
    // The position in the list becomes the scene's index, so reordering the file renumbers the
    // scenes. Index 0 is the boot scene, which the level checks below rely on.
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const json::Value& item = scenes->items()[i];
        const std::string where = file.string() + ": " + lineOf(&item) + "scene " + std::to_string(i) + ": ";
        if (!item.isString() || item.asString().empty()) throw SceneError(where + "expected a scene name");
        std::string name = item.asString();
        for (const auto& s : out)
            if (s.name == name) throw SceneError(where + inQuotes(name) + " is listed twice");
        std::filesystem::path sceneFile = std::filesystem::path(contentDir) / "scenes" / (name + ".json");
        // Checking here reports a mistyped scene name when the list is read, at its line, and not
        // when that scene is first loaded.
        if (!std::filesystem::exists(sceneFile))
            throw SceneError(where + sceneFile.string() + " does not exist");
        out.push_back({static_cast<int>(i), name, sceneFile.string()});
    }

    // Returns a pointer into out, or null for an unknown name. The pointer stays good because
    // nothing is added to out from here on.
    auto listed = [&](const std::string& name) -> const SceneInfo* {
        for (const auto& s : out)
            if (s.name == name) return &s;
        return nullptr;
    };
    // Both flags are read before the early return for a missing "levels", so they also count in a
    // file that lists no levels. An absent flag keeps the default in list.rules.
    for (const char* key : {"lockedLevels", "autoUnlock"}) {
        const json::Value* flag = root.find(key);
        if (!flag) continue;
        if (!flag->isBool())
            throw SceneError(file.string() + ": " + lineOf(flag) + "field " + inQuotes(key) + ": expected true or false");
        (std::string_view(key) == "lockedLevels" ? list.rules.lockedLevels : list.rules.autoUnlock) = flag->asBool();
    }
    const json::Value* levels = root.find("levels");
    if (!levels) return list;  // the plain order (Engine::setBuildList)
    if (!levels->isArray() || levels->size() == 0)
        throw SceneError(file.string() + ": " + lineOf(levels) + "field \"levels\": expected a list of scene names");
    // Each level: "name", or {"scene": "name", "next": "name"} where next is any scene of the list.
    std::vector<bool> nextGiven;
    // Messages count levels from 1, while the scenes above are counted from 0.
    for (std::size_t i = 0; i < levels->size(); ++i) {
        const json::Value& item = levels->items()[i];
        const std::string where = file.string() + ": " + lineOf(&item) + "level " + std::to_string(i + 1) + ": ";
        const json::Value* sceneName = &item;
        const json::Value* next = nullptr;
        if (item.isObject()) {
            for (const auto& [key, value] : item.members())
                if (key != "scene" && key != "next") throw SceneError(where + "unknown field " + inQuotes(key) + " (scene, next)");
            sceneName = item.find("scene");
            next = item.find("next");
        }
        if (!sceneName || !sceneName->isString() || sceneName->asString().empty())
            throw SceneError(where + "expected a scene name, or {\"scene\": name, \"next\": name}");
        const SceneInfo* scene = listed(sceneName->asString());
        if (!scene) throw SceneError(where + inQuotes(sceneName->asString()) + " is not in \"scenes\"");
        if (scene->index == 0) throw SceneError(where + inQuotes(scene->name) + " is the boot scene, not a level");
        for (const LevelInfo& l : list.levels)
            if (l.scene == scene->name) throw SceneError(where + inQuotes(scene->name) + " is listed twice");
        // "next" may name a scene that is not itself a level, such as an ending scene, but not the
        // boot scene. The null test has to come first, since listed() gives null for an unknown
        // name.
        if (next && (!next->isString() || !listed(next->asString()) || listed(next->asString())->index == 0))
            throw SceneError(where + "field \"next\": expected the name of a scene in \"scenes\" after the boot scene");
        list.levels.push_back({scene->name, next ? next->asString() : std::string()});
        // Grows in step with list.levels, so that nextGiven[i] tells whether level i set its own
        // "next".
        nextGiven.push_back(next != nullptr);
    }
    // Levels without a "next" lead to the one after them. For A, B with next "Credits", and C,
    // this gives A to B, B to Credits, and leaves C's next empty as the last level. Writing i + 1
    // < size() also avoids wrapping below zero for an empty list.
    for (std::size_t i = 0; i + 1 < list.levels.size(); ++i)
        if (!nextGiven[i]) list.levels[i].next = list.levels[i + 1].scene;
    return list;
}

SceneFileLoader::SceneFileLoader(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

// Always throws. The place may be empty, in which case its colon is left out too; a null value, or
// one without a line, drops the "line N" part.
void SceneFileLoader::fail(const std::string& where, const std::string& what, const json::Value* at) const {
    throw SceneError(file_ + ": " + lineOf(at) + where + (where.empty() ? "" : ": ") + what);
}

void SceneFileLoader::failIn(const std::string& file, const std::string& where, const std::string& what, const json::Value* at) const {
    if (file == file_) fail(where, what, at);
    throw SceneError(file_ + ": " + where + (where.empty() ? "" : ": ") + "in " + file + ": " + lineOf(at) + what);
}

json::Value SceneFileLoader::read() { return parseFile(file_); }

// The passes must keep this order: fields need all objects and components, checks need the final
// field values, and the cycle search asks components what they place, which their fields may
// decide.
void SceneFileLoader::loadScene() {
    root_ = read();
    if (!root_.isObject()) fail("", "expected an object with \"objects\"", &root_);
    for (const auto& [key, value] : root_.members())
        if (key != "objects" && key != kSchemaKey) fail("", "unknown key " + inQuotes(key) + " (expected \"objects\")", &value);
    const json::Value* objects = root_.find("objects");
    if (!objects) return;  // an empty scene
    if (!objects->isArray()) fail("", "\"objects\" must be a list", objects);
    // The last argument is the object's path within its file, extended on the way down: the first
    // child of the third object gets "/objects/2/children/0". Objects of a template start from an
    // empty path instead.
    for (std::size_t i = 0; i < objects->size(); ++i)
        createObjects(objects->items()[i], nullptr, "", "", nullptr, &file_, 0, "/objects/" + std::to_string(i));
    addComponents();
    setFields();
    runChecks();
    checkPlacements();
}

// Same passes as a scene, but the file's root is itself the one object definition. It expects a
// loader that has not loaded anything yet, because defs_.front() is taken to be the template's
// root.
Object& SceneFileLoader::loadTemplate(const std::string& name, std::map<std::string, Object*, std::less<>>& registry) {
    readingTemplate_ = true;
    root_ = read();
    createObjects(root_, nullptr, "", "", nullptr, &file_, 0, "");
    // Registered before fields are read, so a template may refer to itself.
    registry[name] = defs_.front().object;
    addComponents();
    setFields();
    runChecks();
    checkPlacements();
    return *defs_.front().object;
}

// Reads each template file once and hands out the cached JSON after that. The definitions recorded
// in defs_ point into these entries, so an entry must not be moved or replaced while the loader is
// working.
const json::Value& SceneFileLoader::templateJson(const std::string& name, const json::Value* at, const std::string& where) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.second;
    // The name becomes part of a path, so separators and a leading dot are refused; a name like
    // "../x" can't lead out of the templates folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.front() == '.')
        fail(where + ": field \"template\"", "not a template name: " + inQuotes(name), at);
    std::filesystem::path file = std::filesystem::path(engine_.options().contentDir) / "templates" / (name + ".json");
    if (!std::filesystem::exists(file)) fail(where + ": field \"template\"", "template " + inQuotes(name) + " not found (" + file.string() + ")", at);
    auto& slot = templates_[name];
    slot.first = file.string();
    slot.second = parseFile(slot.first);
    return slot.second;
}

// Creates one object and, by recursion, its children, parents before children. A definition with
// "template" creates nothing itself: it calls this method again with the template's tree and
// passes itself as the placement, whose keys then win over the tree root's. The scope keeps ids of
// separate copies apart, and file tells where def was written.
void SceneFileLoader::createObjects(const json::Value& def, Object* parent, const std::string& parentLabel, const std::string& scope,
                                    const json::Value* placement, const std::string* file, int depth, const std::string& pointer) {
    // The number counts all objects created so far, not the position in the list: if the first
    // object has one child, the second top-level object is called "object 2". It serves until the
    // name is known.
    std::string where = parentLabel.empty() ? "object " + std::to_string(defs_.size()) : "a child of " + inQuotes(parentLabel);
    if (!def.isObject()) failIn(*file, where, "expected an object definition, got " + std::string(json::kindName(def.kind())), &def);
    if (defs_.size() >= kMaxObjectsPerFile)
        failIn(*file, where, "more objects than the limit of " + std::to_string(kMaxObjectsPerFile) + " in one file", &def);

    if (const json::Value* t = def.find("template")) {
        // A placed template: its own tree, built in a scope of its own, with these keys over its root's.
        static const std::vector<std::string> placedKeys = {"template", "name",     "id",    "tag",   "active",
                                                            "position", "rotation", "scale", "fields"};
        if (const json::Value* n = def.find("name"); n && n->isString()) where = "object " + inQuotes(parentLabel.empty() ? n->asString() : parentLabel + "/" + n->asString());
        for (const auto& [key, value] : def.members())
            if (std::find(placedKeys.begin(), placedKeys.end(), key) == placedKeys.end())
                failIn(*file, where, "unknown key " + inQuotes(key) + " for a placed template" + didYouMean(key, placedKeys), &value);
        if (!t->isString()) failIn(*file, where + ": field \"template\"", "expected a template name", t);
        // Only template placements raise the depth, not ordinary children. Depths 0 to 7 may place
        // a template, so eight can nest, and a template that places itself through this key stops
        // here instead of recursing forever.
        if (depth >= 8) failIn(*file, where + ": field \"template\"", "templates placed inside each other more than 8 deep", t);
        if (const json::Value* f = def.find("fields"); f && !f->isObject())
            failIn(*file, where + ": field \"fields\"", "expected {\"ComponentType\": {fields}}", f);
        const json::Value& tree = templateJson(t->asString(), t, where);
        const std::string& templateFile = templates_.find(t->asString())->second.first;
        // An object records a single placement. If the root were a placement too, the keys of the
        // outer one would be dropped, since the branch above does not pass the placement it
        // received any further.
        if (tree.find("template")) failIn(templateFile, where, "a template's root cannot itself be a placed template", &tree);
        // The copy's objects are seen as defined in the template's file, where their components are.
        createObjects(tree, parent, parentLabel, scope + "/" + std::to_string(placements_++), &def, &templateFile, depth + 1, "");
        return;
    }

    // The name and the object's own keys: the placement's where it gives them, else the definition's.
    auto key = [&](const char* k) -> const json::Value* {
        if (placement)
            if (const json::Value* v = placement->find(k)) return v;
        return def.find(k);
    };
    // Gives the file to blame for a key, following the same choice as key(): the placement's value
    // if it has one, else the definition's.
    auto fileOf = [&](const char* k) -> const std::string& { return placement && placement->find(k) ? file_ : *file; };
    const json::Value* name = key("name");
    if (!name || !name->isString() || name->asString().empty()) failIn(fileOf("name"), where, "missing \"name\"", name ? name : &def);
    std::string label = parentLabel.empty() ? name->asString() : parentLabel + "/" + name->asString();
    where = "object " + inQuotes(label);

    static const std::vector<std::string> known = {"name", "id",    "tag",        "active",  "position",
                                                   "rotation", "scale", "components", "children"};
    for (const auto& [k, value] : def.members()) {
        if (std::find(known.begin(), known.end(), k) != known.end()) continue;
        // An empty path marks the root of a template file. In a scene the schema key belongs at
        // the top of the file, where loadScene passes over it, so on a scene's object it is an
        // unknown key.
        if (pointer.empty() && k == kSchemaKey) continue;  // a template's editor setting
        failIn(*file, where, "unknown key " + inQuotes(k) + didYouMean(k, known), &value);
    }

    Object& o = engine_.createObject(name->asString());
    if (parent) o.setParent(parent, false);
    o.source_ = std::make_shared<const ObjectSource>(ObjectSource{*file, pointer, def.line()});
    // Recorded before the children are visited, so a parent precedes its children and a template's
    // root comes first. The later passes go through defs_ by index, and components_ follows the
    // same order.
    defs_.push_back({&def, &o, label, scope, placement, file});
    const std::size_t index = defs_.size() - 1;

    auto idOf = [&](const json::Value* v, const std::string& fallback, const std::string& f) {
        if (!v) return fallback;
        if (!v->isString() || v->asString().empty()) failIn(f, where, "field \"id\": expected text", v);
        return v->asString();
    };
    // An id given by hand is meant to be one object's within its scope; names may repeat.
    auto addId = [&](const std::string& inScope, const json::Value* given, const std::string& fallback, const std::string& f) {
        const std::string id = idOf(given, fallback, f);
        const std::string key = inScope + "|" + id;
        if (given) {
            if (auto it = explicitIds_.find(key); it != explicitIds_.end())
                failIn(f, where, "the id " + inQuotes(id) + " is given twice: to " + describe(it->second) + " and to " + describe(index),
                       given);
            explicitIds_[key] = index;
        }
        ids_[key].push_back(index);
    };
    if (placement) {
        // Inside its copy the root answers to the template's own id; outside, to the placement's.
        const std::string outer = scope.substr(0, scope.rfind('/'));
        const json::Value* ownName = def.find("name");
        addId(scope, def.find("id"), ownName && ownName->isString() ? ownName->asString() : name->asString(), *file);
        addId(outer, placement->find("id"), name->asString(), file_);
    } else {
        addId(scope, def.find("id"), name->asString(), *file);
    }

    NullResolver none;
    try {
        if (const json::Value* v = key("tag")) {
            if (!v->isString()) throw FieldError("expected text");
            o.setTag(v->asString());
        }
    } catch (const FieldError& e) {
        failIn(fileOf("tag"), where + ": field \"tag\"", e.what(), key("tag"));
    }
    // Reads one key straight into target, which keeps its present value if neither the placement
    // nor the definition has the key. Reading uses the resolver that refuses references, because
    // at this point not all objects exist yet.
    auto readField = [&](const char* k, auto& target) {
        if (const json::Value* v = key(k)) {
            try {
                FieldTraits<std::decay_t<decltype(target)>>::read(*v, target, none);
            } catch (const FieldError& e) {
                failIn(fileOf(k), where + ": field " + inQuotes(k), e.what(), v);
            }
        }
    };
    bool active = true;
    readField("active", active);
    o.setActive(active);
    readField("position", o.transform().localPosition);
    readField("rotation", o.transform().localRotation);
    readField("scale", o.transform().localScale);

    if (const json::Value* children = def.find("children")) {
        if (!children->isArray()) failIn(*file, where + ": field \"children\"", "expected a list", children);
        // Children share the scope and file of their parent but get no placement: a placement's
        // keys reach only the root of the copied tree.
        for (std::size_t i = 0; i < children->size(); ++i)
            createObjects(children->items()[i], &o, label, scope, nullptr, file, depth, pointer + "/children/" + std::to_string(i));
    }
}

// Attaches the components of all objects without reading their fields. Each list item adds exactly
// one component or throws, so components_[i][k] matches item k in the JSON of defs_[i]; the later
// passes depend on that.
void SceneFileLoader::addComponents() {
    // Gives objects without a "components" list an empty entry, so the index still matches defs_.
    components_.resize(defs_.size());
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        const Def& d = defs_[i];
        const std::string& file = *d.file;
        const json::Value* list = d.json->find("components");
        if (!list) continue;
        std::string where = "object " + inQuotes(d.label);
        if (!list->isArray()) failIn(file, where + ": field \"components\"", "expected a list", list);
        if (list->size() > kMaxListItems)
            failIn(file, where + ": field \"components\"", std::to_string(list->size()) + " items: more than the limit of " + std::to_string(kMaxListItems), list);
        for (std::size_t k = 0; k < list->size(); ++k) {
            const json::Value& c = list->items()[k];
            std::string cwhere = where + ": component " + std::to_string(k);
            if (!c.isObject()) failIn(file, cwhere, "expected {\"type\": name, \"fields\": {...}}", &c);
            const json::Value* type = c.find("type");
            if (!type || !type->isString()) failIn(file, cwhere, "missing \"type\"", type ? type : &c);
            cwhere = where + ": component " + inQuotes(type->asString());
            for (const auto& [key, value] : c.members())
                if (key != "type" && key != "fields" && key != "enabled") failIn(file, cwhere, "unknown key " + inQuotes(key), &value);
            const ComponentType* t = registry().find(type->asString());
            // A registered type that has no create function can't be built from a file and is
            // reported like an unknown one.
            if (!t || !t->create)
                failIn(file, where, "unknown component type " + inQuotes(type->asString()) + didYouMean(type->asString(), registry().names()),
                       type);
            Component* made = d.object->attach(t->create(), *t);
            if (const json::Value* en = c.find("enabled")) {
                if (!en->isBool())
                    failIn(file, cwhere + ": field \"enabled\"", "expected bool, got " + std::string(json::kindName(en->kind())), en);
                made->setEnabled(en->asBool());
            }
            components_[i].push_back(made);
        }
    }
}

// Reads the given fields into the component, in the order the JSON yields them. Fields that are
// not mentioned stay untouched, which lets this run twice on one component: once for the
// template's values and once for the placement's.
void SceneFileLoader::setFieldsOf(Component& c, const json::Value& fields, const std::string& where, const std::string& file) {
    if (!fields.isObject()) failIn(file, where + ": field \"fields\"", "expected an object", &fields);
    for (const auto& [key, value] : fields.members()) {
        const FieldInfo* f = c.type().field(key);
        if (!f) {
            std::string knownFields;
            std::vector<std::string> names;
            for (const auto& x : c.type().fields) {
                knownFields += (knownFields.empty() ? "" : ", ") + x.name;
                names.push_back(x.name);
            }
            failIn(file, where + ": field " + inQuotes(key),
                   "unknown field" + didYouMean(key, names) + (knownFields.empty() ? std::string(" (this type has none)") : " (known: " + knownFields + ")"), &value);
        }
        try {
            // The loader passes itself as the resolver, so a reference in the value ends up in
            // object(), which looks it up from scope_. The caller must have set scope_ first.
            f->read(c, value, *this);
        } catch (const FieldError& e) {
            failIn(file, where + ": field " + inQuotes(key), e.what(), &value);
        }
    }
}

// Reads each object's own fields and then, for the root of a placed template, the placement's
// "fields" on top, so the placement wins. If a template sets speed 2 and hp 10 and the placement
// sets speed 5, the result is speed 5 and hp 10.
void SceneFileLoader::setFields() {
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        const Def& d = defs_[i];
        const std::string where = "object " + inQuotes(d.label);
        scope_ = d.scope;
        if (const json::Value* list = d.json->find("components"))
            for (std::size_t k = 0; k < list->size(); ++k)
                if (const json::Value* fields = list->items()[k].find("fields"))
                    setFieldsOf(*components_[i][k], *fields, where + ": component " + inQuotes(components_[i][k]->type().name), *d.file);
        const json::Value* overrides = d.placement ? d.placement->find("fields") : nullptr;
        if (!overrides) continue;
        // What the placement sets is read where the placement is written.
        scope_ = d.scope.substr(0, d.scope.rfind('/'));
        for (const auto& [type, fields] : overrides->members()) {
            Component* target = nullptr;
            // If the root has several components of this type, the overrides go to the first one.
            for (Component* c : components_[i])
                if (!target && c->type().name == type) target = c;
            if (!target) {
                std::vector<std::string> names;
                for (Component* c : components_[i]) names.push_back(c->type().name);
                fail(where + ": field \"fields\"", "the template's root has no component " + inQuotes(type) + didYouMean(type, names), &fields);
            }
            setFieldsOf(*target, fields, where + ": component " + inQuotes(type), file_);
        }
    }
    scope_.clear();
}

// Runs two kinds of tests on the finished field values: advise collects notes that are logged
// while loading goes on, and check throws a CheckError that ends the load. Running it before
// setFields would test default values.
void SceneFileLoader::runChecks() {
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        if (i >= components_.size()) break;
        for (std::size_t k = 0; k < components_[i].size(); ++k) {
            Component* c = components_[i][k];
            // A scene only read (Engine::readScene) is warned about when it loads; a template is read once.
            if (c->type().advise && (readingTemplate_ || !engine_.readingOnly_)) {
                std::vector<CheckError> notes;
                c->type().advise(*c, notes);
                const json::Value& def = defs_[i].json->find("components")->items()[k];
                for (const CheckError& note : notes) {
                    const json::Value* fields = def.find("fields");
                    // Points at the field's own line when the file sets the field, and falls back
                    // to the component when the default value is what drew the note.
                    const json::Value* at = fields ? fields->find(note.field) : nullptr;
                    log::warning(file_ + ": " + lineOf(at ? at : &def) + "object " + inQuotes(defs_[i].label) + ": component " +
                                 inQuotes(c->type().name) + ": field " + inQuotes(note.field) + ": " + note.what());
                }
            }
            if (!c->type().check) continue;
            try {
                c->type().check(*c);
            } catch (const CheckError& e) {
                // At the field when the file sets it (the placement's value first), else at the component.
                const json::Value& def = defs_[i].json->find("components")->items()[k];
                const json::Value* at = nullptr;
                const std::string* file = defs_[i].file;
                if (const json::Value* placed = defs_[i].placement ? defs_[i].placement->find("fields") : nullptr)
                    if (const json::Value* mine = placed->find(c->type().name))
                        if ((at = mine->isObject() ? mine->find(e.field) : nullptr)) file = &file_;
                if (!at)
                    if (const json::Value* fields = def.find("fields")) at = fields->find(e.field);
                failIn(*file, "object " + inQuotes(defs_[i].label) + ": component " + inQuotes(c->type().name) + ": field " + inQuotes(e.field),
                       e.what(), at ? at : &def);
            }
        }
    }
}

std::string SceneFileLoader::describe(std::size_t def) const {
    const Def& d = defs_[def];
    return "object " + inQuotes(d.label) + (d.json->line() ? " (line " + std::to_string(d.json->line()) + ")" : "");
}

// Names an object by its path from the root. For one inside a template the template is added, as
// in "Door/Handle" of template "Gate"; a template's root is named by the template alone.
std::string SceneFileLoader::describe(const Object& o) const {
    std::string path = o.name();
    const Object* root = &o;
    while (root->parent()) {
        root = root->parent();
        path = root->name() + "/" + path;
    }
    if (!root->isTemplate()) return inQuotes(path);
    std::string name = root->name();
    // Prefers the name the template is registered under, which is what files refer to; the root
    // object's own name may differ and is the fallback.
    for (const auto& [templateName, prototype] : engine_.templateByName_)
        if (prototype == root) name = templateName;
    return root == &o ? "template " + inQuotes(name) : inQuotes(path) + " of template " + inQuotes(name);
}

void SceneFileLoader::checkPlacements() {
    // Placing X copies X's tree; each placer in that tree then places its own source (a placer's
    // source inside the copied tree is copied with it, so the copy has the original's shape). A
    // source met again while its own placement is still being followed never ends.
    struct Step {
        const Object* placer;
        const Object* source;
    };
    std::vector<Step> chain;
    std::vector<const Object*> following;  // the sources on the chain
    std::vector<const Object*> finished;   // sources whose placements all end
    auto contains = [](const std::vector<const Object*>& v, const Object* o) { return std::find(v.begin(), v.end(), o) != v.end(); };
    // Lists the placers in a tree with their sources, using a stack instead of recursion. Children
    // are pushed in reverse so that they come off in their own order, which makes the reported
    // cycle the first in tree order.
    auto placersIn = [](const Object& root) {
        std::vector<std::pair<const Object*, const Object*>> out;  // placer's object, its source
        std::vector<const Object*> stack{&root};
        while (!stack.empty()) {
            const Object* x = stack.back();
            stack.pop_back();
            for (const auto& c : x->components())
                if (c->type().places)
                    if (const Object* source = c->type().places(*c)) out.emplace_back(x, source);
            for (auto it = x->children().rbegin(); it != x->children().rend(); ++it) stack.push_back(*it);
        }
        return out;
    };
    // Returns true when the placement of `source` (the last step of the chain) never ends.
    auto endless = [&](auto& self, const Object* source) -> bool {
        if (contains(following, source)) return true;
        // Several placers may share a source; once its placements are known to end, it need not be
        // followed again. This list is kept across the loop below, while the chain and the sources
        // being followed start afresh for each component.
        if (contains(finished, source)) return false;
        following.push_back(source);
        for (const auto& [placer, next] : placersIn(*source)) {
            chain.push_back({placer, next});
            // Returns without removing the step, so that chain still holds the whole cycle for the
            // message.
            if (self(self, next)) return true;
            chain.pop_back();
        }
        following.pop_back();
        finished.push_back(source);
        return false;
    };
    for (std::size_t i = 0; i < defs_.size() && i < components_.size(); ++i) {
        for (std::size_t k = 0; k < components_[i].size(); ++k) {
            const Component* c = components_[i][k];
            const ComponentType& type = c->type();
            if (!type.places) continue;
            const Object* source = type.places(*c);
            if (!source) continue;
            chain = {{defs_[i].object, source}};
            following.clear();
            if (!endless(endless, source)) continue;
            std::string text;
            for (std::size_t s = 0; s < chain.size(); ++s)
                text += (s ? ", then " : "") + describe(*chain[s].placer) + " places " + describe(*chain[s].source);
            const json::Value& def = defs_[i].json->find("components")->items()[k];
            const json::Value* fields = def.find("fields");
            const json::Value* at = fields ? fields->find(type.placesField) : nullptr;
            fail("object " + inQuotes(defs_[i].label) + ": component " + inQuotes(type.name) + ": field " + inQuotes(type.placesField),
                 "placement cycle: " + text + " again, without end", at ? at : &def);
        }
    }
}

// Resolves an id from the scope of the field being read. From "/1/3" it tries "/1/3", then "/1",
// then the file's own empty scope, so a copy finds its own parts before objects of the same name
// outside it.
Object& SceneFileLoader::object(std::string_view id) {
    // The innermost placed template that has the id, then the ones around it, then the file.
    std::string scope = scope_;
    for (;;) {
        auto it = ids_.find(scope + "|" + std::string(id));
        if (it != ids_.end()) {
            // The nearest scope that knows the id decides. If the id is ambiguous there, it is an
            // error, even when a scope further out has just one such object.
            if (it->second.size() > 1) {
                std::string who;
                for (std::size_t i = 0; i < it->second.size(); ++i)
                    who += (i == 0 ? "" : i + 1 == it->second.size() ? " and " : ", ") + describe(it->second[i]);
                throw FieldError("several objects have the id " + inQuotes(id) + ": " + who + "; give them distinct \"id\"s");
            }
            return *defs_[it->second.front()].object;
        }
        if (scope.empty()) break;
        // Each scope part begins with a slash, so cutting at the last one steps out by one
        // placement and ends at the empty scope.
        scope.erase(scope.rfind('/'));
    }
    // Suggest among the ids this reference could reach.
    std::vector<std::string> known;
    for (const auto& [key, defs] : ids_) {
        const std::string keyScope = key.substr(0, key.find('|'));
        // Keeps ids whose scope is this one or encloses it. The slash test stops "/1" from passing
        // as an outer scope of "/12". Scopes hold only digits and slashes, so the first bar in a
        // key always ends the scope, even if the id contains one.
        if (scope_.compare(0, keyScope.size(), keyScope) == 0 &&
            (keyScope.size() == scope_.size() || scope_[keyScope.size()] == '/'))
            known.push_back(key.substr(key.find('|') + 1));
    }
    throw FieldError("no object with id " + inQuotes(id) + " in this file" + didYouMean(id, known));
}

// Template names do not depend on the scope: the engine resolves them the same way for each placed
// copy.
Object& SceneFileLoader::templateObject(std::string_view name) { return engine_.templateObject(name); }

}  // namespace engine
