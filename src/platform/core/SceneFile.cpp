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

std::string readFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw SceneError(path + ": cannot read the file: it is a folder");
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > kMaxSceneFileBytes)
        throw SceneError(path + ": too large to read (" + std::to_string(size) + " bytes; at most " +
                         std::to_string(kMaxSceneFileBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(path + ": cannot read the file");
    std::ostringstream s;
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
    Object& object(std::string_view) override { throw FieldError("references are not allowed here"); }
    Object& templateObject(std::string_view) override { throw FieldError("references are not allowed here"); }
};

}  // namespace

std::vector<SceneInfo> readBuildList(const std::string& contentDir) {
    std::filesystem::path file = std::filesystem::path(contentDir) / "scenes.json";
    if (!std::filesystem::exists(file)) throw SceneError(file.string() + ": the build list is missing");
    json::Value root = parseFile(file.string());
    const json::Value* scenes = root.find("scenes");
    if (!scenes || !scenes->isArray()) throw SceneError(file.string() + ": " + lineOf(scenes) + "expected {\"scenes\": [names]}");
    std::vector<SceneInfo> out;
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const json::Value& item = scenes->items()[i];
        const std::string where = file.string() + ": " + lineOf(&item) + "scene " + std::to_string(i) + ": ";
        if (!item.isString() || item.asString().empty()) throw SceneError(where + "expected a scene name");
        std::string name = item.asString();
        for (const auto& s : out)
            if (s.name == name) throw SceneError(where + inQuotes(name) + " is listed twice");
        std::filesystem::path sceneFile = std::filesystem::path(contentDir) / "scenes" / (name + ".json");
        if (!std::filesystem::exists(sceneFile))
            throw SceneError(where + sceneFile.string() + " does not exist");
        out.push_back({static_cast<int>(i), name, sceneFile.string()});
    }
    return out;
}

