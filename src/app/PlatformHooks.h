#pragma once
// What the platform feeds into each frame before the components run: at FramePhase::Input the
// window's events, input and device events (and the input script's, when there is one); at
// FramePhase::Notices pause and resume notices, the messages Java sent, and log lines written on
// other threads. The game installs them once on its engine; tools that drive the game without its
// main loop (fuzz targets) install the same hooks.
//
//   engine::Engine engine({.contentDir = dir});
//   game::addPlatformHooks(engine, script ? &*script : nullptr, [&] { presentation->pumpEvents(); });

#include <functional>

namespace engine {
class Engine;
class InputScript;
}  // namespace engine

namespace game {

// `script` may be null and must outlive the engine's frames; `pumpEvents` (may be empty) hands
// the window's events to the input first.
void addPlatformHooks(engine::Engine& engine, engine::InputScript* script, std::function<void()> pumpEvents = {});

}  // namespace game
