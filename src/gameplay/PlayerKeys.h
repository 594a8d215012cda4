#pragma once
// Keys that stand in for the level's on-screen buttons on a desktop: while the forward key is
// held the player's forward button is held, likewise back; the fire key taps the fire button.
//
//   {"type": "PlayerKeys", "fields": {"player": "player", "forwardKey": "W", "backKey": "S", "fireKey": "Space"}}

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"

#include <string>

class Player;

class PlayerKeys : public engine::Component {
public:
    Player* player = nullptr;  // none: the Player on this object
    std::string forwardKey = "W";  // key names, as engine::parseKeyName reads them
    std::string backKey = "S";
    std::string fireKey = "Space";

    void onStart() override;
    void onFrame() override;

private:
    engine::KeyCode forward_ = engine::KeyCode::None, back_ = engine::KeyCode::None, fire_ = engine::KeyCode::None;
};

void registerPlayerKeys(engine::Registry& registry);