SceneFileLoader::SceneFileLoader(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

void SceneFileLoader::fail(const std::string& where, const std::string& what, const json::Value* at) const {
    throw SceneError(file_ + ": " + lineOf(at) + where + (where.empty() ? "" : ": ") + what);
}

json::Value SceneFileLoader::read() { return parseFile(file_); }

void SceneFileLoader::loadScene() {
    root_ = read();
    if (!root_.isObject()) fail("", "expected an object with \"objects\"", &root_);
    for (const auto& [key, value] : root_.members())
        if (key != "objects" && key != kSchemaKey) fail("", "unknown key " + inQuotes(key) + " (expected \"objects\")", &value);
    const json::Value* objects = root_.find("objects");
    if (!objects) return;  // an empty scene
    if (!objects->isArray()) fail("", "\"objects\" must be a list", objects);
    for (std::size_t i = 0; i < objects->size(); ++i)
        createObjects(objects->items()[i], nullptr, "", "/objects/" + std::to_string(i));
    addComponents();
    setFields();
    runChecks();
    checkPlacements();
}

Object& SceneFileLoader::loadTemplate(const std::string& name, std::map<std::string, Object*, std::less<>>& registry) {
    readingTemplate_ = true;
    root_ = read();
    createObjects(root_, nullptr, "", "");
    // Registered before fields are read, so a template may refer to itself.
    registry[name] = defs_.front().object;
    addComponents();
    setFields();
    runChecks();
    checkPlacements();
    return *defs_.front().object;
}

void SceneFileLoader::createObjects(const json::Value& def, Object* parent, const std::string& parentLabel,
                                    const std::string& pointer) {
    std::string where = parentLabel.empty() ? "object " + std::to_string(defs_.size()) : "a child of " + inQuotes(parentLabel);
    if (!def.isObject()) fail(where, "expected an object definition, got " + std::string(json::kindName(def.kind())), &def);
    if (defs_.size() >= kMaxObjectsPerFile)
        fail(where, "more objects than the limit of " + std::to_string(kMaxObjectsPerFile) + " in one file", &def);
    const json::Value* name = def.find("name");
    if (!name || !name->isString() || name->asString().empty()) fail(where, "missing \"name\"", name ? name : &def);
    std::string label = parentLabel.empty() ? name->asString() : parentLabel + "/" + name->asString();
    where = "object " + inQuotes(label);

    static const std::vector<std::string> known = {"name", "id",    "tag",        "active",  "position",
                                                   "rotation", "scale", "components", "children"};
    for (const auto& [key, value] : def.members()) {
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        if (pointer.empty() && key == kSchemaKey) continue;  // a template's editor setting
        fail(where, "unknown key " + inQuotes(key) + didYouMean(key, known), &value);
    }

    Object& o = engine_.createObject(name->asString());
    if (parent) o.setParent(parent, false);
    o.source_ = std::make_shared<const ObjectSource>(ObjectSource{file_, pointer, def.line()});
    defs_.push_back({&def, &o, label});

    std::string id = name->asString();
    if (const json::Value* v = def.find("id")) {
        if (!v->isString() || v->asString().empty()) fail(where, "field \"id\": expected text", v);
        id = v->asString();
        // An id given by hand is meant to be one object's; names may repeat.
        if (auto it = explicitIds_.find(id); it != explicitIds_.end())
            fail(where, "the id " + inQuotes(id) + " is given twice: to " + describe(it->second) + " and to " +
                            describe(defs_.size() - 1),
                 v);
        explicitIds_[id] = defs_.size() - 1;
    }
    ids_[id].push_back(defs_.size() - 1);

    NullResolver none;
    try {
        if (const json::Value* v = def.find("tag")) {
            if (!v->isString()) throw FieldError("expected text");
            o.setTag(v->asString());
        }
    } catch (const FieldError& e) {
        fail(where + ": field \"tag\"", e.what(), def.find("tag"));
    }
    auto readField = [&](const char* key, auto& target) {
        if (const json::Value* v = def.find(key)) {
            try {
                FieldTraits<std::decay_t<decltype(target)>>::read(*v, target, none);
            } catch (const FieldError& e) {
                fail(where + ": field " + inQuotes(key), e.what(), v);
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
        if (!children->isArray()) fail(where + ": field \"children\"", "expected a list", children);
        for (std::size_t i = 0; i < children->size(); ++i)
            createObjects(children->items()[i], &o, label, pointer + "/children/" + std::to_string(i));
    }
}

void SceneFileLoader::addComponents() {
    components_.resize(defs_.size());
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        const Def& d = defs_[i];
        const json::Value* list = d.json->find("components");
        if (!list) continue;
        std::string where = "object " + inQuotes(d.label);
        if (!list->isArray()) fail(where + ": field \"components\"", "expected a list", list);
        if (list->size() > kMaxListItems)
            fail(where + ": field \"components\"", std::to_string(list->size()) + " items: more than the limit of " + std::to_string(kMaxListItems), list);
        for (std::size_t k = 0; k < list->size(); ++k) {
            const json::Value& c = list->items()[k];
            std::string cwhere = where + ": component " + std::to_string(k);
            if (!c.isObject()) fail(cwhere, "expected {\"type\": name, \"fields\": {...}}", &c);
            const json::Value* type = c.find("type");
            if (!type || !type->isString()) fail(cwhere, "missing \"type\"", type ? type : &c);
            cwhere = where + ": component " + inQuotes(type->asString());
            for (const auto& [key, value] : c.members())
                if (key != "type" && key != "fields" && key != "enabled") fail(cwhere, "unknown key " + inQuotes(key), &value);
            const ComponentType* t = registry().find(type->asString());
            if (!t || !t->create)
                fail(where, "unknown component type " + inQuotes(type->asString()) + didYouMean(type->asString(), registry().names()),
                     type);
            Component* made = d.object->attach(t->create(), *t);
            if (const json::Value* en = c.find("enabled")) {
                if (!en->isBool())
                    fail(cwhere + ": field \"enabled\"", "expected bool, got " + std::string(json::kindName(en->kind())), en);
                made->setEnabled(en->asBool());
            }
            components_[i].push_back(made);
        }
    }
}

void SceneFileLoader::setFields() {
    for (std::size_t i = 0; i < defs_.size(); ++i) {
        const json::Value* list = defs_[i].json->find("components");
        if (!list) continue;
        for (std::size_t k = 0; k < list->size(); ++k) {
            const json::Value* fields = list->items()[k].find("fields");
            if (!fields) continue;
            Component* c = components_[i][k];
            std::string where = "object " + inQuotes(defs_[i].label) + ": component " + inQuotes(c->type().name);
            if (!fields->isObject()) fail(where + ": field \"fields\"", "expected an object", fields);
            for (const auto& [key, value] : fields->members()) {
                const FieldInfo* f = c->type().field(key);
                if (!f) {
                    std::string knownFields;
                    std::vector<std::string> names;
                    for (const auto& x : c->type().fields) {
                        knownFields += (knownFields.empty() ? "" : ", ") + x.name;
                        names.push_back(x.name);
                    }
                    fail(where + ": field " + inQuotes(key),
                         "unknown field" + didYouMean(key, names) +
                             (knownFields.empty() ? std::string(" (this type has none)") : " (known: " + knownFields + ")"),
                         &value);
                }
                try {
                    f->read(*c, value, *this);
                } catch (const FieldError& e) {
                    fail(where + ": field " + inQuotes(key), e.what(), &value);
                }
            }
        }
    }
}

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
                    const json::Value* at = fields ? fields->find(note.field) : nullptr;
                    log::warning(file_ + ": " + lineOf(at ? at : &def) + "object " + inQuotes(defs_[i].label) + ": component " +
                                 inQuotes(c->type().name) + ": field " + inQuotes(note.field) + ": " + note.what());
                }
            }
            if (!c->type().check) continue;
            try {
                c->type().check(*c);
            } catch (const CheckError& e) {
                // At the field when the file sets it, else at the component.
                const json::Value& def = defs_[i].json->find("components")->items()[k];
                const json::Value* fields = def.find("fields");
                const json::Value* at = fields ? fields->find(e.field) : nullptr;
                fail("object " + inQuotes(defs_[i].label) + ": component " + inQuotes(c->type().name) + ": field " + inQuotes(e.field),
                     e.what(), at ? at : &def);
            }
        }
    }
}

