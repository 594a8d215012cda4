#pragma once
// What a run shows: the window, the renderer and the 2D canvas, or nothing (headless). Made once
// at start-up from the options, before the engine (the window decides the clock):
//
//   auto presentation = game::Presentation::open(options, game.windowTitle);  // logs why a run goes headless
//   game::addPlatformHooks(engine, script, [&] { presentation->pumpEvents(); });   // FramePhase::Input
//   engine.addFrameHook(engine::FramePhase::Present, [&] { presentation->present(engine, lastFrame()); });
//
// A window is opened unless --headless is given; without a display, or when no OpenGL 3.3
// context can be made, the run goes on without a window and says so, with what it has of sound,
// in one line (noWindowLine, said once the audio is open). Screenshots
// (--screenshot, --screenshot-every) are taken from the drawn frame before it is shown. Headless
// or not, the content's desktop key table (desktop_keys.json) is bound to the input for the run,
// so that keys press their on-screen widgets whoever presses them.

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
    // For a run that wanted a window and has none: the one line that says why and what the run
    // has ("no display (...): running headless: no window, sound on (alsa); use xvfb-run for a
    // window"), given its sound (GameAudio::sound). Empty when the run has its window or was
    // asked to be headless.
    std::string noWindowLine(const std::string& sound) const;
    // Frame start: the window's events become input and device changes.
    void pumpEvents();
    // After the frame: draws the scene and the canvas, runs the after-draw hooks, writes the
    // screenshots that are due and shows the frame.
    void present(engine::Engine& engine, bool lastFrame);
    // An image resource changed on disk (live reload): the renderer reads it again when next drawn.
    void forgetImage(const std::string& resourcePath);
    // At the end of a windowed run: one log line with the frames' times (from the frame's events
    // to the frame shown: median and worst, after the first 60 frames) and the draw calls of the
    // last frame, by pass. A run of 60 frames or fewer has no such line.
    void report() const;

    struct Parts;

private:
    explicit Presentation(const GameOptions& options);
    std::unique_ptr<Parts> parts_;
};

}  // namespace game
