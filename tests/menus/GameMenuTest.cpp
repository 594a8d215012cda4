// The in-game menu in a level built by code: states and time scales, Escape, the forced pause from
// the ad hub, win and loss with the lock store, and where its buttons go.
#include "menus/MenusFixture.h"

#include "ads/Ad.h"
#include "analytics/SafeAnalytics.h"
#include "menus/NGameMenu.h"
#include "menus/NMenu.h"

#include <gtest/gtest.h>

namespace {

// Builds two levels from code with one shared builder, starts one by its build index and drives
// NGameMenu through its click handlers, Escape and the ad hub's events. The results are read from
// the menu's state, the engine's time scale, the log and the widgets that can be found by name. A
// scene change asked for by a button takes effect in the next frame, so tests run a frame before
// they read the active scene. The end events, the lock switches of NMenu and the preferences
// outlive a scene, so they are reset between tests or between the cases of one test.
struct LevelRefs {
    NGameMenu* menu = nullptr;
};

// Adds the level builders and an end event counter to MenusFixture. The base is set up first and
// torn down last, so this class works on a fixture that is standing.
class GameMenu : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        // Captures nothing and gets the engine as its argument, so the same function can build
        // both levels.
        auto level = [](engine::Engine& e) {
            engine::Object& root = e.createObject("UI Root");
            root.addComponent<engine::UIRoot>();
            engine::Object& tw = widgetObject(e, "TemplateWidget", &root);
            widgetObject(e, "UserWidget", &root);
            engine::Object& banner = widgetObject(e, "Banner", &root);
            engine::Object& holder = e.createObject("GameMenu");
            auto* m = holder.addComponent<NGameMenu>();
            auto* b = holder.addComponent<BannerSetup>();
            b->menuWidget = tw.getComponent<engine::UIWidget>();
            b->bannerWidget = banner.getComponent<engine::UIWidget>();
            m->DebugMode = true;
            m->pauseButton = &widgetObject(e, "PauseButton", &tw);
            m->menuButton = &widgetObject(e, "Menu", &tw);
            m->restartButton = &widgetObject(e, "Restart", &tw);
            m->playBackButton = &widgetObject(e, "Resume", &tw);
            m->nextLevelButton = &widgetObject(e, "NextLevel", &tw);
            m->winLabel = &widgetObject(e, "WinLabel", &tw);
            m->lossLabel = &widgetObject(e, "LossLabel", &tw);
            m->loadingIndicator = &widgetObject(e, "Loading", &tw);
            m->controlWidget = &widgetObject(e, "Controls", &tw);
            m->notifyWidget = &widgetObject(e, "Notify", &tw);
            m->buttonBGSprite = &widgetObject(e, "ButtonBG", &tw);
            m->pauseDim = &widgetObject(e, "PauseDim", &tw);
        };
        builders["level1"] = level;
        builders["level2"] = level;
        SafeAnalytics::EndEvent.subscribe(this, &GameMenu::countEnd);
    }
    void TearDown() override {
        // The event is static and would keep a pointer to this fixture after its end.
        SafeAnalytics::EndEvent.unsubscribe(this, &GameMenu::countEnd);
        // Both switches are static; left on, they would change the results of later tests.
        NMenu::SetLockedLevels(false);
        NMenu::SetAutoUnlock(false);
        MenusFixture::TearDown();
    }
    void countEnd() { ++endEvents; }

    // Takes a build index: 2 is level1 and 3 is level2. The first frame makes the switch, the
    // second is the menu's own first frame. The returned reference is good until the scene is
    // left, so fetch it anew after each load.
    NGameMenu& startLevel(int index) {
        engine.loadFirstScene();
        engine.loadScene(index);
        engine.runFrame();
        engine.runFrame();
        return *NGameMenu::Instance;
    }
    // find passes over inactive objects, so a hidden widget reads as not shown. A misspelt name
    // does too, which matters for the EXPECT_FALSE checks.
    bool shown(const char* name) { return engine.find(name) != nullptr; }

    int endEvents = 0;
};

