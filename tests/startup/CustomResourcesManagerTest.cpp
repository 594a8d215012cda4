#include "BootFixture.h"

#include "ads/VoEvents.h"
#include "ads/VoTimer.h"
#include "analytics/EventManager.h"
#include "diagnostics/VoLoggerConsole.h"

#include "support/UnreadableFile.h"

#include <gmock/gmock.h>

namespace {

using namespace boot_test;
using CustomCode::CustomResourcesManager;
using VoAnalytics::EventManager;
using VoLoggingConsole::VoLoggerConsole;
using ::testing::ElementsAre;

const std::string START = "CustomResourceManager: Start plugin: ";

// A plug-in stand-in that keeps one live instance and makes itself survive scene loads only in
// its start step, as the analytics manager and the log console do.
struct SurvivesInStart : engine::Component {
    // Shared by the plug-in and its copy, which is how the second start step learns that an
    // instance is already there.
    static inline SurvivesInStart* Instance = nullptr;
    static inline int starts = 0;
    void onStart() override {
        // Counted before the duplicate check, so the copy that destroys itself is included: one
        // plug-in and its copy give 2.
        ++starts;
        if (Instance) {
            engine().destroy(object());
            return;
        }
        // Reached by the first object only. The start step has to run before the boot scene is
        // left, or the object would go away with that scene before it could ask to be kept.
        Instance = this;
        engine().keepAcrossLoads(object());
    }
};

// Notes the kit's class-wide settings as they are when a plug-in is created.
struct SettingsProbe : engine::Component {
    // Holds values, not references: the settings are static and could change between a plug-in's
    // creation and the checks at the end of the test.
    struct Seen {
        bool consoleEnable, eventsEnable, managerEnable, timerEnable;
        int vertical, horizontal;
        bool managerDebug, managerMenu, eventsDebug, autoInterstitial, consoleDebug;
        engine::KeyCode toggleKey;
        float shake, interval;
    };
    // Gets one entry per created object, so a plug-in and its copy leave two.
    static inline std::vector<Seen> seen;
    void onCreated() override {
        // The values are matched to the fields of Seen by position. Several neighbours are bools,
        // so swapping two of them still compiles and makes a check look at the wrong setting;
        // change both lists together.
        seen.push_back({VoLoggerConsole::customCodeEnable, VoEvents::VoEvents::customCodeEnable,
                        EventManager::customCodeEnable, VoSDK::VoTimer::customCodeEnable,
                        EventManager::ccVerticalDebugButton, EventManager::ccHorizontalDebugButton,
                        EventManager::ccDebugMode, EventManager::ccDebugMenu, VoEvents::VoEvents::ccDebugMode,
                        VoEvents::VoEvents::ccAutoInterstitial, VoLoggerConsole::ccDebugMode, VoLoggerConsole::ccToggleKey,
                        VoLoggerConsole::ccShakeAcceleration, VoSDK::VoTimer::ccInterval});
    }
};

// A registered plug-in type that cannot be made: creating it fails.
struct NotCreatable : engine::Component {
    // Declaring this constructor takes away the implicit default one, so the type can be
    // registered under a name but not built without an argument.
    explicit NotCreatable(int) {}
};

using BootTest = BootFixture;

TEST_F(BootTest, BootsToTheMenuLoggingEveryNameInListingOrder) {
    engine::registry().add<SurvivesInStart>("VoEvents");
    // Given out of alphabetical order on purpose: the log and the classes list are expected as
    // EventManager, VoEvents, Zzz, so the order comes from the listing and not from these calls.
    // Only VoEvents is registered here, yet all three names are logged.
    addPluginNames({"Zzz", "VoEvents", "EventManager"});  // EventManager is not in this build

    engine.loadFirstScene();
    EXPECT_NE(engine.find("VoConfigsParser"), nullptr);  // made by the bootstrap's creation
    EXPECT_TRUE(startPluginLines().empty());              // files are read on a later frame
    engine.runFrame();

    EXPECT_THAT(startPluginLines(), ElementsAre(START + "EventManager", START + "VoEvents", START + "Zzz"));
    EXPECT_THAT(CustomResourcesManager::Instance->classes, ElementsAre("EventManager", "VoEvents", "Zzz"));
    EXPECT_EQ(engine.activeSceneName(), "menu");
    EXPECT_NE(engine.find("menu-object"), nullptr);
    EXPECT_NE(engine.find("CustomResourcesManager"), nullptr);
    EXPECT_NE(engine.find("VoConfigsParser"), nullptr);
    // The EventManager plug-in lives on an object called VoAnalytics. No type is registered for
    // that name here, so no object may be left for it.
    EXPECT_EQ(countObjects("VoAnalytics"), 0);
    EXPECT_TRUE(CustomResourcesManager::isInit);
    EXPECT_TRUE(CustomResourcesManager::isLoadScript);
    EXPECT_TRUE(lines(engine::LogType::Error).empty());
}

TEST_F(BootTest, APluginThatKeepsItselfOnlyInItsStartStepOutlivesTheBootScene) {
    engine::registry().add<SurvivesInStart>("EventManager");
    addPluginNames({"EventManager"});

    engine.loadFirstScene();
    engine.runFrame();  // files read, plug-in and its copy made, scene 1 requested and switched

    EXPECT_EQ(engine.activeSceneName(), "menu");
    EXPECT_EQ(SurvivesInStart::starts, 2);  // the object and its copy, both before the switch
    ASSERT_NE(SurvivesInStart::Instance, nullptr);
    EXPECT_FALSE(SurvivesInStart::Instance->isDestroyed());
    EXPECT_EQ(SurvivesInStart::Instance->object().name(), "VoAnalytics");
    // Being kept across loads puts the object in the persistent scene, which the switch to the
    // menu does not clear.
    EXPECT_EQ(SurvivesInStart::Instance->object().scene(), &engine.persistentScene());
    EXPECT_EQ(countObjects("VoAnalytics"), 1);
    // One more frame shows that the survivor is not removed late and that no second one turns up.
    engine.runFrame();
    EXPECT_EQ(countObjects("VoAnalytics"), 1);
}

TEST_F(BootTest, EndInitRunsWaitingCallbacksOnceAfterTheMenuWasRequested) {
    struct Seen {
        bool isInit;
        std::string scene;
    };
    std::vector<Seen> seen;
    int nested = 0;
    // Called before the boot, while isInit is still false, so the callback is queued on EndInit.
    // The address of seen serves as its key, and nested gets a key of its own below; the two count
    // as separate subscribers.
    CustomResourcesManager::isInitPlugin(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &seen), [&] {
        seen.push_back({CustomResourcesManager::isInit, engine.activeSceneName()});
        // Still inside EndInit: isInit is false, so this one is queued and not run.
        CustomResourcesManager::isInitPlugin(
            engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &nested), [&] { ++nested; }});
    }});

    engine.loadFirstScene();
    engine.runFrame();
    // The second frame is there to show that EndInit is not raised again: seen still has one entry
    // after it.
    engine.runFrame();

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].isInit);
    EXPECT_EQ(seen[0].scene, "SceneCustomCode");  // the switch takes effect at the end of that frame
    EXPECT_EQ(engine.activeSceneName(), "menu");
    // The nested callback was queued while the list was being raised, so it missed that raise, and
    // no other follows.
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(CustomResourcesManager::EndInit.count(), 2u);  // raising never empties the list

    // With isInit now true, isInitPlugin runs the callback at once instead of queueing it.
    bool ranNow = false;
    CustomResourcesManager::isInitPlugin(
        engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &ranNow), [&] { ranNow = true; }});
    EXPECT_TRUE(ranNow);
}

