#pragma once
// How the music reads the two menus: whether the main menu controller is live, and the state of
// the live in-game menu, if any. By default it reads NMenu::Instance and NGameMenu::Instance;
// a test that has no menus of its own may put other readers in their place.
//
//   if (auto state = Audio::menus().gameMenuState(); state && *state == NGameMenuState::Pause) ...

#include "menus/NMenuState.h"

#include <functional>
#include <optional>

namespace Audio {

struct MenuView {
    std::function<bool()> mainMenuExists;
    std::function<std::optional<NGameMenuState>()> gameMenuState;  // none without an in-game menu
};

// The readers in use; resetMenus() puts the default ones back.
MenuView& menus();
void resetMenus();

}  // namespace Audio
