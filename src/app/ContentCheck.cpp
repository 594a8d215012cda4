/*
 * Checks a content folder by loading it, and stops at the first fault. runContentCheck has the
 * engine read the scenes of the build list and the template files, then parses the same files
 * again so that Checker can look up the resources their components name; a game's own check may
 * run on each scene file as well. componentsOfType serves such checks: it also follows placed
 * templates, and its results can say where a field stands. Faults travel as exceptions up to
 * runContentCheck, which prints one line and returns 1.
 */
#include "app/ContentCheck.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace game {
namespace fs = std::filesystem;

namespace {

// The fields that name a resource: a path without extension under content/Resources, or empty
// for none.
struct ResourceField {
    const char* componentType;
    const char* field;
    engine::ResourceKind kind;
};
// Only the pairs listed here are checked, by exact type and field name. A new component field that
// names a resource needs its own row, or a wrong path in it goes unnoticed by this table's check.
constexpr ResourceField kResourceFields[] = {
    {"MeshRenderer", "texture", engine::ResourceKind::Image},
    {"UISprite", "image", engine::ResourceKind::Image},
    {"UITexture", "texture", engine::ResourceKind::Image},
    {"UILabel", "font", engine::ResourceKind::Font},
    {"LocalizedLabel", "font", engine::ResourceKind::Font},
    {"AmbientSound", "clip", engine::ResourceKind::Audio},
};

// Not derived from std::exception, so a handler for that type does not take it; runContentCheck
// catches it by name. The message already holds the file and, where known, the line.
struct Fault {
    std::string message;
};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file ends up here too: inserting a stream buffer that yields no characters sets the
    // output stream's failbit.
    if (!in || !(text << in.rdbuf())) throw Fault{path + ": cannot read the file"};
    return text.str();
}

class Checker {
public:
    explicit Checker(const std::string& contentDir) : contentDir_(contentDir) {}

    // The file as JSON (the engine has read it already, so a fault here is one it let pass).
    static engine::json::Value parse(const std::string& file) {
        try {
            return engine::json::parse(readAll(file));
        } catch (const engine::json::ParseError& e) {
            // Turned into a Fault here because the parser knows the line and column but is given
            // only the text, not the file's name.
            throw Fault{file + ": line " + std::to_string(e.line) + ", column " + std::to_string(e.column) +
                        ": not valid JSON: " + e.what()};
        }
    }

    // The resources that the objects of one file (a scene's list or a template's root) name.
    void checkResourcesOf(const std::string& file) { checkResourcesOf(file, parse(file)); }
    // Tells the two file shapes apart by the "objects" array: a scene lists its objects there,
    // while a template is itself one object. Both start with an empty parent label.
    void checkResourcesOf(const std::string& file, const engine::json::Value& root) {
        if (const engine::json::Value* objects = root.find("objects"); objects && objects->isArray()) {
            for (const auto& object : objects->items()) checkObject(file, object, "");
        } else if (root.isObject()) {
            checkObject(file, root, "");  // a template
        }
    }

    // Counts distinct resources, not uses: an image named by ten components is one entry in
    // checked_.
    std::size_t resources() const { return checked_.size(); }

private:
    // Walks the object and its children depth first. The label grows on the way down, so an Icon
    // inside Panel inside Canvas is reported as "Canvas/Panel/Icon"; an object without a text name
    // shows as "?".
    void checkObject(const std::string& file, const engine::json::Value& def, const std::string& parentLabel) {
        const engine::json::Value* name = def.find("name");
        const std::string label =
            (parentLabel.empty() ? "" : parentLabel + "/") + (name && name->isString() ? name->asString() : "?");
        if (const engine::json::Value* components = def.find("components"); components && components->isArray()) {
            for (const auto& component : components->items()) {
                const engine::json::Value* type = component.find("type");
                const engine::json::Value* fields = component.find("fields");
                if (!type || !type->isString() || !fields || !fields->isObject()) continue;
                // The loop does not stop at the first matching row, so a type may have several
                // rows, one for each of its resource fields.
                for (const ResourceField& rf : kResourceFields) {
                    if (type->asString() != rf.componentType) continue;
                    const engine::json::Value* value = fields->find(rf.field);
                    if (!value || !value->isString() || value->asString().empty()) continue;
                    // The place is passed as a function, so its text is put together only when
                    // there is a fault. It captures by reference, which holds because
                    // checkResource calls it before returning and does not keep it.
                    checkResource(value->asString(), rf.kind, [&] {
                        return file + ": line " + std::to_string(value->line()) + ": object " + inQuotes(label) +
                               ": component " + inQuotes(rf.componentType) + ": field " + inQuotes(rf.field) + ": ";
                    });
                }
            }
        }
        if (const engine::json::Value* children = def.find("children"); children && children->isArray())
            for (const auto& child : children->items()) checkObject(file, child, label);
    }

