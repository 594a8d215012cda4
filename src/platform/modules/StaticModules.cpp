// The browser build has no shared modules: the SDL module is linked into the executable, so
// sdlModule() is its table, and there is no libcurl (HTTP is the browser's fetch).
#include "platform/modules/SdlModule.h"
#include "platform/modules/SharedModule.h"

extern "C" const engine::SdlModule* game_sdl_module();

namespace engine {

const SdlModule& sdlModule() { return *game_sdl_module(); }

void* SharedModule::rawSymbol(const char* name) const {
    throw ModuleError("the module " + file_ + " has no entry " + name);
}

std::string modulePath(const std::string& name) { return "lib" + name + ".so"; }

const SharedModule& loadModule(const std::string& name) {
    throw ModuleError("cannot load " + modulePath(name) + ": the browser build links its modules into the game");
}

}  // namespace engine