TEST_F(BootTest, InAnotherSceneNoSceneIsLoadedButStartUpStillFinishes) {
    // The bootstrap sits in a scene called boot instead of SceneCustomCode. Scene 1 is still in
    // the list, so staying in boot comes from the bootstrap's choice and not from a missing
    // target.
    engine.setBuildList({{0, "boot", ""}, {1, "menu", ""}});
    engine.setSceneBuilder("boot", [](engine::Engine& e) {
        e.createObject("CustomResourcesManager").addComponent<CustomResourcesManager>();
    });
    int raised = 0;
    // Subscribes to EndInit directly, so the count of 1 comes from a real raise and cannot come
    // from the immediate call that isInitPlugin makes once start-up is over.
    CustomResourcesManager::EndInit.subscribe(
        engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &raised), [&] { ++raised; }});

    engine.loadFirstScene();
    engine.runFrame();
    engine.runFrame();

    EXPECT_EQ(engine.activeSceneName(), "boot");
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(CustomResourcesManager::isInit);
}

TEST_F(BootTest, SettingsAreHandedOverBeforeAnyPluginIsCreated) {
    engine::registry().add<SettingsProbe>("VoEvents");
    addPluginNames({"VoEvents"});
    // The values are picked to show a setting that was not passed on: the interval of 3 and the
    // false for auto interstitial, for example, stand against defaults of 1 and true.
    configureBootstrap = [](CustomResourcesManager& m) {
        m.voAnalyticsVerticalDebugButton = 3;
        m.voAnalyticsHorizontalDebugButton = -2;
        m.voAnalyticsDebugMode = true;
        m.voAnalyticsDebugMenu = true;
        m.voEventsDebugMode = true;
        m.voEventsAutoInterstitial = false;
        m.enableLogConsole = true;
        m.consoleToggleKey = engine::KeyCode::F1;
        m.consoleShakeAcceleration = 2.5f;
        m.voTimerInterval = 3;
    };

    engine.loadFirstScene();
    // Handed over at creation, before any frame.
    EXPECT_TRUE(VoSDK::VoTimer::customCodeEnable);
    EXPECT_FLOAT_EQ(VoSDK::VoTimer::ccInterval, 3);
    engine.runFrame();

    ASSERT_EQ(SettingsProbe::seen.size(), 2u);  // the plug-in and its copy
    for (const auto& s : SettingsProbe::seen) {
        // These four flags are not among the options set above; the bootstrap turns them on
        // itself, and a plug-in has to find them on already when it is created.
        EXPECT_TRUE(s.consoleEnable && s.eventsEnable && s.managerEnable && s.timerEnable);
        EXPECT_EQ(s.vertical, 3);
        EXPECT_EQ(s.horizontal, -2);
        EXPECT_TRUE(s.managerDebug);
        EXPECT_TRUE(s.managerMenu);
        EXPECT_TRUE(s.eventsDebug);
        EXPECT_FALSE(s.autoInterstitial);
        // The bootstrap's enableLogConsole option arrives in the console as ccDebugMode.
        EXPECT_TRUE(s.consoleDebug);
        EXPECT_EQ(s.toggleKey, engine::KeyCode::F1);
        EXPECT_FLOAT_EQ(s.shake, 2.5f);
        EXPECT_FLOAT_EQ(s.interval, 3);
    }
}

