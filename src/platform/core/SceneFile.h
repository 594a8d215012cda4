#pragma once
// Scene files and templates: JSON that a level designer writes to build a scene without C++.
//
// content/scenes.json, the build list:      {"scenes": ["SceneCustomCode", "menu", "forest"]}
//   each name is read from content/scenes/<name>.json; its place in the list is its build index
//   (0 the boot scene, 1 the menu). Optional level data:
//     "levels": ["forest", {"scene": "caves", "next": "credits"}],   the levels, in play order
//     "lockedLevels": false, "autoUnlock": false                      how they unlock (menus/NMenu.h)
//   a level's win leads to its "next" (any scene of the list; default: the following level, none
//   after the last). Without "levels", every scene from index 2 on is a level, in list order.
// content/scenes/<name>.json, a scene:      {"objects": [ <object>, ... ]}
// content/templates/<Name>.json, a template: <object>   (copied with Engine::instantiate)
// Either may start with "$schema": "<path or URL of the scene schema>" for an editor; the loader
// passes over that key.
//
// <object>:
//   {
//     "name": "Hero",                    required
//     "id": "hero",                      optional; references use it (default: the name)
//     "tag": "Hero", "active": true,
//     "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   (rotation: degrees)
//     "components": [ {"type": "Walker", "enabled": true, "fields": {"speed": 4, "camera": "cam"}} ],
//     "children": [ <object>, ... ]
//   }
//
// Field values: see Reflection.h. Object references name an object of the same file by id, or a
// template: {"template": "Bullet"}. Names may repeat, ids given with "id" may not (within one
// placed template's copy, or the file's own objects); a reference to a name several objects share
// names them all. A misspelt key, type, field or id is answered with the closest known one
// ("did you mean").
//
// A placed template, so that a level reads as a layout rather than nine copies of a model:
//   {"template": "Guard", "name": "Guard3", "position": [4, 0, 8], "rotation": [0, 270, 0],
//    "fields": {"Patrol": {"target": "hero"}}}
// builds content/templates/Guard.json as if it were written here, with the keys given replacing
// the template root's own (name, id, tag, active, position, rotation, scale). "fields" sets fields
// of the root's components by type, after the template's own values; its references name objects
// of this file. References inside the template name the template's own objects first (each placed
// copy has its own muzzle), then this file's. "components" and "children" cannot be given here.
// The inspector sees a placed template's objects as defined in the template's file.
//
// Any fault stops the load with one SceneError naming the file,
// the line, the object and the field:
//   content/scenes/forest.json: line 12: object "Hero": component "Walker": field "speed": expected float, got string
// nothing of a failed scene is kept. So is a placement cycle (a template placer whose copy places
// its own source again, directly or through other placers):
//   content/scenes/forest.json: line 40: object "Loop": component "TemplatePlacer": field "prefab":
//   placement cycle: "Loop" places "Loop", then "Loop" places "Loop" again, without end

#include "platform/core/Reflection.h"
#include "platform/log/Log.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Object;
struct SceneInfo;
struct BuildList;

struct SceneError : Exception {
    using Exception::Exception;
};

// Reads <contentDir>/scenes.json. Throws SceneError.
BuildList readBuildList(const std::string& contentDir);

// Builds the objects of one file through the engine (used by Engine; not called directly).
class SceneFileLoader : public ReferenceResolver {
public:
    SceneFileLoader(Engine& engine, std::string file);
    void loadScene();
    Object& loadTemplate(const std::string& name, std::map<std::string, Object*, std::less<>>& registry);

    Object& object(std::string_view id) override;
    Object& templateObject(std::string_view name) override;

private:
    struct Def {
        const json::Value* json;
        Object* object;
        std::string label;  // "Hero/Gun", for messages
        std::string scope;  // "" for this file's objects, "/3" inside the fourth placed template, ...
        const json::Value* placement = nullptr;  // the root of a placed template: what placed it
        const std::string* file = nullptr;       // the file `json` comes from
    };
    json::Value read();
    // `pointer` is the definition's place in `file` ("/objects/2/children/0"; "" for a template's root).
    void createObjects(const json::Value& def, Object* parent, const std::string& parentLabel, const std::string& scope,
                       const json::Value* placement, const std::string* file, int depth, const std::string& pointer);
    std::string describe(std::size_t def) const;  // object "Level/Wall" (line 12)
    const json::Value& templateJson(const std::string& name, const json::Value* at, const std::string& where);
    void setFieldsOf(Component& c, const json::Value& fields, const std::string& where, const std::string& file);
    [[noreturn]] void failIn(const std::string& file, const std::string& where, const std::string& what, const json::Value* at) const;
    void addComponents();
    void setFields();
    void runChecks();
    // Placers whose copies place their own source again, directly or through others, would copy
    // without end when the scene starts: such a file is refused, naming the chain.
    void checkPlacements();
    std::string describe(const Object& o) const;  // "Level/Wall", or "Menu/Panel" of template "Menu"
    // Throws the SceneError; `at` is the value at fault, whose line the message gives.
    [[noreturn]] void fail(const std::string& where, const std::string& what, const json::Value* at) const;

    Engine& engine_;
    std::string file_;
    json::Value root_;
    std::vector<Def> defs_;
    std::map<std::string, std::vector<std::size_t>, std::less<>> ids_;  // scope|id -> defs_ indices
    std::map<std::string, std::size_t, std::less<>> explicitIds_;      // scope|id given with "id"
    std::vector<std::vector<Component*>> components_;  // per def, in file order
    bool readingTemplate_ = false;
    std::map<std::string, std::pair<std::string, json::Value>, std::less<>> templates_;  // placed: name -> (file, JSON)
    std::string scope_;  // where references are being resolved
    int placements_ = 0;
};

}  // namespace engine
