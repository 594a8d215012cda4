// The end of a run played by the executable, headless and scripted: a build list whose one level
// is won by walking into its finish, then the win panel goes back to the main menu by itself ten
// seconds later.
#include "app/GameProcess.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

using gametest::readFile;
using gametest::runGame;

// The player stands just short of an open finish (its goal is no kills), with the shipped in-game
// menu, weapon and bullets.
constexpr const char* kFinale = R"({"objects": [
  {"name": "Sun", "components": [{"type": "DirectionalLight"}]},
  {"name": "Finish", "tag": "Finish", "position": [0, 0.6, 1], "scale": [1.2, 1.2, 1.2], "components": [
    {"type": "Collider", "fields": {"shape": "box", "body": "static"}},
    {"type": "MeshRenderer", "fields": {"shape": "box", "color": [0.3, 0.9, 0.4]}}]},
  {"name": "player", "id": "player", "tag": "Player", "components": [
    {"type": "Collider", "fields": {"shape": "capsule", "radius": 0.35, "height": 1.7, "center": [0, 0.95, 0], "body": "blocked"}},
    {"type": "Player", "fields": {"Anim": "Weapon", "PulaPr": {"template": "PlayerBullet"}, "Vilet": "playerMuzzle",
                                  "Eff": {"template": "MuzzleFlash"}, "Finish": "Finish", "goal": 0}},
    {"type": "PlayerControls"}, {"type": "PlayerFeedback"}], "children": [
    {"name": "Camera", "position": [0, 1.55, 0], "components": [{"type": "Camera"}]},
    {"name": "Weapon", "position": [0.22, 1.28, 0.35], "components": [
      {"type": "Animator", "fields": {"controller": "Animators/Gun", "eventTarget": "player"}}], "children": [{"name": "Model"}]},
    {"name": "Muzzle", "id": "playerMuzzle", "position": [0.22, 1.3, 0.85]}]},
  {"name": "InGameMenu", "components": [{"type": "TemplatePlacer", "fields": {"prefab": {"template": "GameMenu"}}}]}]})";

class RunEndingRun : public ::testing::Test {
protected:
    RunEndingRun() {
        // The shipped content, its files linked, with a build list of the boot, the menu and the finale.
        const fs::path shipped(GAME_CONTENT_DIR);
        fs::create_directories(content / "scenes");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "scenes" && entry.path().filename() != "scenes.json")
                fs::create_directory_symlink(entry.path(), content / entry.path().filename());
        for (const char* scene : {"SceneCustomCode.json", "menu.json"}) fs::create_symlink(shipped / "scenes" / scene, content / "scenes" / scene);
        std::ofstream(content / "scenes.json") << R"({"scenes": ["SceneCustomCode", "menu", "finale"], "levels": ["finale"]})";
        std::ofstream(content / "scenes" / "finale.json") << kFinale;
        std::ofstream(folder / "walk.json") << R"([{"time": 1, "keyDown": "W", "comment": "walk into the finish"}])";
    }

    // The log of a headless run of `seconds` that plays the finale and walks into its finish.
    std::string play(const char* seconds) {
        const fs::path data = folder / ("data-" + std::string(seconds));
        const auto run = runGame("--headless --no-java --quiet --seconds " + std::string(seconds) + " --scene finale --script " +
                                 (folder / "walk.json").string() + " --content " + content.string() + " --data " + data.string());
        EXPECT_TRUE(run.exited && run.status == 0) << run.output;
        return readFile(data / "game.log");
    }

    engine::test::TempFolder folder{"run-ending"};
    fs::path content = folder / "content";
};

TEST_F(RunEndingRun, TheLastWinPanelGoesBackToTheMenuTenSecondsAfterTheWin) {
    // Won a moment after the walk begins, at 1 s: still on the panel at 10.5 s, in the menu by 12 s.
    const std::string early = play("10.5");
    EXPECT_THAT(early, ::testing::HasSubstr("LevelWin, parametr: nameLevel=finale"));
    EXPECT_THAT(early, ::testing::HasSubstr("GameOver, parametr: mode=Standard"));
    EXPECT_THAT(early, ::testing::Not(::testing::HasSubstr("back to the menu")));
    EXPECT_THAT(early, ::testing::Not(::testing::HasSubstr("[error]")));

    const std::string later = play("12");
    const std::size_t gameOver = later.find("GameOver"), back = later.find("RunEnding: the run is over, back to the menu");
    ASSERT_NE(gameOver, std::string::npos) << later;
    ASSERT_NE(back, std::string::npos) << later;
    EXPECT_LT(gameOver, back);
    const std::size_t menu = later.find("StartScene, parametr: sceneName=menu", back);
    EXPECT_NE(menu, std::string::npos) << "the menu scene starts after the return:\n" << later;
    EXPECT_EQ(later.find("nameButton=Menu"), std::string::npos) << "no button was pressed";
}

}  // namespace
