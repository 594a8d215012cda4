// The main menu in a scene built by code, with the update notice and the exit offer; the banner
// layout and loading visuals; the volume bars; the localized labels.
#include "menus/MenusFixture.h"

#include "audio/UserSettings.h"
#include "ads/VoEvents.h"
#include "audio/VolumeBar.h"
#include "config/VoConfigRecords.h"
#include "localization/LocalizedLabel.h"
#include "menus/BannerSetup.h"
#include "menus/FakeUpdate.h"
#include "menus/NMenu.h"
#include "platform/random/Random.h"
#include "platform/resources/Resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <fstream>

namespace {

using VoConfigsParser::VoBuildParamsInside;
using VoConfigsParser::VoProjectInfoInside;

// loc.xml with English and Korean and these lines (key, English text).
void writeLoc(const std::filesystem::path& content, const std::vector<std::pair<std::string, std::string>>& lines) {
    // Succeeds if the folder is already there, and the stream below truncates, so a test may call
    // this again to replace the lines written in SetUp.
    std::filesystem::create_directories(content / "Resources");
    std::ofstream out(content / "Resources" / "loc.xml");
    out << R"(<?xml version="1.0" encoding="utf-8"?><body><Languages><English tag="en"/><Korean tag="ko"/></Languages><Text>)";
    // Key and text go into the XML as they are, so they must not contain markup characters. The
    // Korean text is the English one with " ko" added.
    for (const auto& [key, text] : lines) out << "<Line text=\"" << key << "\"><en>" << text << "</en><ko>" << text << " ko</ko></Line>";
    out << "</Text></body>";
}

// Builds the main menu with its update notice and exit offer. A test sets the two flags at the end
// of the class first and then calls startMenu, because buildMenu reads them while the scene is
// being built.
class MainMenu : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        VoBuildParamsInside::language = VoConfigsParser::TextList{std::string("EN")};
        VoProjectInfoInside::availableLanguages = VoConfigsParser::TextList{std::string("EN"), std::string("KO")};
        // Not one of the placeholder names, so start-up does not log the error about the build
        // file.
        VoBuildParamsInside::bundle = "com.fpsgame.shooter";
        writeLoc(folder.path(), {{"fake_0", "One"}, {"fake_1", "Two"}, {"fake_2", "Three"}, {"play", "Play"}});
        engine::setResources(std::make_shared<engine::Resources>(folder.path().string()));
        // Captures this, so the builder reads the flags when the scene is loaded and not when it
        // is registered. The same holds for every later load of the menu within one test.
        builders["menu"] = [this](engine::Engine& e) { buildMenu(e); };
    }
    void TearDown() override {
        engine::setResources(nullptr);
        // InitComplete is static and marks the first visit as done. Left set, it would make the
        // next test's menu start as a later visit and leave out the update notice.
        NMenu::InitComplete = false;
        Localizator::isInited = false;
        MenusFixture::TearDown();
    }

    // The menu, BannerSetup and FakeExitLogics share one object that stands outside the UI root,
    // so they stay active while TemplateWidget or the offer's widget is hidden.
    void buildMenu(engine::Engine& e) {
        engine::Object& holder = e.createObject("Menu");
        NMenu* m = holder.addComponent<NMenu>();
        m->DebugMode = true;
        m->FakeUpdateTest = fakeUpdateTest;
        m->FakeUpdateUsed = fakeUpdateUsed;
        BannerSetup* banner = holder.addComponent<BannerSetup>();
        engine::Object& root = e.createObject("UI Root");
        root.addComponent<engine::UIRoot>();
        engine::Object& tw = widgetObject(e, "TemplateWidget", &root);
        widgetObject(e, "UserWidget", &root);
        engine::Object& update = widgetObject(e, "FakeUpdateWidget", &root);
        widgetObject(e, "FakeExitWidget", &root);
        holder.addComponent<FakeExitLogics>()->DebugMode = true;  // where the shipped menu has it
        engine::Object& strip = widgetObject(e, "Banner", &root);
        banner->menuWidget = tw.getComponent<engine::UIWidget>();
        banner->bannerWidget = strip.getComponent<engine::UIWidget>();
        engine::Object& status = e.createObject("Status");
        // The label hangs below the update widget and so appears and disappears with it.
        status.setParent(&update, false);
        auto* view = update.addComponent<FakeUpdateInterface>();
        view->LoadingLabel = status.addComponent<engine::UILabel>();
        auto* logics = update.addComponent<FakeUpdateLogics>();
        logics->Interface = view;
        // Seconds for which each status line stands in test mode; the times in the tests below are
        // worked out from it.
        logics->TestTime = 0.5f;
        m->playButton = &widgetObject(e, "Play", &tw);
        m->exitButton = &widgetObject(e, "Exit", &tw);
        m->settingsButton = &widgetObject(e, "Settings", &tw);
        m->backButton = &widgetObject(e, "Back", &tw);
        m->SettingsPanel = &widgetObject(e, "SettingsPanel", &tw);
        // The sound and music buttons are children of the settings panel, so hiding the panel
        // hides them as well, whatever their own state is.
        m->soundEnabledButton = &widgetObject(e, "SoundOn", m->SettingsPanel);
        m->soundDisabledButton = &widgetObject(e, "SoundOff", m->SettingsPanel);
        m->musicEnabledButton = &widgetObject(e, "MusicOn", m->SettingsPanel);
        m->musicDisabledButton = &widgetObject(e, "MusicOff", m->SettingsPanel);
        m->LoadingIndicator = &widgetObject(e, "Loading", &tw);
        // A sprite with no field pointing to it, for the test of the aspect rule that the menu
        // gives to the sprites below it.
        engine::Object& sprite = e.createObject("Logo");
        sprite.setParent(&tw, false);
        sprite.addComponent<engine::UISprite>();
    }

    // The returned reference belongs to the scene just loaded; after another load the menu has to
    // be taken from NMenu::Instance again.
    NMenu& startMenu() {
        engine.loadFirstScene();
        engine.loadScene("menu");
        engine.runFrame();  // the switch
        engine.runFrame();  // the menu's first frame
        return *NMenu::Instance;
    }
    // find passes over inactive objects, so this tells a visible widget from a hidden one. A
    // misspelt name reads as hidden.
    bool shown(const char* name) { return engine.find(name) != nullptr; }
    // Reads the notice's progress from the log: the prefix "Change status to " is 17 characters
    // long, and what follows it is the status line.
    std::vector<std::string> statusLines() const {
        std::vector<std::string> out;
        for (const auto& m : sink->messages())
            if (m.rfind("Change status to ", 0) == 0) out.push_back(m.substr(17));
        return out;
    }

    bool fakeUpdateTest = false;
    bool fakeUpdateUsed = true;
};

