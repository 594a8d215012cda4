// Runs the shooter's executable in its own process, with a small content folder of the shooter's
// components written by each test (a patrolling sentry, scene timers that switch scenes), and
// checks what a user or a script sees: the exit status, the terminal and the log file.
#include "app/GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
        write("scenes.json", R"({"scenes": ["first", "second"]})");
        write("scenes/first.json", R"({"objects": [
            {"name": "Sentry", "components": [
              {"type": "Patrol", "fields": {"points": [[0, 0, 0], [1, 0, 0]], "speed": 4}}]},
            {"name": "Director", "components": [{"type": "SceneTimer", "fields": {"seconds": 0.5}}]}]})");
        write("scenes/second.json", R"({"objects": [
            {"name": "Director", "components": [
              {"type": "SceneTimer", "fields": {"seconds": 0.5, "nextScene": "first"}}]}]})");
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(content / name) << text;
    }
    std::string paths() const { return "--content " + content.string() + " --data " + data.string(); }

    fs::path root, content, data;
};

TEST_F(GameExecutableTest, AHeadlessRunEndsAfterItsFramesAndLogsToTheDataFolder) {
    const GameRun run = runGame("--headless --no-java --frames 90 " + paths());
    EXPECT_EQ(run.status, 0) << run.output;
    // 90 frames are 1.5 s: the first scene hands over to the second after 0.5 s, and back after 1 s.
    EXPECT_NE(run.output.find("SceneTimer: loading scene 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("SceneTimer: loading first"), std::string::npos) << run.output;
    const std::string log = readFile(data / "game.log");
    EXPECT_NE(log.find("Patrol: Sentry reached point 1"), std::string::npos) << log;
    EXPECT_NE(log.find("game: exit status 0"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
}

TEST_F(GameExecutableTest, SecondsCountRealTimeOfTheHeadlessClock) {
    const GameRun run = runGame("--headless --no-java --quiet --seconds 0.6 " + paths());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");  // --quiet: the log goes to the file only
    const std::string log = readFile(data / "game.log");
    EXPECT_NE(log.find("SceneTimer: loading scene 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("SceneTimer: loading first"), std::string::npos) << log;
}

TEST_F(GameExecutableTest, AScriptedQuitEndsTheRunWithItsStatus) {
    write("quit.json", R"([{"frame": 10, "quit": 3}])");
    const GameRun run = runGame("--headless --no-java --frames 600 --script " + (content / "quit.json").string() + " " + paths());
    EXPECT_EQ(run.status, 3) << run.output;
}

TEST_F(GameExecutableTest, ABrokenSceneFileStopsWithTheFileObjectAndField) {
    write("scenes/first.json", R"({"objects": [{"name": "Sentry", "components": [
        {"type": "Patrol", "fields": {"speed": "fast"}}]}]})");
    const GameRun run = runGame("--headless --no-java --frames 5 " + paths());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("first.json"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Sentry"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("speed"), std::string::npos) << run.output;
}

}  // namespace
