#include "gameplay/LevelLink.h"

#include "audio/SoundPlayer.h"
#include "menus/NGameMenu.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace Gameplay {

namespace {
std::function<void(const std::string&)> soundObserver;
std::optional<NGameMenuState> stateOverride;

NGameMenu* menu(const char* operation) {
    if (!NGameMenu::Instance) engine::log::warning(std::string("Player: no in-game menu to call ") + operation);
    return NGameMenu::Instance;
}
}  // namespace

NGameMenuState levelState() {
    if (stateOverride) return *stateOverride;
    return NGameMenu::Instance ? NGameMenu::Instance->State() : NGameMenuState::Normal;
}

void reportWon() {
    if (NGameMenu* m = menu("OnWon")) m->OnWon();
}

void reportLost() {
    if (NGameMenu* m = menu("OnLost")) m->OnLost();
}

void playSound(const std::string& name) {
    if (soundObserver) soundObserver(name);
    if (SoundPlayer::Instance) SoundPlayer::Instance->Play(name, 1);
}

void setSoundObserver(std::function<void(const std::string&)> observer) { soundObserver = std::move(observer); }
void setLevelStateOverride(std::optional<NGameMenuState> state) { stateOverride = state; }

}  // namespace Gameplay
