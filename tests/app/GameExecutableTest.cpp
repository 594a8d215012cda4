// Runs the game executable in its own process, with a small content folder written by each test,
// and checks what a user sees when the game cannot start, and its help. (Runs through scenes that
// switch by themselves need a game's components: games/shooter/tests/ExecutableTest.cpp.)
#include "app/GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

using gametest::GameRun;
using gametest::readFile;
using gametest::runGame;

class GameExecutableTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("game-exe-" + std::to_string(getpid()));
        fs::remove_all(root);
        content = root / "content";
        data = root / "data";
        fs::create_directories(content / "scenes");
        write("scenes.json", R"({"scenes": ["first"]})");
        write("scenes/first.json", R"({"objects": [
            {"name": "Box", "components": [{"type": "MeshRenderer", "fields": {"shape": "box"}}]}]})");
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(content / name) << text;
    }
    std::string paths() const { return "--content " + content.string() + " --data " + data.string(); }

    fs::path root, content, data;
};

// The game's own content (boot scene, menu): the run ends after its frames, logging to the data folder.
TEST_F(GameExecutableTest, AHeadlessRunOfTheGamesContentEndsAfterItsFramesAndLogsToTheDataFolder) {
    const GameRun run = runGame("--headless --no-java --frames 90 --content " + std::string(GAME_CONTENT_DIR) + " --data " + data.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("StartScene, parametr: sceneName=menu"), std::string::npos) << "the boot scene hands over to the menu\n" << run.output;
    const std::string log = readFile(data / "game.log");
    EXPECT_NE(log.find("game: exit status 0"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
}

// The demo player through the game's levels: each won in the build list's order, game over after
// the last level though a credits scene follows it, then back to the menu; or the first one lost.
TEST_F(GameExecutableTest, TheDemoPlayerPlaysTheBuildListsLevelsAndTheCreditsAfterThemAreNoLevel) {
    struct Case {
        const char* mode;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"--autoplay", {"StartLevel, parametr: nameLevel=level1", "LevelWin, parametr: nameLevel=level1",
                        "StartLevel, parametr: nameLevel=level2", "LevelWin, parametr: nameLevel=level2", "GameOver, parametr: mode"}},
        {"--autoplay=lose", {"StartLevel, parametr: nameLevel=level1", "LevelLose, parametr: nameLevel=level1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove_all(data);
        const GameRun run = runGame(std::string("--headless --no-java --quiet --frames 6000 ") + c.mode + " --content " +
                                    GAME_CONTENT_DIR + " --data " + data.string());
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string log = readFile(data / "game.log");
        std::vector<std::string> events;
        for (std::size_t at = 0; (at = log.find("VoAnalytics: Event: ", at)) != std::string::npos;) {
            at += 20;
            const std::string line = log.substr(at, log.find('\n', at) - at);
            for (const char* kind : {"StartLevel", "LevelWin", "LevelLose", "GameOver"})
                if (line.rfind(kind, 0) == 0) events.push_back(line);
        }
        ASSERT_EQ(events.size(), c.events.size()) << log;
        for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].rfind(c.events[i], 0), 0u) << events[i];
        EXPECT_EQ(log.find("nameLevel=credits"), std::string::npos) << "the credits are no level";
        EXPECT_NE(log.find("Autoplay: back in the menu, quitting"), std::string::npos) << log;
    }
}

TEST_F(GameExecutableTest, StartUpFailuresGiveOneLineAndAFailureStatus) {
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* message;
    };
    fs::create_directories(root / "blocked");
    std::ofstream(root / "blocked" / "file") << "x";  // a file where the data folder should go
    const Case cases[] = {
        {"missing content", "--content " + (root / "nowhere").string() + " --data " + data.string(), 1,
         "content folder not found"},
        {"content without a build list", "--content " + data.string() + " --data " + (root / "d2").string(), 1,
         "has no scenes.json"},
        {"data folder under a file", "--content " + content.string() + " --data " + (root / "blocked" / "file" / "d").string(),
         1, "cannot create the data folder"},
        {"bad screen", "--screen 12x " + paths(), 2, "--screen"},
        {"unknown language", "--language Klingon " + paths(), 2, "unknown language \"Klingon\""},
        {"unknown platform", "--platform toaster " + paths(), 2, "--platform"},
        {"bad date", "--date 2026-02-30 " + paths(), 2, "--date"},
        {"unknown orientation", "--orientation Sideways " + paths(), 2, "--orientation"},
        {"not a number", "--frames many " + paths(), 2, "--frames"},
        {"unknown option", "--fly " + paths(), 2, "fly"},
    };
    fs::create_directories(data);
    for (const Case& c : cases) {
        const GameRun run = runGame("--headless --no-java --frames 5 " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << "\n" << run.output;
    }
}

TEST_F(GameExecutableTest, HelpListsTheOptions) {
    const GameRun run = runGame("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--content", "--data", "--headless", "--frames", "--seconds", "--script", "--screen",
                               "--platform", "--language", "--offline", "--plugin-script", "--no-java"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

}  // namespace
