#pragma once
// The real window: SDL2 with an OpenGL 3.3 core context, resizable, vsync on.
//
//   auto window = engine::SdlWindow::open({.title = "My game", .width = 1280, .height = 720});
//   engine::setWindow(window);
//
// open() throws WindowError when there is no display or SDL cannot make the window, and
// GlContextError when the OpenGL 3.3 context cannot be made; the application then runs headless.
// Event handling is described in Window.h.
//
// The window lives in the SDL module (modules/SdlModule.h), which open() loads on first use: a
// WindowError then names the library that is missing. An executable that does not
// link the module reaches the window through Window's virtual functions and the ones below.

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/window/Window.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct WindowError : Exception {
    using Exception::Exception;
};
struct GlContextError : WindowError {
    using WindowError::WindowError;
};

struct WindowSettings {
    std::string title = "game";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool visible = true;
};

// The key of the SDL key code, if the input names one (exposed for tests).
std::optional<KeyCode> keyFromSdl(int sdlKeycode);

class SdlWindow : public Window {
public:
    static std::shared_ptr<SdlWindow> open(const WindowSettings& settings);
    // What open() calls inside the module.
    static std::shared_ptr<SdlWindow> openInModule(const WindowSettings& settings);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool isHeadless() const override { return false; }
    void pumpEvents(Input& input, Device& device) override;
    void swapBuffers() override;
    int drawableWidth() const override;
    int drawableHeight() const override;

    // The OpenGL version of the context, e.g. "4.5 (Core Profile) Mesa 22.3.6".
    virtual std::string glVersion() const;

    // For the module's other SDL backends (the GUI's): the SDL_Window* and SDL_GLContext, and every
    // SDL_Event (as a const SDL_Event*) before the window handles it.
    void* nativeWindow() const { return window_; }
    void* glContext() const { return context_; }
    void addEventObserver(std::function<void(const void* sdlEvent)> observer) { observers_.push_back(std::move(observer)); }

    // Handles one SDL event (a const SDL_Event*), as pumpEvents does for each; the pause or resume
    // notice of a focus change is sent by pumpEvents once all pending events are read.
    void handleEvent(const void* sdlEvent, Input& input, Device& device);

private:
    SdlWindow() = default;
    void applySize(Device& device);

    void* window_ = nullptr;  // SDL_Window*
    void* context_ = nullptr;
    bool mouseDown_ = false;
    bool focused_ = true;           // as the device was last told
    bool focusAfterEvents_ = true;  // as the events read so far say
    bool sizeChanged_ = false;
    std::map<long long, int> fingers_;  // SDL finger id -> touch id (the mouse is touch 0)
    int nextFinger_ = 1;
    std::vector<std::function<void(const void*)>> observers_;
};

}  // namespace engine
