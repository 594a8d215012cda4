#pragma once
// The states of the two menus. Other components read them through NMenu::Instance and
// NGameMenu::Instance.

#include <cstdint>

enum class NMenuState : std::int32_t {
    Update = 0,    // the update-notice screen is shown
    Normal = 1,    // the menu with Play, Exit and Settings
    Settings = 2,  // the settings panel with Back and the sound and music toggles
    Loading = 3,   // only the loading indicator is shown
    Exit = 4,      // the exit-offer screen is shown
};

enum class NGameMenuState : std::int32_t {
    Normal = 0,   // playing
    Pause = 1,
    Win = 2,
    Loss = 3,
    Loading = 4,
};