TEST_F(GameMenu, StartsPlayingWithTheControlsAndThePauseButtonOnAPhone) {
    NGameMenu& m = startLevel(2);
    EXPECT_EQ(m.State(), NGameMenuState::Normal);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    for (const char* name : {"PauseButton", "Controls", "Notify"}) EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"Menu", "Restart", "Resume", "NextLevel", "WinLabel", "LossLabel", "Loading", "ButtonBG"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_EQ(engine::device().sleepTimeout(), engine::SleepTimeout::NeverSleep);
}

TEST_F(GameMenu, OnTheDesktopThePauseButtonNeverShows) {
    // Set before the level starts, so the menu sees the desktop from its first frame.
    engine::device().setPlatform(engine::RuntimePlatform::DesktopPlayer);
    startLevel(2);
    EXPECT_FALSE(shown("PauseButton"));
}

TEST_F(GameMenu, PauseAndResumeRestoreTheTimeScaleInForceBeforeThePause) {
    NGameMenu& m = startLevel(2);
    // A value other than 1, so a resume that simply set the scale to 1 would fail.
    engine.time().timeScale = 0.5f;
    m.OnPauseButton_Click();
    EXPECT_EQ(m.State(), NGameMenuState::Pause);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0);
    for (const char* name : {"Menu", "Restart", "Resume", "Notify", "ButtonBG"}) EXPECT_TRUE(shown(name)) << name;
    m.OnPlayBackButton_Click();
    EXPECT_EQ(m.State(), NGameMenuState::Normal);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.5f);
    EXPECT_TRUE(logged("Change NGameMenu State to Normal (from Pause)"));
}

TEST_F(GameMenu, TheSceneIsDimmedBehindThePausePanelAndInNoOtherState) {
    NGameMenu& m = startLevel(2);
    EXPECT_FALSE(shown("PauseDim")) << "playing";
    m.OnPauseButton_Click();
    EXPECT_TRUE(shown("PauseDim")) << "paused";
    m.OnPlayBackButton_Click();
    EXPECT_FALSE(shown("PauseDim")) << "resumed";
    m.OnWon();
    EXPECT_FALSE(shown("PauseDim")) << "won: the win panel has its own backing";
}

TEST_F(GameMenu, EscapePausesResumesAndLeavesTheWinScreenForTheMenu) {
    NGameMenu& m = startLevel(2);
    pressEscape();
    EXPECT_EQ(m.State(), NGameMenuState::Pause);
    pressEscape();
    EXPECT_EQ(m.State(), NGameMenuState::Normal);
    m.OnWon();
    pressEscape();
    // The state changes at once, but the scene is switched in the next frame.
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "menu");
}

TEST_F(GameMenu, ABannerClickForcesAPauseAfterATenthOfASecondThenBlocksForOneAndAHalfSeconds) {
    NGameMenu& m = startLevel(2);
    VoEvents::Ad::Banner::OnBannerClick();
    // Three frames at 60 a second are 0.05 s, half of the delay; the 0.1 s that follow take it to
    // 0.15 s.
    frames(3);
    EXPECT_EQ(m.State(), NGameMenuState::Normal);  // 0.1 s have not passed yet
    seconds(0.1);
    EXPECT_EQ(m.State(), NGameMenuState::Pause);
    EXPECT_TRUE(logged("ForcePause called"));

    // While paused the block does not run out; a click then does nothing.
    frames(180);  // three seconds of real time, none of game time
    // The block is counted in game time, and the pause has set the time scale to 0, so the three
    // seconds above take nothing off it.
    EXPECT_TRUE(m.forcePauseBlocked());
    VoEvents::Ad::Banner::OnBannerClick();
    frames(20);
    EXPECT_EQ(m.State(), NGameMenuState::Pause);

    m.OnPlayBackButton_Click();
    seconds(1.0);
    // One second into the block of 1.5 s. The 0.3 s that follow are longer than the delay of 0.1
    // s, so a Normal state at 1.3 s shows that the event was dropped and not merely late.
    VoEvents::Ad::Interstitial::OnInterstitialImpression();  // within the block
    seconds(0.3);
    EXPECT_EQ(m.State(), NGameMenuState::Normal);
    // Takes the time since the resume to 1.8 s, past the end of the block.
    seconds(0.5);
    EXPECT_FALSE(m.forcePauseBlocked());
    VoEvents::Ad::Interstitial::OnInterstitialImpression();  // after it
    seconds(0.2);
    EXPECT_EQ(m.State(), NGameMenuState::Pause);
}

