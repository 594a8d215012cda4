#pragma once
// Keys that stand in for the level's on-screen buttons on a desktop: while the forward key is
// held the player's forward button is held, likewise back; the fire key taps the fire button.
//
//   {"type": "PlayerKeys", "fields": {"player": "player", "forwardKey": "W", "backKey": "S", "fireKey": "Space"}}

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"

class Player;

class PlayerKeys : public engine::Component {
public:
    Player* player = nullptr;  // none: the Player on this object
    engine::KeyCode forwardKey = engine::KeyCode::W;
    engine::KeyCode backKey = engine::KeyCode::S;
    engine::KeyCode fireKey = engine::KeyCode::Space;

    void onFrame() override;
};

void registerPlayerKeys(engine::Registry& registry);