// The shipped boot scene is a file: its option values must be in the component before its
// creation hands them over, not applied afterwards.
TEST_F(BootTest, OptionsSetInTheBootSceneFileAreTheOnesHandedOver) {
    // The field names are the component's member names, so renaming a member means changing the
    // scene file too. The toggle key is stored as a plain number, and the check below casts the
    // key back to int to compare it.
    write("boot.json", R"({"objects": [{"name": "CustomResourcesManager", "components": [
        {"type": "CustomResourcesManager", "fields": {"voAnalyticsVerticalDebugButton": 7,
         "voEventsAutoInterstitial": false, "enableLogConsole": true, "consoleToggleKey": 282,
         "consoleShakeAcceleration": 1.5, "voTimerInterval": 4}}]}]})");
    // Named apart from the fixture's code-built boot scene, which a builder would take over.
    engine.setBuildList({{0, "boot", (folder / "boot.json").string()}, {1, "menu", ""}});

    // No frame is run after this, so the checks below can pass only if the file's values were in
    // the component when it was created.
    engine.loadFirstScene();

    ASSERT_NE(CustomResourcesManager::Instance, nullptr);
    EXPECT_EQ(EventManager::ccVerticalDebugButton, 7);
    EXPECT_FALSE(VoEvents::VoEvents::ccAutoInterstitial);
    EXPECT_TRUE(VoLoggerConsole::ccDebugMode);
    EXPECT_EQ(static_cast<int>(VoLoggerConsole::ccToggleKey), 282);
    EXPECT_FLOAT_EQ(VoLoggerConsole::ccShakeAcceleration, 1.5f);
    EXPECT_FLOAT_EQ(VoSDK::VoTimer::ccInterval, 4);
}

