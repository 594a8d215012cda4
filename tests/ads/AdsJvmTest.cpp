// The ad kit against the real Java VM and the stand-in plug-in: the boot to the menu as the
// plug-in's call log records it, ad events sent by the plug-in's message script, the listener
// registration retried without its argument, and the start-up sequence ended by an interstitial
// that the script reports loaded. Each case runs in its own process (one VM per process).
#include "AdsWorld.h"
#include "ads/Ad.h"
#include "ads/VoSocialAPI.h"
#include "platform/java/JvmTestSupport.h"
#include "platform/java/StandInPlugin.h"
#include "platform/json/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using ::testing::ElementsAre;
using adstest::AdsWorld;
using adstest::RaiseCounter;
using VoEvents::Ad;
using VoEvents::VoEvents;

// Fixture for cases that run the bridge against a real VM. A case may call writeScript first, must
// then call startJvm, which creates world, and usually goes on with bootToMenu; until startJvm has
// run, world is null. Results are read back from the plug-in's log file through adCalls, as
// AdsWorld::pluginCalls works on the recording fake alone.
class AdsOnTheJvm : public ::testing::Test {
protected:
    // Starts the VM with the stand-in plug-in writing its call log to `data`.
    void startJvm(engine::StandInPluginSettings settings = {}) {
        // These two fields are overwritten whatever the caller passed, so a case can choose the
        // script or the refusal but not the log folder.
        settings.dataFolder = data.path().string();
        settings.interstitial = engine::StandInPluginSettings::Interstitial::Never;
        jvm = engine::test::startCheckedJvm(engine::standInPluginProperties(settings));
        world = std::make_unique<AdsWorld>(jvm);
    }
    // Has to run before startJvm, which takes the path in its settings. The temporary stream
    // closes at the end of its statement, so the file is complete when the path is returned.
    std::string writeScript(const engine::json::Value& entries) const {
        const auto path = data.path() / "script.json";
        std::ofstream(path) << engine::json::write(entries);
        return path.string();
    }
    static engine::json::Value message(double time, const char* method, const std::string& text = {}) {
        engine::json::Value entry = engine::json::Value::object();
        entry.set("time", time);
        entry.set("object", "VoEvents");
        entry.set("method", method);
        entry.set("text", text);
        return entry;
    }

    // The boot scene as the bootstrap plays it: configuration, then the bridge and its copy,
    // then the menu.
    void bootToMenu() {
        world->readConfiguration();
        world->createBridge();
        world->engine.loadScene("menu");
        world->frames(3);
    }

    // Hands Java's messages to their objects, as the application does each frame.
    void deliver(const std::vector<engine::JavaMessage>& messages) const {
        for (const engine::JavaMessage& m : messages) world->engine.sendMessage(m.objectName, m.methodName, m.text);
    }

    // Method names of the ad class's calls in the plug-in's call log, with their arguments'
    // values and the answer when there is one: "addAdListener(VoEvents,banner)=true".
    std::vector<std::string> adCalls() const {
        // Reads the log from the start on each call, so the list grows with the case and includes
        // the boot's calls. Each line is one JSON object and must have class, method and args.
        std::ifstream file(data.path() / engine::kPluginCallLogName);
        std::vector<std::string> calls;
        for (std::string line; std::getline(file, line);) {
            const engine::json::Value entry = engine::json::parse(line);
            if (entry.find("class")->asString() != adstest::kEventClass) continue;
            std::string text = entry.find("method")->asString() + "(";
            bool first = true;
            for (const engine::json::Value& arg : entry.find("args")->items()) {
                text += (first ? "" : ",") + arg.find("value")->asString();
                first = false;
            }
            text += ")";
            // An entry without a result adds nothing here, so such a call reads "newSceneEvent()";
            // a call that threw ends in " thrown".
            if (const engine::json::Value* result = entry.find("result")) text += result->asBool() ? "=true" : "=false";
            if (entry.find("thrown")) text += " thrown";
            calls.push_back(text);
        }
        return calls;
    }

    // Members are destroyed in reverse order: the world shuts its engine down and lets go of Java
    // first, then the VM reference goes, then the folder that holds the log and script.
    engine::test::TempFolder data;
    std::shared_ptr<engine::JniJavaBridge> jvm;
    std::unique_ptr<AdsWorld> world;
};

