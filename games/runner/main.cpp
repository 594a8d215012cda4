// Coin Run's executable: `game --help` lists the options.
#include "app/GameDefinition.h"

int main(int argc, char** argv) { return game::runGameMain(argc, argv, game::linkedGame()); }
