// The game executable: `game --help` lists the options.
#include "app/Game.h"
#include "app/GameOptions.h"

int main(int argc, char** argv) {
    // Static, so that main has nothing to clean up and calls runGame directly: the browser build's
    // loop suspends the stack from main down to it (an exception landing pad here would hide it).
    static game::GameOptions options;
    if (auto status = game::parseCommandLine(argc, argv, options)) return *status;
    return game::runGame(options);
}