TEST_F(BootTest, APluginThatFailsToStartIsLoggedAndTheOthersGoOn) {
    engine::registry().add<NotCreatable>("VoSDK");
    engine::registry().add<SurvivesInStart>("VoEvents");
    addPluginNames({"VoEvents", "VoSDK", "Zzz"});

    engine.loadFirstScene();
    engine.runFrame();

    // Zzz has no registered type and still gets its start line, while VoSDK is registered but
    // cannot be built and gets none.
    EXPECT_THAT(startPluginLines(), ElementsAre(START + "VoEvents", START + "Zzz"));
    const auto exceptions = lines(engine::LogType::Exception);
    // One exception for the name, not one for the plug-in and another for its copy.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], ::testing::HasSubstr("VoSDK"));
    EXPECT_EQ(engine.activeSceneName(), "menu");
}

TEST_F(BootTest, AnEmptyResourceFolderStillFinishesStartUp) {
    // Removes the folder itself, so a missing folder has to count as no plug-ins and not as an
    // error that holds up start-up.
    std::filesystem::remove_all(folder / "Resources" / "CustomCode");
    int raised = 0;
    CustomResourcesManager::isInitPlugin(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &raised), [&] { ++raised; }});
    engine.loadFirstScene();
    engine.runFrame();
    EXPECT_TRUE(startPluginLines().empty());
    EXPECT_TRUE(CustomResourcesManager::Instance->classes.empty());
    EXPECT_EQ(engine.activeSceneName(), "menu");
    EXPECT_EQ(raised, 1);
}

TEST_F(BootTest, ASecondBootstrapRemovesItselfAndLeavesEverythingAsItWas) {
    engine.loadFirstScene();
    engine.runFrame();
    CustomResourcesManager* first = CustomResourcesManager::Instance;
    ASSERT_NE(first, nullptr);

    auto& again = engine.createObject("AnotherBootstrap");
    // Creation runs inside addComponent. It finds Instance already set, so the new object gives up
    // there; the pointer is used once more below and not after the next frame, when the object is
    // gone.
    auto* second = again.addComponent<CustomResourcesManager>();
    second->voTimerInterval = 9;  // too late to matter: it has already given up
    engine.runFrame();

    EXPECT_EQ(CustomResourcesManager::Instance, first);
    EXPECT_EQ(engine.find("AnotherBootstrap"), nullptr);
    // Still the value the first bootstrap handed over, neither the 9 written above nor a second
    // hand-over.
    EXPECT_FLOAT_EQ(VoSDK::VoTimer::ccInterval, 1);
    EXPECT_EQ(countObjects("VoConfigsParser"), 1);
}

