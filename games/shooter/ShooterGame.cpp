// The shooter's record for the template: who it is, where its content is, what it registers and
// how its demo player plays a level.
#include "app/ContentCheck.h"
#include "app/GameDefinition.h"
#include "bot/ShooterBot.h"
#include "gameplay/Player.h"
#include "gameplay/Registration.h"

#include <sstream>

#ifndef GAME_CONTENT_DIR
#define GAME_CONTENT_DIR "content"
#endif

namespace game {

namespace {

// A level must hold as many enemies as its kill goal, or its finish never opens.
std::string checkKillGoal(const engine::SceneInfo& scene, const engine::json::Value& file) {
    const std::vector<FoundComponent> players = componentsOfType(scene, file, "Player");
    if (players.empty()) return "";
    const FoundComponent& player = players.front();
    const engine::json::Value* goalField = player.field("goal");
    const double goal = goalField && goalField->isNumber() ? goalField->asNumber() : Player::kDefaultGoal;
    const std::size_t enemies = componentsOfType(scene, file, "Prot").size();
    if (static_cast<double>(enemies) >= goal) return "";
    std::ostringstream fault;
    fault << player.where("goal") << "the level holds " << enemies << " enemies (objects with a Prot component), fewer than its goal "
          << goal << ": the finish would never open";
    return fault.str();
}

}  // namespace

const GameDefinition& linkedGame() {
    static const GameDefinition record{
        .name = "shooter",
        .windowTitle = "FPS game",
        .dataFolderId = "com.fpsgame.shooter",
        .bundleId = "com.fpsgame.shooter",
        .contentDir = GAME_CONTENT_DIR,
        // The menu's effects and music, and the levels' ambience.
        .preloadedClipFolders = {"Sounds", "Music", "Music/Menu", "Music/Game", "Ambience"},
        .registerComponents = [](engine::Registry& r) { Gameplay::registerGameplayComponents(r); },
        .makeBotStrategy = [] { return shooter::makeBot(); },
        .checkScene = checkKillGoal,
    };
    return record;
}

}  // namespace game
