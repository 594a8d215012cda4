/*
 * Connects gameplay code to the in-game menu: the level state is read from it, a won or lost level
 * is reported by calling an operation by name, and sound names go to an observer. The observer and
 * the state override are shared by the whole program.
 */
#include "gameplay/LevelLink.h"

#include "menus/NGameMenu.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace Gameplay {

namespace {
std::function<void(const std::string&)> soundObserver;
std::optional<NGameMenuState> stateOverride;

void callMenu(const char* operation) {
    NGameMenu* menu = NGameMenu::Instance;
    if (!menu) {
        engine::log::warning(std::string("Player: no in-game menu to call ") + operation);
        return;
    }
    menu->engine().callOperation(menu->object(), operation);
}
}  // namespace

NGameMenuState levelState() {
    // The override wins even while a menu exists; with neither, the level counts as Normal.
    if (stateOverride) return *stateOverride;
    return NGameMenu::Instance ? NGameMenu::Instance->State() : NGameMenuState::Normal;
}

void reportWon() { callMenu("OnWon"); }
void reportLost() { callMenu("OnLost"); }

void playSound(const std::string& name) {
    if (soundObserver) soundObserver(name);
}

void setSoundObserver(std::function<void(const std::string&)> observer) { soundObserver = std::move(observer); }
void setLevelStateOverride(std::optional<NGameMenuState> state) { stateOverride = state; }

}  // namespace Gameplay