TEST_F(MainMenu, TheFirstVisitShowsTheNoticeInTestModeLineByLineThenTheMenu) {
    fakeUpdateTest = true;
    NMenu& m = startMenu();
    EXPECT_EQ(m.State(), NMenuState::Update);
    EXPECT_TRUE(shown("FakeUpdateWidget"));
    EXPECT_FALSE(shown("TemplateWidget"));
    // The first visit counts as done while the notice is still on the screen.
    EXPECT_TRUE(NMenu::InitComplete);
    // The sequence takes 3 x 0.5 s + 1 s = 2.5 s. At 2.4 s it is still running, and the further
    // 0.4 s below take it to 2.8 s, past the end.
    seconds(2.4);  // three lines of 0.5 s, then one second
    EXPECT_EQ(m.State(), NMenuState::Update);
    EXPECT_THAT(statusLines(), ::testing::ElementsAre("One", "Two", "Three"));
    EXPECT_FALSE(logged("End Fake Update."));
    seconds(0.4);
    EXPECT_TRUE(logged("End Fake Update."));
    EXPECT_EQ(m.State(), NMenuState::Normal);
    EXPECT_FALSE(shown("FakeUpdateWidget"));
    for (const char* name : {"TemplateWidget", "UserWidget", "Play", "Exit", "Settings"}) EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"Back", "SettingsPanel", "Loading"}) EXPECT_FALSE(shown(name)) << name;
}

// Outside test mode and with no ad bridge asking, the notice is started and ended within start-up:
// both log lines appear, but no status line in between.
TEST_F(MainMenu, WithoutTheAdBridgeAskingTheNoticeEndsAtOnce) {
    NMenu& m = startMenu();
    EXPECT_EQ(m.State(), NMenuState::Normal);
    EXPECT_TRUE(logged("NMenu: Start Fake Update"));
    EXPECT_TRUE(logged("NMenu: End Fake Update"));
    EXPECT_THAT(statusLines(), ::testing::IsEmpty());
}

TEST_F(MainMenu, WithoutAFirstLineTheNoticeEndsBeforeAnythingIsShown) {
    fakeUpdateTest = true;
    // The lines are counted from fake_0, so with that one missing fake_1 is not reached and the
    // list is empty.
    writeLoc(folder.path(), {{"fake_1", "Two"}});
    NMenu& m = startMenu();
    EXPECT_EQ(m.State(), NMenuState::Normal);
    EXPECT_THAT(statusLines(), ::testing::IsEmpty());
}

TEST_F(MainMenu, ALaterVisitGoesStraightToTheMenu) {
    fakeUpdateTest = true;
    startMenu();
    engine.loadScene("level1");
    frames(2);
    // Drops the log of the first visit, which did contain the start of the notice.
    sink->clear();
    engine.loadScene("menu");
    frames(2);
    // Instance is dereferenced below, so the test has to stop here if there is no menu.
    ASSERT_NE(NMenu::Instance, nullptr);
    EXPECT_EQ(NMenu::Instance->State(), NMenuState::Normal);
    EXPECT_TRUE(logged("NMenu: Continue Next Load"));
    EXPECT_FALSE(logged("NMenu: Start Fake Update"));
    EXPECT_FALSE(shown("FakeUpdateWidget"));
}

TEST_F(MainMenu, SettingsBackAndEscapeMoveBetweenTheStates) {
    NMenu& m = startMenu();
    m.OnSettingsButton_Click();
    EXPECT_EQ(m.State(), NMenuState::Settings);
    for (const char* name : {"SettingsPanel", "Back", "SoundOn", "MusicOn"}) EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"Play", "SoundOff", "MusicOff"}) EXPECT_FALSE(shown(name)) << name;
    // The button that is visible while sound is on switches it off, and the two buttons change
    // places.
    m.OnSoundEnabledButton_Click();
    EXPECT_FALSE(UserSettings::SoundEnabled());
    EXPECT_TRUE(shown("SoundOff"));
    EXPECT_FALSE(shown("SoundOn"));
    // One step back at a time: from the settings Escape returns to the menu, and from the menu it
    // quits.
    pressEscape();
    EXPECT_EQ(m.State(), NMenuState::Normal);
    m.Hide();
    pressEscape();
    EXPECT_FALSE(engine::device().quitRequested());  // hidden: Escape does nothing
    m.Show();
    pressEscape();  // Exit: no exit offer without the ad bridge
    EXPECT_TRUE(engine::device().quitRequested());
}

TEST_F(MainMenu, TheExitOfferShowsInTestModeAndReturnTwiceLeavesTheMenuNormal) {
    fakeUpdateTest = true;
    NMenu& m = startMenu();
    // Outlasts the notice, which takes 2.5 s; before that the menu is in the Update state.
    seconds(3);
    m.OnExitButton_Click();
    EXPECT_EQ(m.State(), NMenuState::Exit);
    EXPECT_TRUE(shown("FakeExitWidget"));
    EXPECT_FALSE(shown("TemplateWidget"));
    FakeExitLogics& exit = *engine.find("Menu")->getComponent<FakeExitLogics>();
    // Return acts after one second. A second press during that time must do no harm: both presses
    // end the offer, which gives two log lines, and the menu still ends up in Normal.
    exit.Return();
    exit.Return();
    // 0.9 s is just short of that second, and the 0.2 s below take it to 1.1 s.
    seconds(0.9);
    EXPECT_EQ(m.State(), NMenuState::Exit);
    seconds(0.2);
    EXPECT_EQ(loggedCount("NMenu: End Fake Exit"), 2);
    EXPECT_EQ(m.State(), NMenuState::Normal);
    EXPECT_FALSE(shown("FakeExitWidget"));
    EXPECT_TRUE(shown("TemplateWidget"));
}

