#pragma once
// Help for level designers, from the same registry the scene loader uses:
//
//   game --list-components    every component type with its fields (type and default) and the
//                             operations buttons and animation events may call
//   game --scene-schema       a JSON Schema of scene files, so that an editor checks and completes
//                             a level file as it is typed
//   game --scene NAME         plays that scene once the boot scene has run (so the kit is live);
//                             the menu on the way starts the localizer but shows no update notice

#include "platform/json/Json.h"

#include <iosfwd>
#include <string>

namespace engine {
class Engine;
}

namespace game {

void listComponents(std::ostream& out);
engine::json::Value sceneSchema();
// Loads `scene` as soon as the boot scene hands over to another scene.
void startAfterBoot(engine::Engine& engine, const std::string& scene);

}  // namespace game