TEST_F(BootTest, TheDebugMenuHandlersAreOneShot) {
    engine.loadFirstScene();
    CustomResourcesManager* manager = CustomResourcesManager::Instance;
    ASSERT_NE(manager, nullptr);
    // No frame has run yet: both handlers are subscribed during the bootstrap's creation.
    ASSERT_EQ(EventManager::ccDebugMenuCallback.count(), 1u);
    ASSERT_EQ(EventManager::ccDebugMenuCloseCallback.count(), 1u);

    EventManager::ccDebugMenuCallback.raise();
    EXPECT_TRUE(manager->voAnalyticsDebugMenu);
    EXPECT_EQ(EventManager::ccDebugMenuCallback.count(), 0u);

    EventManager::ccDebugMenuCloseCallback.raise();
    EXPECT_FALSE(manager->voAnalyticsDebugMenu);
    EXPECT_EQ(EventManager::ccDebugMenuCloseCallback.count(), 0u);

    // Set by hand to true so that a close handler still on the list would be noticed by turning it
    // back to false.
    manager->voAnalyticsDebugMenu = true;
    EventManager::ccDebugMenuCloseCallback.raise();  // gone: nothing changes
    EXPECT_TRUE(manager->voAnalyticsDebugMenu);
}

TEST_F(BootTest, OnApplicationInactiveRaisesTheAdBridgesList) {
    engine.loadFirstScene();
    int raised = 0;
    VoEvents::VoEvents::ApplicationInactiveEvent.subscribe(
        engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &raised), [&] { ++raised; }});
    CustomResourcesManager::Instance->OnApplicationInactive();
    EXPECT_EQ(raised, 1);
}

TEST_F(BootTest, AFaultyConfigurationStopsStartUpBeforeTheMenu) {
    engine::registry().add<SurvivesInStart>("VoEvents");
    addPluginNames({"VoEvents"});
    // Replaces the project file with one whose project_info is empty, which the parser reports as
    // an error. It must be written before the boot, since the first frame reads it.
    write("StreamingAssets/vo_project.txt", R"({"project_info": {}})");
    int raised = 0;
    CustomResourcesManager::isInitPlugin(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &raised), [&] { ++raised; }});

    engine.loadFirstScene();
    // A normal start needs one frame. Running five shows that start-up has stopped for good and is
    // not merely late; the quit is only a request, so the engine can still run frames after it.
    for (int i = 0; i < 5; ++i) engine.runFrame();

    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_EQ(engine::device().exitStatus(), 1);
    EXPECT_EQ(engine.activeSceneName(), "SceneCustomCode");
    EXPECT_TRUE(startPluginLines().empty());
    EXPECT_EQ(SurvivesInStart::starts, 0);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(CustomResourcesManager::isInit);
    EXPECT_EQ(lines(engine::LogType::Error).back(), "VoConfigParser: MProjectInfo parsing was finished with error(s)!");
}

}  // namespace

namespace {

// Only the names of the plug-in resources matter: a file that cannot be read still names its
// plug-in, and start-up goes on to the menu.
TEST_F(BootTest, AnUnreadablePluginFileStillNamesItsPluginAndStartUpFinishes) {
    engine::registry().add<SurvivesInStart>("VoEvents");
    addPluginNames({"EventManager", "VoEvents", "Zzz"});
    // Lives until the end of the test, so it covers both the check that the file is unreadable and
    // the boot that follows.
    engine::test::WithoutFileOverride noOverride;
    // Asserted because with a readable file the rest would pass without testing anything.
    ASSERT_TRUE(engine::test::makeUnreadable(folder / "Resources/CustomCode/VoEvents.txt"))
        << "this machine cannot make an unreadable file";
    int raised = 0;
    CustomResourcesManager::isInitPlugin(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &raised), [&] { ++raised; }});

    engine.loadFirstScene();
    engine.runFrame();

    EXPECT_THAT(startPluginLines(), ElementsAre(START + "EventManager", START + "VoEvents", START + "Zzz"));
    // The plug-in and its copy were both made; the copy destroyed itself in its start step.
    EXPECT_EQ(countObjects("VoEvents"), 1);
    EXPECT_EQ(engine.activeSceneName(), "menu");
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(lines(engine::LogType::Exception).empty());
}

}  // namespace