// For the second between the Return press and the menu, the press reads as taken: the button
// keeps its pressed look after the finger has left and a bar fills across it with the time.
TEST_F(MainMenu, WhileReturnIsActedOnTheButtonStaysPressedAndABarFills) {
    fakeUpdateTest = true;
    NMenu& m = startMenu();
    seconds(3);
    engine::Object& returnButton = widgetObject(engine, "OfferReturn", engine.find("FakeExitWidget"));
    auto* look = returnButton.addComponent<ButtonEventControl>();
    look->pressedScale = {0.9f, 0.9f, 1};
    engine::Object& bar = widgetObject(engine, "ReturnProgress", &returnButton);
    // Starts hidden; the bar has to be shown by the press itself.
    bar.setActive(false);
    auto* progress = bar.addComponent<engine::UISlider>();
    progress->interactive = false;
    progress->foreground = widgetObject(engine, "ReturnFill", &bar).getComponent<engine::UIWidget>();
    FakeExitLogics& exit = *engine.find("Menu")->getComponent<FakeExitLogics>();
    // Both fields are optional: the other exit tests leave them unset and Return works there too.
    exit.returnButton = look;
    exit.returnProgress = progress;
    m.OnExitButton_Click();
    engine.runFrame();

    // The button's own bindings: pressed when the touch begins, released when it ends, then the click.
    look->OnPress();
    // The release comes before Return, as in a real click, so the button is already back at its
    // own size when the offer takes hold of it and has to be given the pressed look again.
    look->OnRelease();
    exit.Return();
    EXPECT_TRUE(exit.returning());
    EXPECT_EQ(returnButton.transform().localScale, (engine::Vec3{0.9f, 0.9f, 1}));
    EXPECT_TRUE(bar.activeSelf());
    // Below any value the bar can have, so the first comparison passes.
    float last = -1;
    for (const double at : {0.25, 0.5, 0.75}) {
        seconds(0.25);
        SCOPED_TRACE(at);
        EXPECT_EQ(m.State(), NMenuState::Exit);
        EXPECT_EQ(returnButton.transform().localScale, (engine::Vec3{0.9f, 0.9f, 1})) << "pressed all the while";
        // The wait lasts one second, so the value equals the time passed: 0.25 after a quarter of
        // a second. The tolerance of 0.03 is a little under two frames at 60 a second.
        EXPECT_NEAR(progress->value, at, 0.03);
        EXPECT_GT(progress->value, last);
        last = progress->value;
    }
    look->OnRelease();  // a stray release (another finger) does not end the pressed look early
    EXPECT_EQ(returnButton.transform().localScale, (engine::Vec3{0.9f, 0.9f, 1}));
    // Takes the time since the press to 1.05 s, past the one second.
    seconds(0.3);
    EXPECT_EQ(m.State(), NMenuState::Normal);
    EXPECT_FALSE(exit.returning());
    EXPECT_EQ(returnButton.transform().localScale, engine::Vec3::one()) << "back to its own size for the next time";
    EXPECT_FALSE(bar.activeSelf());
    // Set back along with the look, so the next offer starts with an empty bar.
    EXPECT_EQ(progress->value, 0);
}

TEST_F(MainMenu, UntickingTheOfferQuitsWithoutAskingForAnAdvert) {
    fakeUpdateTest = true;
    NMenu& m = startMenu();
    seconds(3);
    m.OnExitButton_Click();
    FakeExitLogics& exit = *engine.find("Menu")->getComponent<FakeExitLogics>();
    // The offer starts ticked, so one change unticks it.
    exit.OfferValueChanged();
    EXPECT_TRUE(logged("FakeExit: Change offer value to False"));
    EXPECT_FALSE(exit.offerTicked());
    // Removes earlier lines, so the search below covers just what CloseApp logs.
    sink->clear();
    exit.CloseApp();
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_EQ(engine::device().exitStatus(), 0);
    // A request for an advert would show up in the log under this name, so its absence there
    // stands for no request.
    for (const auto& line : sink->messages()) EXPECT_EQ(line.find("showInterstitialOnExit"), std::string::npos) << line;
}

TEST_F(MainMenu, WithoutTheUpdateNoticeExitAlwaysQuits) {
    fakeUpdateUsed = false;
    fakeUpdateTest = true;  // would offer the exit screen if the notice were used
    NMenu& m = startMenu();
    EXPECT_EQ(m.State(), NMenuState::Normal);
    m.OnExitButton_Click();
    EXPECT_TRUE(engine::device().quitRequested());
}

TEST_F(MainMenu, PlayLoadsTheNextSceneOrTheNamedOne) {
    NMenu& m = startMenu();
    m.OnPlayButton_Click();
    EXPECT_EQ(m.State(), NMenuState::Loading);
    EXPECT_TRUE(shown("Loading"));
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "level1");

    NMenu::SetNextLevel(7);
    // There is no scene 7: the call logs an error and the number keeps its former value.
    EXPECT_TRUE(logged("Level 7 not found!"));
    EXPECT_EQ(NMenu::NextLevel(), 1);
    // A name takes precedence over the number, so Play goes to level2 although the number still
    // leads elsewhere.
    NMenu::SetNextLevelName("level2");
    engine.loadScene("menu");
    frames(1);
    // m belongs to the menu that was left, so the new one is taken from Instance.
    NMenu::Instance->OnPlayButton_Click();
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "level2");
    // The name is static and would decide where Play leads in later tests.
    NMenu::SetNextLevelName("");
}