TEST_F(AdsOnTheJvm, BootingToTheMenuRegistersBothListenersAndForwardsSceneAndPauseWhileAutoInterstitialIsOn) {
    startJvm();
    VoEvents::customCodeEnable = true;
    VoEvents::ccAutoInterstitial = true;
    bootToMenu();
    // Two frames at time scale 0 yield one pauseSceneEvent(), and two at 1 yield one
    // resumeSceneEvent(): the change is forwarded, not the state. ElementsAre is exact, so a
    // repeat or an extra call would fail.
    engine::time().timeScale = 0;
    world->frames(2);
    engine::time().timeScale = 1;
    world->frames(2);
    world->engine.loadScene("menu");  // reloading the current scene is no scene change
    world->frames(3);

    EXPECT_EQ(world->engine.activeSceneName(), "menu");
    EXPECT_THAT(adCalls(), ElementsAre("addAdListener(VoEvents,banner)=true", "addAdListener(VoEvents,interstitial)=true",
                                       "newSceneEvent()", "pauseSceneEvent()", "resumeSceneEvent()"));
}

TEST_F(AdsOnTheJvm, WithAutoInterstitialOffOnlyTheListenersReachThePlugin) {
    startJvm();
    VoEvents::customCodeEnable = true;
    VoEvents::ccAutoInterstitial = false;
    RaiseCounter scenes;
    VoEvents::NewSceneEvent.subscribe(&scenes, &RaiseCounter::Handle);
    bootToMenu();
    engine::time().timeScale = 0;
    world->frames(2);
    engine::time().timeScale = 1;
    world->frames(2);

    // The scene change is still raised inside the game; the option only stops it from being passed
    // to the plug-in.
    EXPECT_EQ(scenes.count, 1);
    EXPECT_THAT(adCalls(), ElementsAre("addAdListener(VoEvents,banner)=true", "addAdListener(VoEvents,interstitial)=true"));
}

TEST_F(AdsOnTheJvm, AdEventsFromTheMessageScriptRaiseTheirListsAndAreRecordedInTestMode) {
    engine::json::Value script = engine::json::Value::array();
    script.push(message(0.0, "onAdEvent", R"({"bannerType":"banner","event":"click"})"));
    script.push(message(0.0, "onAdEvent", R"({"bannerType":"interstitial","event":"imp"})"));
    script.push(message(0.0, "onAdEvent", R"({"bannerType":"interstitial","event":"loaded"})"));
    // Cut off after the comma, so it does not parse: it raises Ad.Unknown although its banner type
    // is visible.
    script.push(message(0.0, "onAdEvent", R"({"bannerType":"banner",)"));
    script.push(message(0.0, "onInterstitialLoaded"));
    engine::StandInPluginSettings settings;
    settings.scriptFile = writeScript(script);
    startJvm(settings);
    VoEvents::customCodeEnable = true;
    VoEvents::ccDebugMode = true;

    RaiseCounter clicks, impressions, loadedEvents, unknown, interstitialLoaded;
    Ad::Banner::Click.subscribe(&clicks, &RaiseCounter::Handle);
    Ad::Interstitial::Impression.subscribe(&impressions, &RaiseCounter::Handle);
    Ad::Interstitial::Loaded.subscribe(&loadedEvents, &RaiseCounter::Handle);
    Ad::Unknown.subscribe(&unknown, &RaiseCounter::Handle);
    VoEvents::InterstitialLoadedEvent.subscribe(&interstitialLoaded, &RaiseCounter::Handle);
    bootToMenu();
    VoEvents::DebugConsole = "Console\n";

    // The messages come from the Java side on its own time, so the case waits for the number it
    // scripted before delivering them.
    const std::vector<engine::JavaMessage> messages = engine::test::waitForMessages(*jvm, 5);
    ASSERT_EQ(messages.size(), 5u);
    deliver(messages);

    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(impressions.count, 1);
    EXPECT_EQ(loadedEvents.count, 1);
    EXPECT_EQ(unknown.count, 1);
    // One raise, from the onInterstitialLoaded message; the "loaded" ad event counts in
    // loadedEvents instead. That message adds no line to the console text below.
    EXPECT_EQ(interstitialLoaded.count, 1);
    const std::string malformed = R"(Error Parse Event. json : {"bannerType":"banner",)";
    EXPECT_EQ(VoEvents::DebugConsole, "Console\n"
                                      "Event: click. BannerType: Banner \n"
                                      "Event: imp. BannerType: Interstitial \n"
                                      "Event: loaded. BannerType: Interstitial \n" +
                                          malformed + "\nEvent: Unknown. BannerType: Unknown \n");
    EXPECT_TRUE(world->logged("VoEvents: " + malformed));
}

