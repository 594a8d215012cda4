#pragma once
// What the platform feeds into each frame before the components run: input and device events (and
// the input script's, when there is one), pause and resume notices, the messages Java sent, and log
// lines written on other threads. The game installs it once on its engine; tools that drive the
// game without its main loop (fuzz targets, soak runs) install the same hook.
//
//   engine::Engine engine({.contentDir = dir});
//   game::addPlatformHooks(engine, script ? &*script : nullptr);

namespace engine {
class Engine;
class InputScript;
}  // namespace engine

namespace game {

// `script` may be null; it must outlive the engine's frames.
void addPlatformHooks(engine::Engine& engine, engine::InputScript* script);

}  // namespace game