// The build list's levels: Play starts the first of them, wherever it stands in the list, and
// "lockedLevels" / "autoUnlock" are the menu's rules until code sets them.
TEST_F(MainMenu, PlayStartsTheBuildListsFirstLevelAndTheListGivesTheLockRules) {
    // level2 is the last scene but the first level, as nothing leads to it and it leads to level1.
    // Play must therefore skip level1, the scene right after the menu.
    engine.setBuildList({{0, "SceneCustomCode", ""}, {1, "menu", ""}, {2, "level1", ""}, {3, "level2", ""}},
                        {{"level2", "level1"}, {"level1", ""}}, {.lockedLevels = true, .autoUnlock = true});
    EXPECT_TRUE(NMenu::LockedLevels());
    EXPECT_TRUE(NMenu::AutoUnlock());
    NMenu& m = startMenu();
    m.OnPlayButton_Click();
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "level2");
    // Overrides just this rule; lockedLevels still comes from the build list, as the last check
    // shows.
    NMenu::SetAutoUnlock(false);
    EXPECT_FALSE(NMenu::AutoUnlock()) << "code wins over the build list";
    EXPECT_TRUE(NMenu::LockedLevels());
}

TEST_F(MainMenu, TheLockStoreSurvivesARestart) {
    // isLevelLocked answers true for a level that has been unlocked, so it is false here and true
    // after UnlockLevel.
    EXPECT_FALSE(NMenu::isLevelLocked(3));
    NMenu::UnlockLevel(3);
    NMenu::UnlockLevel("level2");
    // A new object on the same file has to read what the first one wrote, which stands in for a
    // new run of the game.
    engine::setPrefs(std::make_shared<engine::SqlitePreferences>(folder / "prefs.sqlite"));  // reopened
    EXPECT_TRUE(NMenu::isLevelLocked(3));
    EXPECT_TRUE(NMenu::isLevelLocked("level2"));
    // Another level stays untouched, so the answers above do not come from a store that says yes
    // to everything.
    EXPECT_FALSE(NMenu::isLevelLocked(4));
}

TEST_F(MainMenu, APlaceholderBundleIsReportedAndStartUpGoesOn) {
    // The first name is recognised as a placeholder despite its capitals and the blanks around it;
    // the last one is a proper bundle and must not be reported.
    for (const char* bundle : {" Test.TEST.test ", "com.company.template", "com.fpsgame.shooter"}) {
        sink->clear();
        // Makes each round a first visit again, since the check belongs to the first start-up.
        NMenu::InitComplete = false;
        VoBuildParamsInside::bundle = bundle;
        NMenu& m = startMenu();
        EXPECT_EQ(logged("FATAL ERROR: You need to provide valid vo_builds.txt!"), std::string(bundle) != "com.fpsgame.shooter") << bundle;
        // The error is only logged: the menu comes up as usual.
        EXPECT_EQ(m.State(), NMenuState::Normal);
    }
}

TEST_F(MainMenu, SpritesInTheMenuKeepTheirAspectFromTheSideThatFitsTheOrientation) {
    struct Case {
        int w, h;
        engine::AspectRatioSource rule;
    };
    // A square screen counts as landscape here: 800 x 800 gives BasedOnHeight.
    for (const Case& c : {Case{720, 1280, engine::AspectRatioSource::BasedOnWidth}, Case{1280, 720, engine::AspectRatioSource::BasedOnHeight},
                          Case{800, 800, engine::AspectRatioSource::BasedOnHeight}}) {
        // The size is set before the scene loads, because the menu sets the rule when it starts.
        engine::device().setScreenSize(c.w, c.h);
        startMenu();
        EXPECT_EQ(engine.find("Logo")->getComponent<engine::UISprite>()->aspectRatioSource, c.rule) << c.w << "x" << c.h;
    }
}

// --- Banner layout and loading visuals ---

TEST(BannerLayout, TheStripIsSixteenPercentOfTheShorterSideTruncated) {
    struct Case {
        int manualHeight, width, height, units;
    };
    // Arguments are manualHeight, width and height. For 1280, 1280 x 720 the strip is 0.16 x 720 =
    // 115.2 pixels; a pixel is 1280 / 720 units, which makes 204.8 units, cut to 204. For 1280,
    // 720 x 1280 a pixel is one unit and 115.2 becomes 115.
    for (const Case& c : {Case{1280, 720, 1280, 115}, Case{1280, 1280, 720, 204}, Case{720, 1000, 1000, 115}, Case{720, 1280, 720, 115}})
        EXPECT_EQ(BannerSetup::BannerUnits(c.manualHeight, c.width, c.height), c.units) << c.width << "x" << c.height;
}

TEST_F(MainMenu, ShowingAndHidingTheBannerMovesTheThreeOffsetsAndTheStrip) {
    engine::device().setScreenSize(720, 1280);
    engine::Object& root = engine.createObject("Root");
    root.addComponent<engine::UIRoot>()->manualHeight = 1280;
    auto* menu = widgetObject(engine, "MenuArea", &root).getComponent<engine::UIWidget>();
    auto* user = widgetObject(engine, "UserArea", &root).getComponent<engine::UIWidget>();
    auto* strip = widgetObject(engine, "Strip", &root).getComponent<engine::UIWidget>();
    // An odd starting value that makes it visible whether the user widget was touched.
    user->setBottomOffset(7);
    auto* banner = engine.createObject("Banner").addComponent<BannerSetup>();
    banner->menuWidget = menu;
    banner->bannerWidget = strip;
    banner->uiRoot = root.getComponent<engine::UIRoot>();

    banner->SetBanner(true);  // no user widget set: it is left alone
    EXPECT_EQ(menu->bottomOffset(), 115);
    EXPECT_EQ(strip->topOffset(), 115);
    EXPECT_EQ(user->bottomOffset(), 7);
    EXPECT_TRUE(strip->object().activeSelf());
    banner->SetBanner(false);
    EXPECT_EQ(user->bottomOffset(), 7);

    // With the widget set, ShowBanner writes the same 115 units to it as to the menu.
    banner->userWidget = user;
    banner->ShowBanner();
    EXPECT_EQ(user->bottomOffset(), 115);
    // Hiding sets the offsets to 0 and does not bring back what was there before: the user widget
    // had 7.
    banner->HideBanner();
    EXPECT_EQ(menu->bottomOffset(), 0);
    EXPECT_EQ(user->bottomOffset(), 0);
    EXPECT_EQ(strip->topOffset(), 0);
    EXPECT_FALSE(strip->object().activeSelf());
}