TEST_F(GameMenu, ALeftLevelNoLongerFollowsTheAdHub) {
    startLevel(2);
    engine.loadScene("menu");
    frames(2);
    EXPECT_EQ(NGameMenu::Instance, nullptr);
    VoEvents::Ad::Banner::OnBannerClick();  // would reach a removed menu if it were still subscribed
    frames(10);
    // The list itself is empty, so the menu has unsubscribed and does not just ignore the click.
    EXPECT_EQ(VoEvents::Ad::Banner::Click.count(), 0u);
}

TEST_F(GameMenu, WinningUnlocksTheNextLevelAndTheLastLevelAlsoReportsGameOver) {
    struct Case {
        int level;
        bool locked, autoUnlock;
        bool nextShown;
        int endEvents;
        bool unlocked3;
    };
    // Level 2 has a successor, so the win is one end event and level 3 is unlocked. Level 3 is the
    // last: a second end event reports game over and there is no next button. With locked levels
    // the win unlocks the next one only if autoUnlock is on.
    for (const Case& c : {Case{2, false, false, true, 1, true}, Case{3, false, false, false, 2, false},
                          Case{2, true, false, false, 1, false}, Case{2, true, true, true, 1, true}}) {
        // Unlocked levels are kept in the preferences, so the result of the previous case would
        // carry over.
        engine::prefs().deleteAll();
        endEvents = 0;
        NMenu::SetLockedLevels(c.locked);
        NMenu::SetAutoUnlock(c.autoUnlock);
        NGameMenu& m = startLevel(c.level);
        m.OnWon();
        EXPECT_EQ(m.State(), NGameMenuState::Win);
        EXPECT_FLOAT_EQ(engine.time().timeScale, 0);
        EXPECT_TRUE(shown("WinLabel"));
        EXPECT_EQ(shown("NextLevel"), c.nextShown) << c.level << c.locked << c.autoUnlock;
        EXPECT_EQ(endEvents, c.endEvents) << c.level;
        // isLevelLocked answers true once the level has been unlocked, so true is the expected
        // value after a win that opens it.
        EXPECT_EQ(NMenu::isLevelLocked(3), c.unlocked3) << c.level << c.locked << c.autoUnlock;
    }
}

