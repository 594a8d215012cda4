#pragma once
// Coin Run's demo player in a level (--autoplay): looks down the three lanes, keeps out of the
// lanes whose next obstacle is near, and prefers the lane with the most coins before its next
// obstacle; --autoplay=lose steers into the nearest obstacle instead. It acts only through
// BotControls, by tapping the level's Left and Right buttons (their keys A and D where the level
// shows no buttons); the template's Autoplay walks the menus.
//
//   definition.makeBotStrategy = [] { return runner::makeBot(); };

#include "app/Autoplay.h"

#include <memory>

namespace runner {

std::unique_ptr<game::BotStrategy> makeBot();

}  // namespace runner