// A root scaled by the shorter side: the strip is 16 % of the shorter side in pixels either way.
TEST_F(MainMenu, OnARootScaledByTheShorterSideTheStripKeepsItsShareOfTheShorterSide) {
    struct Case {
        int width, height, units;
    };
    // manualHeight now stands for the shorter side, so the strip is 0.16 x 720 = 115.2 units, cut
    // to 115, for every screen size.
    for (const Case& c : {Case{720, 1280, 115}, Case{1280, 720, 115}, Case{1080, 2340, 115}}) {
        engine::device().setScreenSize(c.width, c.height);
        engine::Object& root = engine.createObject("Root");
        auto* ui = root.addComponent<engine::UIRoot>();
        ui->manualHeight = 720;
        ui->shorterSide = true;
        auto* menu = widgetObject(engine, "MenuArea", &root).getComponent<engine::UIWidget>();
        auto* banner = engine.createObject("Banner").addComponent<BannerSetup>();
        banner->menuWidget = menu;
        banner->uiRoot = ui;
        banner->ShowBanner();
        EXPECT_EQ(menu->bottomOffset(), c.units) << c.width << "x" << c.height;
        // Checks the result in pixels with one unit as tolerance, since the units are cut to a
        // whole number. For 1080 x 2340 a unit is 1.5 pixels: 115 x 1.5 = 172.5 against 0.16 x
        // 1080 = 172.8.
        EXPECT_NEAR(static_cast<float>(menu->bottomOffset()) * ui->unitToPixels(), 0.16f * std::min(c.width, c.height),
                    ui->unitToPixels())
            << c.width << "x" << c.height;
    }
}

TEST_F(MainMenu, SmartBasedOnFollowsTheOrientation) {
    auto* sprite = engine.createObject("Sprite").addComponent<engine::UISprite>();
    auto* smart = engine.createObject("Smart").addComponent<SmartBasedOn>();
    smart->targetWidget = sprite;
    struct Case {
        int w, h;
        engine::AspectRatioSource rule;
    };
    // A square screen leaves the sprite Free, unlike the rule for the menu's own sprites, where a
    // square counts as landscape.
    for (const Case& c : {Case{1280, 720, engine::AspectRatioSource::BasedOnHeight}, Case{720, 1280, engine::AspectRatioSource::Free},
                          Case{900, 900, engine::AspectRatioSource::Free}}) {
        engine::device().setScreenSize(c.w, c.h);
        // The component stays the same while the size changes, so the rule has to be worked out
        // again in a running scene and not just at the start.
        engine.runFrame();
        EXPECT_EQ(sprite->aspectRatioSource, c.rule) << c.w << "x" << c.h;
    }
}

TEST_F(MainMenu, WithNoIntervalTheBackgroundDrawsANewTargetEveryFrameAndResetsToWhite) {
    engine::Object& o = engine.createObject("Back");
    auto* tex = o.addComponent<engine::UITexture>();
    tex->color = {0.2f, 0.2f, 0.2f, 1};
    auto* back = o.addComponent<LoadingBackgroundColor>();
    // With a longest interval of 0 the delay is 0 as well, so every frame is due for a new target.
    back->MaxInterval = 0;
    engine.runFrame();
    for (int i = 0; i < 5; ++i) {
        engine.runFrame();
        // The change is stamped with real time, not game time; the cast matches the precision in
        // which it is stored.
        EXPECT_FLOAT_EQ(back->lastChange(), static_cast<float>(engine.time().realtimeSinceStartup));
        EXPECT_EQ(back->currentDelay(), 0);
    }
    EXPECT_NE(tex->color, (engine::Color{0.2f, 0.2f, 0.2f, 1}));  // it moved toward the targets
    // White comes back at once, without another frame, and not the grey that the texture had at
    // first.
    back->setEnabled(false);
    EXPECT_EQ(tex->color, (engine::Color{1, 1, 1, 1}));
}

