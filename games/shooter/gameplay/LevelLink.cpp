/*
 * Routes gameplay calls to two singletons, the in-game menu and the sound player, and tolerates
 * the absence of either. Three file-scope variables hold the two sound observers and an optional
 * level state; every caller shares them, and they stay as set until a setter replaces them. Sounds
 * reach the observers first and the player after, so they are seen even where nothing can play
 * them.
 */
#include "gameplay/LevelLink.h"

#include "audio/SoundPlayer.h"
#include "menus/NGameMenu.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace Gameplay {

namespace {
std::function<void(const std::string&)> soundObserver;
std::function<void(const std::string&, float, float)> volumeObserver;
std::optional<NGameMenuState> stateOverride;

NGameMenu* menu(const char* operation) {
    if (!NGameMenu::Instance) engine::log::warning(std::string("Player: no in-game menu to call ") + operation);
    return NGameMenu::Instance;
}
}  // namespace

NGameMenuState levelState() {
    // The override wins even over a live menu; setting an empty optional hands the answer back to
    // the menu.
    if (stateOverride) return *stateOverride;
    return NGameMenu::Instance ? NGameMenu::Instance->State() : NGameMenuState::Normal;
}

void reportWon() {
    if (NGameMenu* m = menu("OnWon")) m->OnWon();
}

void reportLost() {
    if (NGameMenu* m = menu("OnLost")) m->OnLost();
}

engine::Object* fireShot(engine::Engine& engine, const engine::Object* bullet, const engine::Object* flash, engine::Vec3 at,
                         engine::Quat facing) {
    engine::Object* made = bullet ? &engine.instantiate(*bullet, at, facing) : nullptr;
    // The flash is scheduled for removal here, while the bullet goes to the caller with no time
    // limit set.
    if (flash) engine.destroy(engine.instantiate(*flash, at, facing), 1.0f);
    return made;
}

void playSound(const std::string& name) {
    if (soundObserver) soundObserver(name);
    if (volumeObserver) volumeObserver(name, 1, 0);
    if (SoundPlayer::Instance) SoundPlayer::Instance->Play(name, 1);
}

void playSoundAt(const std::string& name, float volume, float pan) {
    if (soundObserver) soundObserver(name);
    if (volumeObserver) volumeObserver(name, volume, pan);
    if (SoundPlayer::Instance) SoundPlayer::Instance->PlayPlaced(name, volume, pan);
}

void setSoundObserver(std::function<void(const std::string&)> observer) { soundObserver = std::move(observer); }
void setVolumeObserver(std::function<void(const std::string&, float, float)> observer) { volumeObserver = std::move(observer); }
void setLevelStateOverride(std::optional<NGameMenuState> state) { stateOverride = state; }

}  // namespace Gameplay
