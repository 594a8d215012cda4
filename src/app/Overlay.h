#pragma once
// The debug overlay's GUI for a run of the game: which backend it gets, and the record of what it
// drew that --gui-record asks for.

#include "app/GameOptions.h"

namespace engine {
class Engine;
}

namespace game {

// Installs the GUI and begins and ends its frame around the engine's overlay phase.
void installOverlay(engine::Engine& engine, const GameOptions& options);
// Writes the widgets of the overlay's last frame, one JSON object a line, to options.guiRecord
// (when given): {"kind": "Label", "text": "...", "rect": [x, y, w, h], "window": 123456}.
void writeOverlayRecord(const GameOptions& options);

}  // namespace game