// The update notice's background drifts between calm colours: whatever targets the random draws
// pick, no frame shows a colour of high saturation or one too dark or too bright behind the white
// status line; and it still fades (small steps each frame) and still changes colour.
TEST_F(MainMenu, TheUpdateBackgroundFadesBetweenCalmColoursOnly) {
    // Saturation and value as in the HSV model: the value is the largest channel, and saturation
    // is the spread of the channels divided by it. For 0.2, 0.3, 0.4 that is 0.2 / 0.4 = 0.5 and
    // 0.4. Black would divide by zero and counts as 0.
    const auto saturationAndValue = [](engine::Color c) {
        const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        return std::pair{hi > 0 ? (hi - lo) / hi : 0.0f, hi};
    };
    // Checks the palette itself first, so a bad colour in it is reported here and not as a strange
    // frame further down.
    for (const engine::Color& c : LoadingBackgroundColor::calmColors()) {
        const auto [s, v] = saturationAndValue(c);
        EXPECT_LE(s, 0.4f + 1e-3f);
        EXPECT_GE(v, 0.35f);
        EXPECT_LE(v, 0.47f);
    }
    // Set seeds make the random draws repeatable, so a failure can be run again with the seed
    // named in the trace.
    for (const std::uint64_t seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        engine::random().seed(seed);
        engine::Object& o = engine.createObject("Back");
        auto* tex = o.addComponent<engine::UITexture>();
        // Starts on a calm colour; from white the first frames would already break the limits on
        // brightness.
        tex->color = LoadingBackgroundColor::calmColors().front();
        auto* back = o.addComponent<LoadingBackgroundColor>();
        // Short, so that many targets fall within the 600 frames, which are ten seconds.
        back->MaxInterval = 0.4f;
        // Kept as tuples because a set needs an ordering, which tuples bring with them.
        std::set<std::tuple<float, float, float>> targets;
        engine::Color previous = tex->color;
        float travelled = 0;
        for (int frame = 0; frame < 600; ++frame) {
            engine.runFrame();
            targets.insert({back->target().r, back->target().g, back->target().b});
            const auto [s, v] = saturationAndValue(tex->color);
            ASSERT_LE(s, 0.4f + 1e-3f) << "frame " << frame;
            // Lower than the 0.35 of the palette, because a blend can be darker than both its
            // ends: halfway between 0.4, 0.25, 0.25 and 0.25, 0.25, 0.4 the largest channel is
            // 0.325.
            ASSERT_GE(v, 0.2f) << "frame " << frame;
            ASSERT_LE(v, 0.47f) << "frame " << frame;
            // Sum of the changes in the three channels since the last frame; the limit of 0.02
            // tells a fade from a jump.
            const float step = std::abs(tex->color.r - previous.r) + std::abs(tex->color.g - previous.g) + std::abs(tex->color.b - previous.b);
            ASSERT_LE(step, 0.02f) << "a jump at frame " << frame;
            travelled += step;
            previous = tex->color;
        }
        EXPECT_GE(targets.size(), 4u) << "the background drifts between several colours";
        // Rules out a background that passes every limit above by standing still.
        EXPECT_GT(travelled, 0.3f) << "and it moves";
        // The frame after destroy completes the removal, so the old background is gone before the
        // next seed is set and cannot use up draws from the shared generator.
        engine.destroy(o);
        engine.runFrame();
    }
}

TEST_F(MainMenu, IndicatorsSpinAboutTheirForwardAxisOnTheGameClock) {
    engine::Object& o = engine.createObject("Spinner");
    // Degrees per second of game time, so a second gives a quarter turn.
    o.addComponent<LoadingRotate>()->speed = 90;
    frames(60);  // one second: it starts and turns in its first frame
    const engine::Vec3 up = o.transform().rotation() * engine::Vec3::up();
    // A quarter turn puts the up vector on the x axis; abs accepts either direction of spin.
    EXPECT_NEAR(std::abs(up.x), 1, 1e-3);  // turned a quarter about forward
    EXPECT_NEAR(up.y, 0, 1e-3);
    // The forward axis must not move, which shows that the turn is about this axis and no other.
    const engine::Vec3 forward = o.transform().forward();
    EXPECT_NEAR(forward.z, 1, 1e-4);
}

TEST_F(MainMenu, AHeldButtonKeepsItsPressedLookUntilLetGo) {
    engine::Object& o = engine.createObject("Button");
    auto* look = o.addComponent<ButtonEventControl>();
    look->pressedScale = {0.9f, 0.9f, 1};
    look->OnPress();
    look->Hold(true);
    // While held, the release has no visible effect; Hold(false) then brings back the button's own
    // size.
    look->OnRelease();
    EXPECT_EQ(o.transform().localScale, (engine::Vec3{0.9f, 0.9f, 1}));
    look->Hold(false);
    EXPECT_EQ(o.transform().localScale, engine::Vec3::one());
    look->OnPress();
    look->OnRelease();  // not held: released as before
    EXPECT_EQ(o.transform().localScale, engine::Vec3::one());
}

TEST_F(MainMenu, APressedButtonShrinksAndComesBack) {
    engine::Object& o = engine.createObject("Button");
    // An own size other than 1 shows that the release restores what was there before the press and
    // not a plain scale of one.
    o.transform().localScale = {2, 2, 1};
    auto* look = o.addComponent<ButtonEventControl>();
    look->pressedScale = {1.8f, 1.8f, 1};
    look->OnPress();
    EXPECT_EQ(o.transform().localScale, (engine::Vec3{1.8f, 1.8f, 1}));
    look->OnRelease();
    EXPECT_EQ(o.transform().localScale, (engine::Vec3{2, 2, 1}));
}

// --- Status lines ---

TEST_F(MainMenu, StatusLinesStopAtTheFirstMissingNumber) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::string> lines;
    };
    // In the second case fake_1 is missing, so fake_2 is not read although it exists. In the third
    // the very first number is missing and the list is empty.
    for (const Case& c : {Case{{"fake_0", "fake_1"}, {"fake_0 text", "fake_1 text"}}, Case{{"fake_0", "fake_2"}, {"fake_0 text"}},
                          Case{{"fake_1"}, {}}}) {
        // The table is static and filled by hand here, so the lines of the previous case have to
        // go first.
        Localizator::strings.clear();
        for (const auto& k : c.keys) Localizator::AddString(k, k + " text", Language::English);
        EXPECT_EQ(FakeUpdateLogics::LoadStatusLines(), c.lines);
    }
}

// --- Volume bars ---

// Stands in for the main menu's settings buttons: switches and records.
struct Buttons : Audio::MenuSettingsButtons {
    // Holds the effect of each press, not the button's name: the SoundEnabled button is the one
    // seen while sound is on, so pressing it records soundOff.
    std::vector<std::string> pressed;
    void OnSoundEnabledButton_Click() override { pressed.push_back("soundOff"), UserSettings::SetSoundEnabled(false); }
    void OnSoundDisabledButton_Click() override { pressed.push_back("soundOn"), UserSettings::SetSoundEnabled(true); }
    void OnMusicEnabledButton_Click() override { pressed.push_back("musicOff"), UserSettings::SetMusicEnabled(false); }
    void OnMusicDisabledButton_Click() override { pressed.push_back("musicOn"), UserSettings::SetMusicEnabled(true); }
};

