#pragma once
// Binds the in-game menu's control buttons to the player: while "Forward" or "Backward" is held
// the player walks, a press of "Fire" asks for a shot. The buttons come with the menu's template,
// so they are found by name when the level starts rather than named in the level file.
//
//   {"type": "PlayerControls", "fields": {"forwardButton": "Forward", "backButton": "Backward", "fireButton": "Fire"}}

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

class PlayerControls : public engine::Component {
public:
    engine::Object* player = nullptr;  // none: this object
    std::string forwardButton = "Forward";
    std::string backButton = "Backward";
    std::string fireButton = "Fire";

    void onStart() override;
};

void registerPlayerControls(engine::Registry& registry);
