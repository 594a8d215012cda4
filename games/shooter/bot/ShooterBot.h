#pragma once
// The shooter's demo player in a level (--autoplay): walks the level's route, stops to shoot every
// soldier it can see within range, then walks to the finish; --autoplay=lose walks up to the
// soldiers and stands in their fire. It acts only through BotControls (swipes to turn, the
// Forward button held, the Fire button tapped); the template's Autoplay walks the menus.
//
// A level guides it with an optional object "AutoplayRoute" whose children are the points it
// walks through in order.
//
//   definition.makeBotStrategy = [] { return shooter::makeBot(); };

#include "app/Autoplay.h"

#include <memory>

namespace shooter {

std::unique_ptr<game::BotStrategy> makeBot();

}  // namespace shooter
