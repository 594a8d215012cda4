#pragma once
// The in-game menu controller of every level scene: the level's play, pause, win, loss and
// loading states with their time scales.

#include "menus/NMenuState.h"
#include "platform/core/Component.h"

class NGameMenu : public engine::Component {
public:
    static inline NGameMenu* Instance = nullptr;  // the live in-game menu

    NGameMenuState State() const { return st; }

private:
    NGameMenuState st = NGameMenuState::Normal;
};
