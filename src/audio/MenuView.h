#pragma once
// How the music reads the two menus, through a door of its own: whether the main menu controller
// is live, and which screen the live in-game menu shows, if any. The menus install the readers
// when they register (menus/Registration.cpp), so that the audio folder never reaches up into
// them; a test that has no menus of its own may put other readers in their place.
//
//   if (auto screen = Audio::menus().levelScreen(); screen && *screen == Audio::LevelScreen::Paused) ...

#include <functional>
#include <optional>

namespace Audio {

// The in-game menu's screens, as the music tells them apart.
enum class LevelScreen { Playing, Paused, Won, Lost, Loading };

struct MenuView {
    std::function<bool()> mainMenuExists;
    std::function<std::optional<LevelScreen>()> levelScreen;  // none without an in-game menu
};

// The readers in use. Until the menus install theirs, there are no menus.
MenuView& menus();
// The readers that resetMenus() puts back; the menus install theirs once, at registration.
void setDefaultMenus(MenuView view);
void resetMenus();

}  // namespace Audio
