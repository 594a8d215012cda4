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
// The first fault ends the check: one line on `err` naming the file, the line and the field,
// status 1. When nothing is wrong, one summary line on `out` and status 0. The component types
// must be registered first (registerAllComponents).

#include <ostream>
#include <string>

namespace game {

int runContentCheck(const std::string& contentDir, std::ostream& out, std::ostream& err);

}  // namespace game
