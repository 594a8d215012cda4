#pragma once
// The GUI's backend in a real window: the window's SDL events feed the GUI's pointer and keys,
// and each frame's widgets are drawn with OpenGL over the scene and the 2D canvas, in the
// window's after-draw hook. Images shown in boxes become textures on first use.
//
//   auto gui = std::make_shared<engine::gui::Gui>(options);
//   engine::gui::WindowGuiBackend::attach(*gui, engine::window());   // a window that is not headless
//   engine::gui::attach(engine, gui);
//
// The mouse is the GUI's pointer. Touches that are not the mouse's (an input script's taps, the
// fingers of the desktop key table, a touch screen's fingers) move and press it too while they
// last, as the headless backend's pointer follows them, so a script presses the overlay's buttons
// in a window as it does headless.
//
// The backend must go before the window's GL context: uninstall the GUI (gui::install(nullptr))
// while the window still exists. It lives in the SDL module (modules/SdlModule.h), which the
// window that it needs has loaded already.

#include "platform/gui/Gui.h"
#include "platform/gui/HeadlessGui.h"

#include <memory>
#include <unordered_map>

namespace engine {
class Window;
}

namespace engine::gui {

class WindowGuiBackend : public GuiBackend {
public:
    // Makes the backend, sets it on the GUI and hooks it into the window.
    static std::shared_ptr<WindowGuiBackend> attach(Gui& gui, Window& window);
    // What attach() calls inside the module.
    static std::shared_ptr<WindowGuiBackend> attachInModule(Gui& gui, Window& window);
    ~WindowGuiBackend() override;

    void newFrame() override;
    void render() override {}
    void* texture(const Image& image) override;

private:
    explicit WindowGuiBackend(Gui& gui);
    void draw();

    Gui& gui_;
    SyntheticPointer touches_;  // follows the touches that are not the mouse's
    bool initialised_ = false;
    std::unordered_map<const void*, unsigned> textures_;  // by the image's pixels
};

}  // namespace engine::gui