    template <class Where>
    void checkResource(const std::string& path, engine::ResourceKind kind, Where where) {
        const engine::Resources& res = engine::resources();
        // Fonts are asked for through the UI's own lookup and return early: no file is opened for
        // them here.
        if (kind == engine::ResourceKind::Font) {
            if (!engine::fontResourceExists(path)) throw Fault{where() + "no font resource " + inQuotes(path)};
            checked_.insert("font:" + path);
            return;
        }
        std::optional<std::string> file;
        try {
            file = res.findFile(path, kind);
        } catch (const engine::Exception& e) {
            // The lookup's own message does not come with the scene object that named the path, so
            // the place is put in front.
            throw Fault{where() + e.what()};
        }
        const char* kindName = kind == engine::ResourceKind::Audio ? "audio" : "image";
        if (!file) throw Fault{where() + "no " + kindName + " resource " + inQuotes(path) + " under " + res.root()};
        // The kind is part of the key, so an image and a sound with the same path are both
        // checked. A path seen before still goes through the lookup above, but its file is not
        // opened again.
        if (!checked_.insert(std::string(kindName) + ":" + path).second) return;
        std::ifstream in(*file, std::ios::binary);
        char first = 0;
        // Reading one byte is enough to tell an empty or unreadable file; the contents are not
        // decoded.
        if (!in || !in.get(first)) throw Fault{where() + *file + " cannot be read or is empty"};
    }

    std::string contentDir_;
    std::set<std::string> checked_;
};

}  // namespace

int FoundComponent::line() const { return component.line(); }

// Null when the component has no fields object or the field is not in it, so callers must test the
// result.
const engine::json::Value* FoundComponent::field(const std::string& name) const {
    const engine::json::Value* fields = component.find("fields");
    return fields && fields->isObject() ? fields->find(name) : nullptr;
}

std::string FoundComponent::where(const std::string& fieldName) const {
    const engine::json::Value* value = field(fieldName);
    const int at = value && value->line() ? value->line() : line();
    const engine::json::Value* type = component.find("type");
    return file + ": line " + std::to_string(at) + ": object " + inQuotes(object) + ": component " +
           inQuotes(type && type->isString() ? type->asString() : "?") + ": field " + inQuotes(fieldName) + ": ";
}

namespace {

// Walks a scene's objects (and the templates its placers place) for components of one type.
class ComponentFinder {
public:
    ComponentFinder(fs::path templates, std::string type) : templates_(std::move(templates)), type_(std::move(type)) {}

    void objects(const std::string& file, const engine::json::Value& list, int depth) {
        if (list.isArray())
            for (const auto& object : list.items()) this->object(file, object, "", depth);
    }

    // The file is handed down along with the label, so a component found inside a template is
    // reported under the template's file, where its line numbers belong.
    void object(const std::string& file, const engine::json::Value& def, const std::string& parent, int depth) {
        if (!def.isObject()) return;
        const engine::json::Value* name = def.find("name");
        const std::string label = (parent.empty() ? "" : parent + "/") + (name && name->isString() ? name->asString() : "?");
        // A copy of a template placed by the scene file itself ({"template": "Guard", ...}).
        if (const engine::json::Value* placedTemplate = def.find("template"); placedTemplate && placedTemplate->isString())
            placeTemplate(placedTemplate->asString(), depth);
        if (const engine::json::Value* components = def.find("components"); components && components->isArray()) {
            for (const auto& component : components->items()) {
                const engine::json::Value* type = component.find("type");
                if (!type || !type->isString()) continue;
                if (type->asString() == type_) found.push_back({file, label, component});
                // A separate test, not an else, so a search for TemplatePlacer itself both records
                // the placer and follows it.
                if (type->asString() == "TemplatePlacer") placed(component, depth);
            }
        }
        if (const engine::json::Value* children = def.find("children"); children && children->isArray())
            for (const auto& child : children->items()) object(file, child, label, depth);
    }

