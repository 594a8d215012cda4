#pragma once
// The debug overlay's GUI for a run of the game: which backend it gets, and the record of what it
// drew that --gui-record asks for.

#include "app/GameOptions.h"
#include "platform/input/WidgetPlace.h"

namespace engine {
class Engine;
}

namespace game {

class Presentation;

// Installs the GUI and begins and ends its frame around the engine's overlay phase: drawn in the
// window when the run has one (the mouse is its pointer), headless otherwise (its pointer follows
// the touches, so that input scripts press its buttons). Either way a touch that begins on one of
// the overlay's buttons or windows is the overlay's alone: the UI under it does not see it (decided
// once the frame's input is in, before the components run).
void installOverlay(engine::Engine& engine, const GameOptions& options, const Presentation& presentation);
// How input scripts find what they tap: the active UI widget of that name (`ui`), else the debug
// overlay's button with that caption in its last frame.
engine::WidgetLocator withOverlayButtons(engine::WidgetLocator ui);
// At the end of the run, while the window still exists: writes the widgets of the overlay's last
// frame, one JSON object a line, to options.guiRecord (when given) as
// {"kind": "Label", "text": "...", "rect": [x, y, w, h], "window": 123456}, then removes the GUI.
void finishOverlay(const GameOptions& options);

}  // namespace game
