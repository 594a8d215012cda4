// Coin Run's record for the template: who it is, where its content is, what it registers and how
// its demo player plays a level.
#include "app/ContentCheck.h"
#include "app/GameDefinition.h"
#include "bot/RunnerBot.h"
#include "gameplay/Runner.h"

#include <sstream>

#ifndef GAME_CONTENT_DIR
#define GAME_CONTENT_DIR "content"
#endif

namespace game {

namespace {

// A level must hold as many coins as its coin goal, or it can never be won.
std::string checkCoinGoal(const engine::SceneInfo& scene, const engine::json::Value& file) {
    const std::vector<FoundComponent> runners = componentsOfType(scene, file, "Runner");
    if (runners.empty()) return "";
    const FoundComponent& runner = runners.front();
    const engine::json::Value* goalField = runner.field("coinGoal");
    const double goal = goalField && goalField->isNumber() ? goalField->asNumber() : Runner::RunnerController::kDefaultCoinGoal;
    const std::size_t coins = componentsOfType(scene, file, "Coin").size();
    if (static_cast<double>(coins) >= goal) return "";
    std::ostringstream fault;
    fault << runner.where("coinGoal") << "the level holds " << coins << " coins (objects with a Coin component), fewer than its goal "
          << goal << ": it could never be won";
    return fault.str();
}

}  // namespace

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
        .checkScene = checkCoinGoal,
    };
    return runner;
}

}  // namespace game
