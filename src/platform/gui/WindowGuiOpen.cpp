// WindowGuiBackend::attach, on the executable's side: the backend is made inside the SDL module.
#include "platform/gui/WindowGui.h"
#include "platform/log/Log.h"
#include "platform/modules/SdlModule.h"
#include "platform/window/Window.h"

namespace engine::gui {

std::shared_ptr<WindowGuiBackend> WindowGuiBackend::attach(Gui& gui, Window& window) {
    if (window.isHeadless()) throw Exception("the window GUI needs a real window");
    return sdlModule().attachWindowGui(gui, window);
}

}  // namespace engine::gui
