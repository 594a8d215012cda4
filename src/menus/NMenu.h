#pragma once
// The main menu controller (scene 1).

#include "menus/NMenuState.h"
#include "platform/core/Component.h"

class NMenu : public engine::Component {
public:
    static inline NMenu* Instance = nullptr;  // the live menu controller

    NMenuState State() const { return st; }

private:
    NMenuState st = NMenuState::Normal;
};
