#pragma once
// The debug overlay's GUI for a run of the game: which backend it gets, and the record of what it
// drew that --gui-record asks for.

#include "app/GameOptions.h"

namespace engine {
class Engine;
}

namespace game {

class Presentation;

// Installs the GUI and begins and ends its frame around the engine's overlay phase: drawn in the
// window when the run has one, headless (a pointer that nobody moves) otherwise.
void installOverlay(engine::Engine& engine, const GameOptions& options, const Presentation& presentation);
// At the end of the run, while the window still exists: writes the widgets of the overlay's last
// frame, one JSON object a line, to options.guiRecord (when given) as
// {"kind": "Label", "text": "...", "rect": [x, y, w, h], "window": 123456}, then removes the GUI.
void finishOverlay(const GameOptions& options);

}  // namespace game
