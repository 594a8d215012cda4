// The shooter's record for the template: who it is, where its content is, what it registers and
// how its demo player plays a level.
#include "app/GameDefinition.h"
#include "bot/ShooterBot.h"
#include "gameplay/Registration.h"

#ifndef GAME_CONTENT_DIR
#define GAME_CONTENT_DIR "content"
#endif

namespace game {

const GameDefinition& linkedGame() {
    static const GameDefinition record{
        .name = "shooter",
        .windowTitle = "FPS game",
        .dataFolderId = "com.fpsgame.shooter",
        .bundleId = "com.fpsgame.shooter",
        .contentDir = GAME_CONTENT_DIR,
        // The menu's effects and music.
        .preloadedClipFolders = {"Sounds", "Music", "Music/Menu", "Music/Game"},
        .registerComponents = [](engine::Registry& r) { Gameplay::registerGameplayComponents(r); },
        .makeBotStrategy = [] { return shooter::makeBot(); },
    };
    return record;
}

}  // namespace game
