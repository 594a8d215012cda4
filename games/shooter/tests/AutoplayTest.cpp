// The shipped game played from boot by its demo player, headless: every level won in order with
// its analytics lines, game over, back to the menu and a clean exit; and a level lost on purpose.
#include "app/GameProcess.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gametest::readFile;
using gametest::levelEvents;
using gametest::runGame;

// Ten minutes of the headless clock at most: a level the demo player cannot win fails here.
constexpr const char* kTimeLimit = "--frames 36000";

TEST(Autoplay, WinsEveryLevelInOrderFromBootThenReturnsToTheMenuAndExitsCleanly) {
    engine::test::TempFolder data;
    const auto run = runGame(std::string("--headless --quiet --autoplay ") + kTimeLimit + " --data " + data.path().string());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = readFile(data / "game.log");
    EXPECT_THAT(levelEvents(log), ::testing::ElementsAre("StartLevel, parametr: nameLevel=level1, mode=Standard",
                                                         "LevelWin, parametr: nameLevel=level1, mode=Standard",
                                                         "StartLevel, parametr: nameLevel=level2, mode=Standard",
                                                         "LevelWin, parametr: nameLevel=level2, mode=Standard",
                                                         "StartLevel, parametr: nameLevel=level3, mode=Standard",
                                                         "LevelWin, parametr: nameLevel=level3, mode=Standard",
                                                         "GameOver, parametr: mode=Standard"));
    EXPECT_THAT(log, ::testing::HasSubstr("Autoplay: back in the menu, quitting"));
    EXPECT_THAT(log, ::testing::HasSubstr("nameButton=Play"));
    // The soldiers fight back: every level costs the demo player health on the way.
    for (const char* level : {"level1", "level2", "level3"}) {
        const std::string mark = std::string("Autoplay: left ") + level + " with health ";
        const std::size_t at = log.find(mark);
        ASSERT_NE(at, std::string::npos) << level;
        const float health = std::stof(log.substr(at + mark.size(), 4));
        EXPECT_GT(health, 0) << level;
        EXPECT_LT(health, 1.0f) << level << " was won at full health";
    }
    EXPECT_THAT(log, ::testing::HasSubstr("nameButton=NextLevel"));
}

TEST(Autoplay, LoseModeLosesTheFirstLevelAndGoesBackToTheMenu) {
    engine::test::TempFolder data;
    const auto run = runGame(std::string("--headless --quiet --autoplay=lose ") + kTimeLimit + " --data " + data.path().string());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = readFile(data / "game.log");
    EXPECT_THAT(levelEvents(log), ::testing::ElementsAre("StartLevel, parametr: nameLevel=level1, mode=Standard",
                                                         "LevelLose, parametr: nameLevel=level1, mode=Standard"));
    EXPECT_THAT(log, ::testing::HasSubstr("Autoplay: back in the menu, quitting"));
}

TEST(Autoplay, FramesStillCutTheRunShort) {
    engine::test::TempFolder data;
    const auto run = runGame("--headless --quiet --autoplay --frames 600 --data " + data.path().string());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    const std::string log = readFile(data / "game.log");
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("LevelWin")));
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("back in the menu")));
}

TEST(Autoplay, UnknownModeIsAMistakeOnTheCommandLine) {
    const auto run = runGame("--headless --autoplay=draw");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.output, ::testing::HasSubstr("--autoplay"));
}

}  // namespace
