#pragma once
// What a run shows: the window, the renderer and the 2D canvas, or nothing (headless). Made once
// at start-up from the options, before the engine (the window decides the clock):
//
//   auto presentation = game::Presentation::open(options, game.windowTitle);  // logs why a run goes headless
//   game::addPlatformHooks(engine, script, [&] { presentation->pumpEvents(); });   // FramePhase::Input
//   engine.addFrameHook(engine::FramePhase::Present, [&] { presentation->present(engine, lastFrame()); });
//
// A window is opened unless --headless is given; without a display, or when no OpenGL 3.3
// context can be made, the run says so in one line and goes on without a window. Screenshots
// (--screenshot, --screenshot-every) are taken from the drawn frame before it is shown.

#include "app/GameOptions.h"

#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace game {

class Presentation {
public:
    static std::unique_ptr<Presentation> open(const GameOptions& options, const std::string& windowTitle);
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    bool windowed() const;
    // Frame start: the window's events become input and device changes.
    void pumpEvents();
    // After the frame: draws the scene and the canvas, runs the after-draw hooks, writes the
    // screenshots that are due and shows the frame.
    void present(engine::Engine& engine, bool lastFrame);
    // An image resource changed on disk (live reload): the renderer reads it again when next drawn.
    void forgetImage(const std::string& resourcePath);

    struct Parts;

private:
    explicit Presentation(const GameOptions& options);
    std::unique_ptr<Parts> parts_;
};

}  // namespace game
