#pragma once
// The game as a program: picks the platform backends from the options, loads the build list and
// the first scene, and runs the main loop until something asks to quit.
//
//   game::GameOptions options;                     // GameOptions.h
//   return game::runGame(options, game);           // the process's exit status (game: GameDefinition.h)

#include "app/GameDefinition.h"
#include "app/GameOptions.h"

namespace game {

// Registers every component type of the template, the kit and the game with the reflection
// registry, so that scene files can name them.
void registerAllComponents(const GameDefinition& game);

// Runs the game and returns the exit status: the one the game asked for when it quit (0 when it
// ran out its --frames or --seconds), 1 when it could not start.
int runGame(const GameOptions& options, const GameDefinition& game);

}  // namespace game
