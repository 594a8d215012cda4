#pragma once
// The window the game is shown in, or none (headless). A frame with a window goes:
//
//   window.pumpEvents(input, device);   // frame start: events become touches, keys, notices
//   engine.runFrame();
//   renderer.draw(...);                 // the 3D scene, then the 2D canvas
//   window.runAfterDrawHooks();         // the immediate-mode GUI draws here
//   window.swapBuffers();
//
// Events of a real window (SdlWindow.h): the mouse is a finger (button down = touch began, drag
// = moved, up = ended), touches pass through as touches (origin bottom left, pixels), keys are
// keys (a DesktopKeyMap bound to the input makes some of them press on-screen widgets too). A
// resize sets the device's screen size and orientation (wider than high: landscape); losing the
// focus (or being minimised) is one pause notice, getting it back one resume notice (judged on the
// state a frame's events leave, so a flurry of focus events is one notice); events of other
// windows of the process are not this window's; closing the window asks the application to quit
// with status 0.
//
// The headless window reads no events and never calls its after-draw hooks: nothing is drawn.
// The native handles of a real window (its SDL window, GL context and raw events) stay behind this
// interface, in the backend (SdlWindow.h), for the other SDL backends of the module to use. The
// window in use is engine::window(); the application installs a real one with engine::setWindow.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Device;
class Input;

class Window {
public:
    virtual ~Window() = default;

    // True for the window of a headless run, which shows nothing.
    virtual bool isHeadless() const { return true; }

    // Called after the 3D scene and the 2D canvas are drawn, before the buffers are swapped.
    void addAfterDrawHook(std::function<void()> hook) { afterDraw_.push_back(std::move(hook)); }

    // Frame start: hands the window's pending events to the input and the device.
    virtual void pumpEvents(Input& input, Device& device);
    void runAfterDrawHooks();
    virtual void swapBuffers() {}

    // The size of what is drawn, in pixels (the device's screen size when headless).
    virtual int drawableWidth() const;
    virtual int drawableHeight() const;

private:
    std::vector<std::function<void()>> afterDraw_;
};

// The window in use (a headless Window until one is installed).
Window& window();
// Installs the window in use; nullptr installs a headless one.
void setWindow(std::shared_ptr<Window> window);

}  // namespace engine