std::string SceneFileLoader::describe(std::size_t def) const {
    const Def& d = defs_[def];
    return "object " + inQuotes(d.label) + (d.json->line() ? " (line " + std::to_string(d.json->line()) + ")" : "");
}

std::string SceneFileLoader::describe(const Object& o) const {
    std::string path = o.name();
    const Object* root = &o;
    while (root->parent()) {
        root = root->parent();
        path = root->name() + "/" + path;
    }
    if (!root->isTemplate()) return inQuotes(path);
    std::string name = root->name();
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
        if (contains(finished, source)) return false;
        following.push_back(source);
        for (const auto& [placer, next] : placersIn(*source)) {
            chain.push_back({placer, next});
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

Object& SceneFileLoader::object(std::string_view id) {
    auto it = ids_.find(id);
    if (it == ids_.end()) {
        std::vector<std::string> known;
        for (const auto& [k, v] : ids_) known.push_back(k);
        throw FieldError("no object with id " + inQuotes(id) + " in this file" + didYouMean(id, known));
    }
    if (it->second.size() > 1) {
        std::string who;
        for (std::size_t i = 0; i < it->second.size(); ++i)
            who += (i == 0 ? "" : i + 1 == it->second.size() ? " and " : ", ") + describe(it->second[i]);
        throw FieldError("several objects have the id " + inQuotes(id) + ": " + who + "; give them distinct \"id\"s");
    }
    return *defs_[it->second.front()].object;
}

Object& SceneFileLoader::templateObject(std::string_view name) { return engine_.templateObject(name); }

}  // namespace engine
