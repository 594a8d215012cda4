// The game executable: `game --help` lists the options.
#include "app/Game.h"
#include "app/GameOptions.h"

int main(int argc, char** argv) {
    game::GameOptions options;
    if (auto status = game::parseCommandLine(argc, argv, options)) return *status;
    return game::runGame(options);
}
