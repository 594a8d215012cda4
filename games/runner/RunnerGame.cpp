// Coin Run's record for the template: who it is, where its content is, what it registers and how
// its demo player plays a level.
#include "app/GameDefinition.h"
#include "bot/RunnerBot.h"
#include "gameplay/Runner.h"

#ifndef GAME_CONTENT_DIR
#define GAME_CONTENT_DIR "content"
#endif

namespace game {

const GameDefinition& linkedGame() {
    static const GameDefinition runner{
        .name = "runner",
        .windowTitle = "Coin Run",
        .dataFolderId = "com.fpsgame.runner",
        .bundleId = "com.fpsgame.runner",
        .contentDir = GAME_CONTENT_DIR,
        .preloadedClipFolders = {"Sounds", "Music", "Music/Menu", "Music/Game"},
        .registerComponents = [](engine::Registry& r) { Runner::registerRunnerComponents(r); },
        .makeBotStrategy = [] { return runner::makeBot(); },
    };
    return runner;
}

}  // namespace game