// Puts the recording buttons in place of the menu's own, so a test can see whether a bar went
// through the menu to switch sound or music.
class VolumeBars : public MainMenu {
protected:
    void SetUp() override {
        MainMenu::SetUp();
        Audio::MenuSettingsButtons::live = &buttons;
    }
    void TearDown() override {
        // live is a static pointer to a member of this fixture, so it has to be cleared before the
        // fixture goes.
        Audio::MenuSettingsButtons::live = nullptr;
        MainMenu::TearDown();
    }
    // A slider whose change notification runs the bar, as the scene binds it.
    template <class Bar>
    Bar* makeBar(const char* name) {
        engine::Object& o = engine.createObject(name);
        o.addComponent<engine::UIWidget>();
        auto* slider = o.addComponent<engine::UISlider>();
        // The binding names the object and the method as text, so it can be made before the bar
        // that has the method is added.
        slider->onChange.push_back({&o, "OnValueChange", std::nullopt});
        auto* bar = o.addComponent<Bar>();
        // Lets the bar start, so it has taken over the stored volume and follows the settings
        // before the test goes on.
        engine.runFrame();
        return bar;
    }
    Buttons buttons;
};

TEST_F(VolumeBars, DraggingSoundToZeroStoresItAndSwitchesSoundOffThroughTheMenu) {
    UserSettings::ReadPrefs();
    UserSettings::SetSoundVolume(0.6f);
    auto* bar = makeBar<Audio::SoundVolumeBar>("SoundBar");
    EXPECT_FLOAT_EQ(bar->bar->value, 0.6f);
    // setValue sends the change notification as a drag would, which is what runs the bar.
    bar->bar->setValue(0);
    EXPECT_EQ(engine::prefs().getFloat("sound_vol", -1), 0);
    EXPECT_FALSE(UserSettings::SoundEnabled());
    // The bar switches sound off by pressing the menu's button, so the menu's buttons change along
    // with it.
    EXPECT_THAT(buttons.pressed, ::testing::ElementsAre("soundOff"));
    // The volume to come back to is a half, not the 0.6 in force before the drag.
    EXPECT_FLOAT_EQ(bar->prevValue, 0.5f);
}

TEST_F(VolumeBars, TheSwitchRemembersTheVolumeAndBringsItBack) {
    UserSettings::ReadPrefs();
    auto* bar = makeBar<Audio::SoundVolumeBar>("SoundBar");
    bar->bar->setValue(0.8f);
    // Changes the setting without touching the slider; the bar has to follow through the settings'
    // notification, going to 0 and keeping 0.8 for later.
    UserSettings::SetSoundEnabled(false);  // the sound-off button
    EXPECT_EQ(UserSettings::SoundVolume(), 0);
    EXPECT_EQ(bar->bar->value, 0);
    EXPECT_FLOAT_EQ(bar->prevValue, 0.8f);
    UserSettings::SetSoundEnabled(true);
    EXPECT_FLOAT_EQ(UserSettings::SoundVolume(), 0.8f);
    EXPECT_FLOAT_EQ(bar->bar->value, 0.8f);
    // A bar moved by the settings must not press the menu's buttons in turn, or one switch would
    // set off another.
    EXPECT_THAT(buttons.pressed, ::testing::IsEmpty());
}

