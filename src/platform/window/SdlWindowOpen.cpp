// SdlWindow::open, on the executable's side: the window itself is made inside the SDL module.
#include "platform/modules/SdlModule.h"
#include "platform/window/SdlWindow.h"

namespace engine {

std::shared_ptr<SdlWindow> SdlWindow::open(const WindowSettings& settings) {
    const SdlModule* module = nullptr;
    try {
        module = &sdlModule();
    } catch (const ModuleError& e) {
        throw WindowError(e.what());
    }
    return module->openWindow(settings);
}

}  // namespace engine