    std::vector<FoundComponent> found;

private:
    // Follows fields, prefab, template. A placer where one of these is absent or of another type
    // is passed over without a message.
    void placed(const engine::json::Value& placer, int depth) {
        const engine::json::Value* fields = placer.find("fields");
        const engine::json::Value* prefab = fields && fields->isObject() ? fields->find("prefab") : nullptr;
        const engine::json::Value* name = prefab && prefab->isObject() ? prefab->find("template") : nullptr;
        if (name && name->isString()) placeTemplate(name->asString(), depth);
    }

    void placeTemplate(const std::string& name, int depth) {
        // Scene objects have depth 0 and each template adds one, so a template that places itself
        // is walked nine times, at depths 1 to 9, before the call with depth 9 returns here.
        if (depth > 8) return;  // templates placing themselves stop here
        const std::string file = (templates_ / (name + ".json")).string();
        // Each template file is parsed once, but walked at every placement: a template placed
        // three times gives its matching components three times.
        auto it = read_.find(file);
        if (it == read_.end()) {
            try {
                it = read_.emplace(file, engine::json::parse(readAll(file))).first;
            } catch (const std::exception&) {
                return;  // the engine's read of the scene has named that fault already
            }
        }
        // The walk may add further templates to read_ while it still refers to this entry. That
        // works because std::map keeps references valid on insertion; a container that moves its
        // elements would break it.
        object(file, it->second, "", depth + 1);
    }

    fs::path templates_;
    std::string type_;
    std::map<std::string, engine::json::Value> read_;
};

}  // namespace

// Goes two folders up from the scene: "content/scenes/forest.json" leads to "content/templates". A
// scene without "objects" gives an empty list.
std::vector<FoundComponent> componentsOfType(const engine::SceneInfo& scene, const engine::json::Value& file,
                                             const std::string& type) {
    // <content>/scenes/<name>.json: the templates are <content>/templates.
    ComponentFinder finder(fs::path(scene.file).parent_path().parent_path() / "templates", type);
    if (const engine::json::Value* objects = file.find("objects")) finder.objects(scene.file, *objects, 0);
    // found is a member of a local object, not a local itself, so without std::move the list would
    // be copied.
    return std::move(finder.found);
}

int runContentCheck(const std::string& contentDir, std::ostream& out, std::ostream& err,
                    const GameDefinition::SceneCheck& checkScene) {
    // Checker looks files up through engine::resources(), so that must point at this content
    // folder before any check runs.
    engine::setResources(std::make_shared<engine::Resources>(contentDir));
    engine::log::setTerminal(false);  // the loading lines would repeat the fault; the check prints it once

    try {
        engine::Engine engine({.contentDir = contentDir});
        engine.loadBuildList();
        Checker checker(contentDir);
        for (const engine::SceneInfo& scene : engine.buildList()) {
            // The engine reads the scene first, so a fault that it finds itself is reported ahead
            // of those from the checks below.
            engine.readScene(scene.index);
            if (scene.file.empty()) continue;
            const engine::json::Value root = Checker::parse(scene.file);
            checker.checkResourcesOf(scene.file, root);
            // The game's check is optional and answers with a text: empty means no fault, and
            // anything else ends the run as one.
            if (checkScene)
                if (std::string fault = checkScene(scene, root); !fault.empty()) throw Fault{fault};
        }
        std::size_t templates = 0;
        const fs::path templateDir = fs::path(contentDir) / "templates";
        if (fs::is_directory(templateDir)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(templateDir))
                if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
            // A directory is listed in no fixed order; sorting makes the first fault reported the
            // same on every run.
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                // The engine takes the name without folder or extension: "Guard.json" is asked for
                // as "Guard".
                engine.templateObject(file.stem().string());
                checker.checkResourcesOf(file.string());
                ++templates;
            }
        }
        out << "content check: " << engine.buildList().size() << " scenes, " << templates << " templates, "
            << checker.resources() << " resources: no faults\n";
        return 0;
    } catch (const Fault& f) {
        err << "content check: " << f.message << "\n";
    } catch (const std::exception& e) {
        err << "content check: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace game
