#pragma once
// Scene files and templates: JSON that a level designer writes to build a scene without C++.
//
// content/scenes.json, the build list:      {"scenes": ["SceneCustomCode", "menu", "level1"]}
//   each name is read from content/scenes/<name>.json
// content/scenes/<name>.json, a scene:      {"objects": [ <object>, ... ]}
// content/templates/<Name>.json, a template: <object>   (copied with Engine::instantiate)
// Either may start with "$schema": "<path or URL of the scene schema>" for an editor; the loader
// passes over that key.
//
// <object>:
//   {
//     "name": "Player",                  required
//     "id": "player",                    optional; references use it (default: the name)
//     "tag": "Player", "active": true,
//     "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   (rotation: degrees)
//     "components": [ {"type": "Player", "enabled": true, "fields": {"speed": 4, "camera": "cam"}} ],
//     "children": [ <object>, ... ]
//   }
//
// Field values: see Reflection.h. Object references name an object of the same file by id, or a
// template: {"template": "Bullet"}. Names may repeat, ids given with "id" may not; a reference to
// a name several objects share names them all. A misspelt key, type, field or id is answered with
// the closest known one ("did you mean"). Any fault stops the load with one SceneError naming the file,
// the line, the object and the field:
//   content/scenes/level1.json: line 12: object "Player": component "Player": field "speed": expected float, got string
// nothing of a failed scene is kept. So is a placement cycle (a template placer whose copy places
// its own source again, directly or through other placers):
//   content/scenes/level1.json: line 40: object "Loop": component "TemplatePlacer": field "prefab":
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

struct SceneError : Exception {
    using Exception::Exception;
};

// Reads <contentDir>/scenes.json. Throws SceneError.
std::vector<SceneInfo> readBuildList(const std::string& contentDir);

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
        std::string label;  // "Player/Gun", for messages
    };
    json::Value read();
    // `pointer` is the definition's place in the file ("/objects/2/children/0").
    void createObjects(const json::Value& def, Object* parent, const std::string& parentLabel, const std::string& pointer);
    std::string describe(std::size_t def) const;  // object "Level/Wall" (line 12)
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
    std::map<std::string, std::vector<std::size_t>, std::less<>> ids_;  // id -> defs_ indices
    std::map<std::string, std::size_t, std::less<>> explicitIds_;      // ids given with "id"
    std::vector<std::vector<Component*>> components_;  // per def, in file order
    bool readingTemplate_ = false;
};

}  // namespace engine
