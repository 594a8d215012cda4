#pragma once
// Where the shooter meets the level around it: the in-game menu's state, the win and loss
// reports, and the sound effects. One place, so that the player, the enemies and the bullets
// read the level the same way.
//
//   if (Gameplay::levelState() != NGameMenuState::Normal) return;   // paused, won, lost, loading
//   Gameplay::playSound("GUN");
//   Gameplay::reportWon();

#include "menus/NMenuState.h"
#include "platform/core/Math.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace Gameplay {

// The in-game menu's state; Normal when the scene has no in-game menu.
NGameMenuState levelState();
// OnWon() / OnLost() on the in-game menu.
void reportWon();
void reportLost();

// A shot: a copy of the bullet template and of the muzzle-flash template (gone after 1 s) at the
// muzzle, facing where it faces. Either template may be none. The player and the soldiers fire so.
// Returns the bullet made (none without a bullet template).
engine::Object* fireShot(engine::Engine& engine, const engine::Object* bullet, const engine::Object* flash, engine::Vec3 at,
              engine::Quat facing);

// A sound effect by name, at volume 1, through the scene's sound player.
void playSound(const std::string& name);
// A sound of the world at the volume given (a far enemy's shot is quieter), placed in stereo:
// pan -1 left of the listener .. 1 right.
void playSoundAt(const std::string& name, float volume, float pan = 0);

// Tests: watch the sounds that play (with the volume and pan of playSoundAt, 1 and 0 for the
// others); none stops watching.
void setSoundObserver(std::function<void(const std::string&)> observer);
void setVolumeObserver(std::function<void(const std::string&, float volume, float pan)> observer);
// Tests: a level state that stands in for the in-game menu's while set.
void setLevelStateOverride(std::optional<NGameMenuState> state);

}  // namespace Gameplay