// A scene after the levels (credits) is no level: winning the last level is game over and offers
// no next level, unless the build list names the credits as that level's next scene; the list's
// order, not the scenes' places, says which level follows which.
TEST_F(GameMenu, TheBuildListSaysWhereEachLevelLeadsAndACreditsSceneAfterThemIsNoLevel) {
    struct Case {
        const char* name;
        std::vector<engine::LevelInfo> levels;
        int won;              // build index of the level won
        bool nextShown;
        int endEvents;        // the level's win, and game over after the last level
        const char* loaded;   // by the next-level button
        int unlocked;         // build index unlocked by the win, -1 none
    };
    // In the last case level2 (index 3) leads to level1 (index 2), so winning 3 unlocks 2, and
    // there is one end event because level1 is the last in the list. Where the last level names
    // the credits, game over and the next button come together.
    const Case cases[] = {
        {"LastLevelBeforeTheCredits", {{"level1", "level2"}, {"level2", ""}}, 3, false, 2, nullptr, -1},
        {"FirstLevel", {{"level1", "level2"}, {"level2", ""}}, 2, true, 1, "level2", 3},
        {"LastLevelLeadingToTheCredits", {{"level1", "level2"}, {"level2", "credits"}}, 3, true, 2, "credits", 4},
        {"LevelsInTheirOwnOrder", {{"level2", "level1"}, {"level1", ""}}, 3, true, 1, "level1", 2},
    };
    builders["credits"] = [](engine::Engine& e) { e.createObject("Thanks"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::prefs().deleteAll();
        endEvents = 0;
        engine.setBuildList({{0, "SceneCustomCode", ""}, {1, "menu", ""}, {2, "level1", ""}, {3, "level2", ""}, {4, "credits", ""}},
                            c.levels);
        // Registered after the new build list, which is what brings in the credits scene.
        engine.setSceneBuilder("credits", [this](engine::Engine& e) { builders["credits"](e); });
        NGameMenu& m = startLevel(c.won);
        m.OnWon();
        EXPECT_EQ(shown("NextLevel"), c.nextShown);
        EXPECT_EQ(endEvents, c.endEvents);
        // Checks all three scenes after the menu, so an unlock of the wrong one is noticed too.
        // With -1 no index matches and none may be unlocked.
        for (int index = 2; index <= 4; ++index) EXPECT_EQ(NMenu::isLevelLocked(index), index == c.unlocked) << index;
        if (!c.loaded) continue;
        m.OnNextLevelButton_Click();
        frames(1);
        EXPECT_EQ(engine.activeSceneName(), c.loaded);
    }
}

TEST_F(GameMenu, TheButtonsLoadTheMenuTheSameLevelOrTheNextOne) {
    struct Case {
        void (NGameMenu::*press)();
        const char* scene;
    };
    for (const Case& c : {Case{&NGameMenu::OnMenuButton_Click, "menu"}, Case{&NGameMenu::OnRestartButton_Click, "level1"},
                          Case{&NGameMenu::OnNextLevelButton_Click, "level2"}}) {
        // Every press leaves the level, so each case starts a new one and takes the new menu.
        NGameMenu& m = startLevel(2);
        m.OnWon();
        (m.*c.press)();
        EXPECT_EQ(m.State(), NGameMenuState::Loading);
        EXPECT_TRUE(shown("Loading"));
        frames(1);
        EXPECT_EQ(engine.activeSceneName(), c.scene);
    }
}

TEST_F(GameMenu, ALossShowsTheLossScreenWithItsTimeScale) {
    NGameMenu& m = startLevel(2);
    // Differs from the 0 of a win and the 1 of normal play, so the value can only come from this
    // field.
    m.lossTimeScale = 0.25f;
    m.OnLost();
    EXPECT_EQ(m.State(), NGameMenuState::Loss);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.25f);
    EXPECT_TRUE(shown("LossLabel"));
    EXPECT_FALSE(shown("NextLevel"));
    EXPECT_EQ(endEvents, 1);
}

TEST_F(GameMenu, ATargetThatIsNoSceneIsRefusedWithAnError) {
    NGameMenu& m = startLevel(2);
    m.SetNextLevel(3);
    // There is no scene 9: the call logs an error and the target stays at 3.
    m.SetNextLevel(9);
    EXPECT_EQ(m.NextLevel(), 3);
    EXPECT_TRUE(logged("Level 9 not found!"));
    m.SetNextLevelName("nowhere");
    EXPECT_TRUE(logged("Level nowhere not found!"));
    EXPECT_EQ(m.NextLevelName(), "");
}

TEST_F(GameMenu, WhileHiddenEscapeDoesNothing) {
    NGameMenu& m = startLevel(2);
    // Hiding does not change the state, it only makes the menu deaf to Escape; after ShowAll the
    // same key pauses.
    m.HideAll();
    pressEscape();
    EXPECT_EQ(m.State(), NGameMenuState::Normal);
    m.ShowAll();
    pressEscape();
    EXPECT_EQ(m.State(), NGameMenuState::Pause);
}

}  // namespace
