#pragma once
// The demo player (--autoplay): plays the game through the same input a person uses. Each frame,
// after the platform's input has arrived, it looks at the scene (where the player, the enemies and
// the finish are, what the menus show) and then only swipes (a touch it moves), holds and taps
// the level's buttons (by widget name, or their desktop keys while no widget takes the press) and
// taps the menus' buttons by name.
//
//   --autoplay        wins every level in order from the menu, returns to the menu after the
//                     last one (game over) and quits with status 0
//   --autoplay=lose   walks up to the enemies and stands in their fire until the level is lost,
//                     then goes back to the menu and quits with status 0
//   --autoplay=again  as --autoplay, but back in the menu it plays again, for as long as the run
//                     lasts (soak runs)
//
// A level guides it with an optional object "AutoplayRoute" whose children are the points it
// walks through in order; it stops to shoot every enemy it can see within range.

#include <memory>

namespace engine {
class Engine;
}

namespace game {

enum class AutoplayMode { Win, Lose };

void installAutoplay(engine::Engine& engine, AutoplayMode mode, bool again = false);

}  // namespace game
