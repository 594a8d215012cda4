#include "platform/modules/SdlModule.h"

namespace engine {

const SdlModule& sdlModule() {
    // Loaded once; a failure is the same ModuleError every time.
    static const SdlModule* const table = [] {
        return loadModule("game_sdl").symbol<const SdlModule* (*)()>("game_sdl_module")();
    }();
    return *table;
}

}  // namespace engine
