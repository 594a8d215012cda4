// The end of a run: the last level's win panel shows the run's summary, counts down on its menu
// button and goes back to the main menu by itself, on the real clock while the win panel holds the
// game's clock still. Levels are built by code under the shipped build list's names.
#include "GameplayWorld.h"
#include "gameplay/RunEnding.h"
#include "gameplay/RunRecord.h"
#include "localization/LocalizedLabel.h"

#include <gmock/gmock.h>

namespace {

using ::testing::EndsWith;

class RunEndingTest : public GameplayWorld {
protected:
    RunEndingTest() {
        world.loadBuildList();  // the shipped list: level3 is the last level
        for (const char* level : {"level2", "level3"})
            world.setSceneBuilder(level, [](engine::Engine& e) { e.instantiate(e.templateObject("GameMenu")); });
        world.setSceneBuilder("menu", [](engine::Engine& e) { e.createObject("MenuStandIn"); });
    }

    // Plays `level` and wins it after a run of 65 s, 3 hits and 1 miss.
    RunEnding& win(const char* level) {
        world.loadScene(level);
        frames(2);
        RunRecord::startRun();
        RunRecord::addPlayTime(65);
        for (int k = 0; k < 4; ++k) RunRecord::addShot();
        for (int k = 0; k < 3; ++k) RunRecord::addHit(true);
        EXPECT_NE(NGameMenu::Instance, nullptr);
        NGameMenu::Instance->OnWon();
        frames(1);
        return ending();
    }
    // The panel's parts, through the controllers' fields (the hidden ones are not found by name).
    static RunEnding& ending() { return *NGameMenu::Instance->object().getComponent<RunEnding>(); }
    static std::string menuText() { return ending().menuLabel->getComponent<LocalizedLabel>()->text; }
    static bool summaryShown() { return ending().summaryLabel->activeSelf(); }
};

TEST_F(RunEndingTest, TheLastWinShowsTheRunThenCountsDownOnTheMenuButtonAndGoesToTheMenu) {
    RunEnding& ending = win("level3");
    ASSERT_EQ(world.time().timeScale, 0) << "the win panel holds the game's clock";
    EXPECT_TRUE(ending.over());
    EXPECT_TRUE(summaryShown());
    EXPECT_EQ(ending.summaryLabel->getComponent<LocalizedLabel>()->keyString,
              "[run_time] 1:05   [kills] 3   [accuracy] 75%");
    EXPECT_TRUE(NGameMenu::Instance->menuButton->activeInHierarchy()) << "the way out is there at once";
    EXPECT_FALSE(NGameMenu::Instance->nextLevelButton->activeSelf());
    EXPECT_THAT(menuText(), EndsWith(" (10)"));
    frames(60 * 4 + 30);  // 4.5 s
    EXPECT_THAT(menuText(), EndsWith(" (6)"));
    EXPECT_EQ(world.activeSceneName(), "level3");
    frames(60 * 5);  // 9.5 s
    EXPECT_THAT(menuText(), EndsWith(" (1)"));
    EXPECT_EQ(world.activeSceneName(), "level3");
    frames(32);
    EXPECT_EQ(world.activeSceneName(), "menu") << "back to the main menu after ten seconds";
}

TEST_F(RunEndingTest, OtherWinsAndAPanelToldToStayDoNotLeaveByThemselves) {
    struct Case {
        const char* what;
        const char* level;
        float menuAfterSeconds;
        bool summary;
    };
    for (const Case& c : {Case{"a level before the last", "level2", 10, false}, Case{"told to stay", "level3", 0, true}}) {
        SCOPED_TRACE(c.what);
        world.setSceneBuilder(c.level, [&c](engine::Engine& e) {
            e.instantiate(e.templateObject("GameMenu")).getComponent<RunEnding>()->menuAfterSeconds = c.menuAfterSeconds;
        });
        RunEnding& ending = win(c.level);
        EXPECT_EQ(ending.over(), c.summary);
        EXPECT_EQ(summaryShown(), c.summary);
        frames(60 * 12);
        EXPECT_EQ(world.activeSceneName(), c.level);
        EXPECT_THAT(menuText(), ::testing::Not(EndsWith(")")));
    }
}

TEST_F(RunEndingTest, RestartingFromTheLastWinPanelEndsTheCountdown) {
    win("level3");
    frames(60);
    NGameMenu::Instance->OnRestartButton_Click();
    frames(2);
    ASSERT_EQ(world.activeSceneName(), "level3");
    EXPECT_FALSE(ending().over());
    frames(60 * 12);
    EXPECT_EQ(world.activeSceneName(), "level3") << "the level plays again";
}

}  // namespace
