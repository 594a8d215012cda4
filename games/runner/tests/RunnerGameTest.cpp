// Coin Run as a player meets it, in its own process: its bot wins both levels from the menu with
// their analytics lines and quits; a lost run loses the first level; the executable carries the
// runner's components and no other game's, and its content passes the designers' check.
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

constexpr const char* kTimeLimit = "--frames 20000";

TEST(CoinRun, TheBotWinsBothLevelsFromTheMenuThenQuits) {
    engine::test::TempFolder data;
    const auto run = runGame(std::string("--headless --quiet --autoplay --seed 5 ") + kTimeLimit + " --data " + data.path().string());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = readFile(data / "game.log");
    EXPECT_THAT(levelEvents(log), ::testing::ElementsAre("StartLevel, parametr: nameLevel=run1, mode=Standard",
                                                         "LevelWin, parametr: nameLevel=run1, mode=Standard",
                                                         "StartLevel, parametr: nameLevel=run2, mode=Standard",
                                                         "LevelWin, parametr: nameLevel=run2, mode=Standard",
                                                         "GameOver, parametr: mode=Standard"));
    EXPECT_THAT(log, ::testing::HasSubstr("Runner: reached the finish with"));
    EXPECT_THAT(log, ::testing::HasSubstr("LootAppend, parametr: name=coins,volume="));
    EXPECT_THAT(log, ::testing::HasSubstr("Autoplay: back in the menu, quitting"));
}

TEST(CoinRun, TheLosingBotCrashesInTheFirstLevel) {
    engine::test::TempFolder data;
    const auto run = runGame(std::string("--headless --quiet --autoplay=lose ") + kTimeLimit + " --data " + data.path().string());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = readFile(data / "game.log");
    EXPECT_THAT(levelEvents(log), ::testing::ElementsAre("StartLevel, parametr: nameLevel=run1, mode=Standard",
                                                         "LevelLose, parametr: nameLevel=run1, mode=Standard"));
    EXPECT_THAT(log, ::testing::HasSubstr("Runner: ran into an obstacle"));
}

TEST(CoinRun, ItsExecutableCarriesTheRunnerAndNoOtherGame) {
    const auto run = runGame("--list-components");
    ASSERT_EQ(run.status, 0) << run.output;
    // A type's line is its name and its description ("Runner: The Coin Run runner: ..."); fields are indented.
    for (const char* own : {"Runner", "Coin", "NMenu", "NGameMenu", "MeshRenderer"})
        EXPECT_THAT(run.output, ::testing::HasSubstr(std::string("\n") + own + ": ")) << own;
    for (const char* other : {"Player", "Prot", "Pula", "SplineMove"})
        EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr(std::string("\n") + other + ": "))) << other;
}

TEST(CoinRun, ItsContentPassesTheCheck) {
    const auto run = runGame("--check-content");
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