TEST_F(AdsOnTheJvm, APluginThatRefusesTheListenerArgumentStillRegistersTheListener) {
    engine::StandInPluginSettings settings;
    settings.refuseListenerArgument = true;
    startJvm(settings);
    bootToMenu();

    // The first try, with the object name, throws in the plug-in; the bridge logs it and calls
    // again without the argument, and the second call's success is what counts.
    EXPECT_TRUE(VoEvents::setInterstitialListener());
    const std::vector<std::string> calls = adCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(calls.end() - 2, calls.end()),
                ElementsAre("setInterstitialListener(VoEvents) thrown", "setInterstitialListener()=true"));
    EXPECT_TRUE(world->logged("VoEvents: VoEvents: call bool method setInterstitialListener"));
}

TEST_F(AdsOnTheJvm, TheStartupSequenceEndsWithTheInterstitialTheScriptReportsLoaded) {
    engine::json::Value script = engine::json::Value::array();
    script.push(message(0.3, "onInterstitialLoaded"));
    engine::StandInPluginSettings settings;
    settings.scriptFile = writeScript(script);
    startJvm(settings);
    bootToMenu();

    int changes = 0, ended = 0;
    VoEvents::ChangeStatus.subscribe(
        {engine::SubscriberId::keyed(&changes, "change"), [&](std::string, float) { ++changes; }});
    VoEvents::EndShowStatus.subscribe({engine::SubscriberId::keyed(&ended, "end"), [&] { ++ended; }});
    ASSERT_TRUE(VoEvents::isShowStartPopup());
    VoEvents::SetStatus({"line 0", "line 1", "line 2", "line 3"}, false);

    // Into line 1 on the game clock, then the plug-in's report.
    while (changes == 0 && engine::time().time < 30) world->engine.runFrame();
    // The loop also ends at 30 s of game time, so a sequence that never moves fails here instead
    // of hanging.
    ASSERT_EQ(changes, 1);
    deliver(engine::test::waitForMessages(*jvm, 1));
    world->seconds(0.6);

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(changes, 1);
    // 1 March 2026 is day 31 + 28 + 1 = 60; the default -1 would show that no value was stored.
    EXPECT_EQ(engine::prefs().getInt(VoEvents::NAME_LAST_STARTUP_DAY, -1), 60);
    const std::vector<std::string> calls = adCalls();
    EXPECT_THAT(calls, ElementsAre("addAdListener(VoEvents,banner)=true", "addAdListener(VoEvents,interstitial)=true",
                                   "newSceneEvent()", "setInterstitialListener(VoEvents)=true", "removeInterstitialListener()",
                            "showMandatoryInterstitial()"));
}

TEST_F(AdsOnTheJvm, UserInfoReachesThePluginBeforeTheBridgeHasStarted) {
    startJvm();
    ::VoEvents::SocialAPI::VK profile;
    // Gender 1 becomes "female", status 6 "actively searching", and the date is turned round to
    // "1990:02:20". The age is 2026 - 1990 = 36, as 20 February has passed by the fixed date of 1
    // March.
    profile.SetBirthday("20.02.1990").SetGender(1).SetMaritalStatus(6).ConfigureFinished();
    ASSERT_EQ(VoEvents::Instance, nullptr);
    EXPECT_THAT(adCalls(), ElementsAre("setUserInfo(" + profile.UserInfoJson() + ")"));
    // Compared as parsed values, because the expected text is broken over two lines.
    EXPECT_EQ(engine::json::parse(profile.UserInfoJson()),
              engine::json::parse(R"({"gender":"female","birthday":"1990:02:20",
                                      "marital_status":"actively searching","age":"36"})"));
}

}  // namespace
