#pragma once
// Where the shooter meets the level around it: the in-game menu's state, the win and loss
// reports, and the sound effects. One place, so that the player, the enemies and the bullets
// read the level the same way.
//
//   if (Gameplay::levelState() != NGameMenuState::Normal) return;   // paused, won, lost, loading
//   Gameplay::playSound("GUN");
//   Gameplay::reportWon();

#include "menus/NMenuState.h"

#include <functional>
#include <optional>
#include <string>

namespace Gameplay {

// The in-game menu's state; Normal when the scene has no in-game menu.
NGameMenuState levelState();
// OnWon() / OnLost() on the in-game menu.
void reportWon();
void reportLost();

// A sound effect by name, at volume 1, through the scene's sound player.
void playSound(const std::string& name);

// Tests: watch the sounds that play; none stops watching.
void setSoundObserver(std::function<void(const std::string&)> observer);
// Tests: a level state that stands in for the in-game menu's while set.
void setLevelStateOverride(std::optional<NGameMenuState> state);

}  // namespace Gameplay
