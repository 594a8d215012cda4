#pragma once
// The designers' check of a content folder: reads what the build list reaches the way the game
// would, without playing, so that a broken level is found before anyone plays to it.
//
//   const int status = game::runContentCheck("content", std::cout, std::cerr);   // game --check-content
//
// It reads every scene of the build list as a load does (objects, components, fields, references,
// the templates they name), every template in <content>/templates, and every resource a scene or
// template names in a field that holds a resource path (the images of sprites, textures and
// meshes, the fonts of labels): the resource must exist and its file must be readable. No
// component runs.
//
// Then the game's own checks of each scene (GameDefinition::checkScene: rules of its own
// components, such as "a level holds at least as many pickups as its goal asks for").
//
// The first fault ends the check: one line on `err` naming the file, the line and the field,
// status 1. When nothing is wrong, one summary line on `out` and status 0. The component types
// must be registered first (registerAllComponents).

#include "app/GameDefinition.h"
#include "platform/core/Engine.h"
#include "platform/json/Json.h"

#include <ostream>
#include <string>
#include <vector>

namespace game {

int runContentCheck(const std::string& contentDir, std::ostream& out, std::ostream& err,
                    const GameDefinition::SceneCheck& checkScene = {});

// For a game's own checks: the components of one type that a scene file holds, on its objects and
// their children and on what its TemplatePlacer objects place (the prefab template's objects, read
// from the scene's content folder), in file order.
struct FoundComponent {
    std::string file;                             // the scene file, or the template placed
    std::string object;                           // "Parent/Child"
    engine::json::Value component;                // {"type": ..., "fields": {...}}, with its lines
    int line() const;
    // The field's value, or null when the file leaves it at its default.
    const engine::json::Value* field(const std::string& name) const;
    // "<file>: line 12: object "hero": component "Walker": field "goal": "
    std::string where(const std::string& fieldName) const;
};
std::vector<FoundComponent> componentsOfType(const engine::SceneInfo& scene, const engine::json::Value& file,
                                             const std::string& type);

}  // namespace game