TEST_F(VolumeBars, DraggingMusicUpFromZeroSwitchesMusicOnAndKeepsTheDraggedValue) {
    UserSettings::ReadPrefs();
    UserSettings::SetMusicEnabled(false);
    UserSettings::SetMusicVolume(0);
    auto* bar = makeBar<Audio::MusicVolumeBar>("MusicBar");
    // Switching music on would normally bring back a remembered volume; here the value being
    // dragged has to win.
    bar->bar->setValue(0.3f);
    EXPECT_TRUE(UserSettings::MusicEnabled());
    EXPECT_FLOAT_EQ(UserSettings::MusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(bar->bar->value, 0.3f);
    // Exactly one press: setting the value during the switch does not set off a second one.
    EXPECT_THAT(buttons.pressed, ::testing::ElementsAre("musicOn"));
}

TEST_F(VolumeBars, AfterARestartWithVolumeZeroSwitchingOnRestoresHalf) {
    // Written straight to the store, as an earlier run with sound off and volume 0 would have left
    // it.
    engine::prefs().setInt("sound", 0);
    engine::prefs().setFloat("sound_vol", 0);
    UserSettings::ReadPrefs();
    auto* bar = makeBar<Audio::SoundVolumeBar>("SoundBar");
    EXPECT_EQ(bar->bar->value, 0);
    UserSettings::SetSoundEnabled(true);
    // After a restart there is no earlier volume to return to, so the bar uses a half.
    EXPECT_FLOAT_EQ(UserSettings::SoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(bar->bar->value, 0.5f);
}

TEST_F(VolumeBars, ARemovedBarLeavesTheSettingsList) {
    UserSettings::ReadPrefs();
    // Compares with the count from before, as other subscribers may already be in the list.
    const std::size_t before = UserSettings::SoundChanged.count();
    auto* bar = makeBar<Audio::SoundVolumeBar>("SoundBar");
    EXPECT_EQ(UserSettings::SoundChanged.count(), before + 1);
    engine.destroy(bar->object());
    // Removal is completed in the frame after destroy, so the count is read after it.
    engine.runFrame();
    EXPECT_EQ(UserSettings::SoundChanged.count(), before);
    UserSettings::SetSoundEnabled(false);  // reaches no removed bar
}

// --- Localized labels ---

class Labels : public MainMenu {
protected:
    // Replaces the imported texts by a small table made by hand. The last text holds square
    // brackets of its own and even a key, to show that results are not searched for keys again.
    void SetUp() override {
        MainMenu::SetUp();
        Localizator::strings.clear();
        Localizator::AddString("play", "Play", Language::English);
        Localizator::AddString("play", "플레이", Language::Korean);
        Localizator::AddString("coloured", "[ff0000]Red[-] [play]", Language::English);
        Localizator::defaultLanguage = Language::English;
        // Labels wait for this flag; a test sets it once its labels are to be localized.
        Localizator::isInited = false;
    }
    void TearDown() override {
        // The language is static, and one test changes it to Korean.
        Localizator::defaultLanguage = Language::English;
        MainMenu::TearDown();
    }
    // The text is set after the component is added but before a frame runs, so the label finds it
    // when it first looks for keys.
    LocalizedLabel* label(const std::string& text) {
        auto* l = engine.createObject("Label").addComponent<LocalizedLabel>();
        l->text = text;
        return l;
    }
};

TEST_F(Labels, ALabelKeepsItsKeyUntilTheLocalizerIsReadyThenLocalizesOnce) {
    LocalizedLabel* l = label("[play]");
    frames(3);
    EXPECT_EQ(l->text, "[play]");
    Localizator::isInited = true;
    engine.runFrame();
    EXPECT_EQ(l->text, "Play");
    // The original text with its key is kept next to the result.
    EXPECT_EQ(l->keyString, "[play]");
    l->text = "[play] by code";
    engine.runFrame();
    EXPECT_EQ(l->text, "[play] by code");  // not localized again
}

TEST_F(Labels, MissingKeysBracketsInTheResultAndTheKoreanFont) {
    Localizator::isInited = true;
    LocalizedLabel* missing = label("[nothing_here]");
    LocalizedLabel* coloured = label("[coloured]");
    engine.runFrame();
    // An unknown key does not stay visible in brackets but gives the shared not-found text.
    EXPECT_EQ(missing->text, Localizator::NotFoundText());
    EXPECT_EQ(coloured->text, "[ff0000]Red[-] [play]");  // the result is not localized a second time
    EXPECT_EQ(coloured->font, "");

    // Korean: the font resource "Fonts/font" (a pointer file naming a font that exists), also for a
    // label without keys; a missing resource clears the font.
    std::filesystem::create_directories(folder / "Resources" / "Fonts");
    // The resource is a small text file that holds the path of the real font.
    std::ofstream(folder / "Resources" / "Fonts" / "font.font") << (folder / "korean.ttf").string();
    // The content is no real font; here it matters only that the file exists.
    std::ofstream(folder / "korean.ttf") << "glyphs";
    Localizator::defaultLanguage = Language::Korean;
    LocalizedLabel* plain = label("Score");
    LocalizedLabel* play = label("[play]");
    engine.runFrame();
    EXPECT_EQ(plain->text, "Score");
    EXPECT_EQ(plain->font, "Fonts/font");
    EXPECT_EQ(play->text, "플레이");
    // The pointer file stays, but the font it names is gone, and that alone makes the resource
    // count as missing.
    std::filesystem::remove(folder / "korean.ttf");
    LocalizedLabel* late = label("[play]");
    // Given a font first, so that clearing it can be seen.
    late->font = "Fonts/other";
    engine.runFrame();
    EXPECT_EQ(late->font, "");
}

TEST_F(Labels, TheUITextCompanionLocalizesOnceAndGoes) {
    engine::Object& withText = engine.createObject("Title");
    auto* text = withText.addComponent<engine::UIText>();
    text->text = "[play]!";
    // Works on the UIText of the same object; where there is none, as on the second object, it has
    // nothing to do and removes itself.
    withText.addComponent<LocalizeUIText>();
    engine::Object& bare = engine.createObject("Bare");
    bare.addComponent<LocalizeUIText>();
    engine.runFrame();
    EXPECT_EQ(bare.getComponent<LocalizeUIText>(), nullptr);  // no UI text: gone at start
    EXPECT_EQ(text->text, "[play]!");
    Localizator::isInited = true;
    engine.runFrame();
    // Only the bracketed key is replaced; the exclamation mark after it stays.
    EXPECT_EQ(text->text, "Play!");
    EXPECT_EQ(withText.getComponent<LocalizeUIText>(), nullptr);
}

}  // namespace

namespace {

// The stand-alone notice scene: with the ad bridge started but not asking for its sequence it goes
// on to the next scene at once, unless its debug mode keeps it.
class StandAloneNotice : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        VoEvents::VoEvents::isInit = true;  // started, with no live instance: no sequence is due
        // Reads debug when the scene is built, so a test has to set it before it loads the menu
        // scene.
        builders["menu"] = [this](engine::Engine& e) { e.createObject("Notice").addComponent<DefaultFakeUpdate>()->debugMode = debug; };
    }
    void TearDown() override {
        // The flag is static; left set, the bridge would count as started in later tests.
        VoEvents::VoEvents::isInit = false;
        MenusFixture::TearDown();
    }
    bool debug = false;
};

TEST_F(StandAloneNotice, GoesToTheNextSceneWhenNoSequenceIsDue) {
    engine.loadFirstScene();
    engine.loadScene("menu");
    // Leaves room for two scene changes: one into the notice's scene and one on to the next, which
    // the notice asks for itself.
    frames(3);
    EXPECT_EQ(engine.activeSceneName(), "level1");
}

TEST_F(StandAloneNotice, InDebugModeItStaysAndShowsLoading) {
    debug = true;
    engine.loadFirstScene();
    engine.loadScene("menu");
    frames(3);
    // The same three frames as in the test above, so staying here is due to debug mode alone.
    EXPECT_EQ(engine.activeSceneName(), "menu");
    EXPECT_EQ(engine.find("Notice")->getComponent<DefaultFakeUpdate>()->loadingText(), "Loading");
    const auto place = DefaultFakeUpdate::LabelRect(1280, 720);
    EXPECT_EQ(place.x, 512);  // 640 - 128
    EXPECT_EQ(place.y, 312);  // 360 - 48
    // A twentieth of the width: 1280 / 20.
    EXPECT_EQ(place.fontSize, 64);
}

}  // namespace
