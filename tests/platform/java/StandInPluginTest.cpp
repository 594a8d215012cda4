// The stand-in plug-in (java/) on the real Java VM: its call log, its interstitial life, the
// listener refusal and the message script.
#include "platform/java/StandInPlugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <thread>

#include "JvmTestSupport.h"
#include "platform/json/Json.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

constexpr const char* kEvent = "com.vo.events.Event";
constexpr const char* kGenerator = "com.vo.analytics.EventGenerator";
constexpr const char* kLifecycle = "com.vo.analytics.LifecycleListener";
// Compared as plain text, not as parsed JSON, so key order and spacing must match exactly.
constexpr const char* kImpression = R"({"bannerType":"interstitial","event":"imp"})";

// Each test that needs the VM calls start() once its settings and script file are ready; until
// then bridge is null. The plug-in is seen from two sides: the messages it sends through the
// bridge, and the call log it writes in the temporary folder.
class StandInPluginTest : public ::testing::Test {
protected:
    // Settings reach the plug-in as system properties when the VM starts, so changing them
    // afterwards has no effect. The data folder is always replaced by the fixture's own, because
    // callLog reads the log from there.
    void start(StandInPluginSettings settings = quickSettings()) {
        settings.dataFolder = folder.path().string();
        bridge = test::startCheckedJvm(standInPluginProperties(settings));
    }

    // The delay of 0.2 s is short enough to wait for, yet leaves time to check the state before
    // the interstitial has loaded. The timeouts for "nothing arrives" are chosen to be longer than
    // it.
    static StandInPluginSettings quickSettings() {
        StandInPluginSettings settings;
        settings.interstitialDelaySeconds = 0.2;
        return settings;
    }

    // Every line of the call log, parsed; lines of `className` only when given.
    std::vector<json::Value> callLog(const std::string& className = {}) const {
        // The file is read afresh on each call. If it does not exist, the stream fails to open and
        // the result is an empty list.
        std::ifstream file(folder.path() / kPluginCallLogName);
        std::vector<json::Value> lines;
        for (std::string line; std::getline(file, line);) {
            json::Value value = json::parse(line);
            const json::Value* cls = value.find("class");
            if (className.empty() || (cls && cls->isString() && cls->asString() == className)) {
                // cls points into value, so the move has to come after the class check.
                lines.push_back(std::move(value));
            }
        }
        return lines;
    }

    std::filesystem::path writeScript(const std::string& text) const {
        // The name is fixed, so a second script in the same test would replace the first.
        const std::filesystem::path path = folder.path() / "script.json";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is handed on.
        std::ofstream(path) << text;
        return path;
    }

    // Declared before bridge, so it is destroyed after it: the fixture lets go of the bridge while
    // the folder still exists.
    test::TempFolder folder;
    std::shared_ptr<JniJavaBridge> bridge;
};

TEST_F(StandInPluginTest, EveryAnalyticsEventIsRecordedWithItsArgumentsInOrder) {
    start();
    // recorded is the JSON expected under "args". It is parsed before the comparison, so its
    // spacing does not matter.
    struct Case {
        const char* method;
        JavaArgs args;
        const char* recorded;
    };
    const char* none = "[]";
    // The values include the awkward ones: an empty string and a null string must stay distinct in
    // the log, as "" and null. In the last case the raw literal passes a backslash followed by
    // u00e9, not the letter é, so the log must escape that backslash instead of decoding it.
    const std::vector<Case> cases{
        {"generateStartSceneEvent", {JavaArg::integer(2), JavaArg::text("level1")},
         R"([{"type":"int","value":2},{"type":"java.lang.String","value":"level1"}])"},
        {"generateButtonClickEvent", {JavaArg::text("Play")}, R"([{"type":"java.lang.String","value":"Play"}])"},
        {"generateLootAppendEvent", {JavaArg::text("coin"), JavaArg::integer(10)},
         R"([{"type":"java.lang.String","value":"coin"},{"type":"int","value":10}])"},
        {"generateLootConsumeEvent", {JavaArg::text("N"), JavaArg::text("T"), JavaArg::integer(5)},
         R"([{"type":"java.lang.String","value":"N"},{"type":"java.lang.String","value":"T"},{"type":"int","value":5}])"},
        {"generateStartLevelEvent", {JavaArg::text("level1"), JavaArg::text("normal")},
         R"([{"type":"java.lang.String","value":"level1"},{"type":"java.lang.String","value":"normal"}])"},
        {"generateWinLevelEvent", {JavaArg::text("level1"), JavaArg::text("")},
         R"([{"type":"java.lang.String","value":"level1"},{"type":"java.lang.String","value":""}])"},
        {"generateLevelLoseEvent", {JavaArg::text("level2"), JavaArg::text(std::nullopt)},
         R"([{"type":"java.lang.String","value":"level2"},{"type":"java.lang.String","value":null}])"},
        {"generateGameOverEvent", {JavaArg::text("hard")}, R"([{"type":"java.lang.String","value":"hard"}])"},
        {"generateInAppShopButtonClickEvent", {}, none},
        {"generateInAppItemButtonClickEvent", {JavaArg::text("Sword"), JavaArg::text("sku.sword")},
         R"([{"type":"java.lang.String","value":"Sword"},{"type":"java.lang.String","value":"sku.sword"}])"},
        {"generateInAppPurchaseCompletedEvent", {JavaArg::text("a")}, R"([{"type":"java.lang.String","value":"a"}])"},
        {"generateInAppPurchaseFailedEvent", {JavaArg::text("b")}, R"([{"type":"java.lang.String","value":"b"}])"},
        {"generateInAppPurchaseCanceledEvent", {JavaArg::text("c")}, R"([{"type":"java.lang.String","value":"c"}])"},
        {"generateInAppPurchaseRefundedEvent", {JavaArg::text("d")}, R"([{"type":"java.lang.String","value":"d"}])"},
        {"generateInAppPurchaseRestoredEvent", {JavaArg::boolean(true)}, R"([{"type":"boolean","value":true}])"},
        {"generateCustomEvent", {JavaArg::text(R"({"k":"v \u00e9"})")},
         R"([{"type":"java.lang.String","value":"{\"k\":\"v \\u00e9\"}"}])"},
    };
    const JavaClass generator = bridge->findClass(kGenerator);
    for (const Case& c : cases) generator.callStatic(c.method, c.args);

    const std::vector<json::Value> lines = callLog();
    // The loop below indexes lines by case, so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), cases.size());
    double lastTime = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_EQ(lines[i].find("class")->asString(), kGenerator);
        EXPECT_EQ(lines[i].find("method")->asString(), cases[i].method);
        EXPECT_EQ(*lines[i].find("args"), json::parse(cases[i].recorded)) << json::write(*lines[i].find("args"));
        ASSERT_TRUE(lines[i].find("time") && lines[i].find("time")->isNumber());
        // Equal times are allowed, since two calls can fall on the same clock reading; the time
        // just may not go back.
        EXPECT_GE(lines[i].find("time")->asNumber(), lastTime);
        lastTime = lines[i].find("time")->asNumber();
    }
}

TEST_F(StandInPluginTest, AdCallsAreRecordedWithTheirAnswers) {
    start();
    const JavaClass events = bridge->findClass(kEvent);
    EXPECT_TRUE(events.callStaticBool("addAdListener", {JavaArg::text("VoEvents"), JavaArg::text("banner")}));
    // "video" is refused as an ad type, and the second removal below answers false because the
    // listener is already gone.
    EXPECT_FALSE(events.callStaticBool("addAdListener", {JavaArg::text("VoEvents"), JavaArg::text("video")}));
    EXPECT_TRUE(events.callStaticBool("removeAdListener", {JavaArg::text("VoEvents"), JavaArg::text("banner")}));
    EXPECT_FALSE(events.callStaticBool("removeAdListener", {JavaArg::text("VoEvents"), JavaArg::text("banner")}));
    EXPECT_TRUE(events.callStaticBool("oldSetInterstitialListener"));
    EXPECT_FALSE(events.callStaticBool("isInterstitialLoaded"));
    // These are called as methods without a result, so their log lines carry no "result" and get
    // no arrow in the summary.
    for (const char* method : {"showInterstitial", "showInterstitialOnExit", "showMandatoryInterstitial",
                               "removeInterstitialListener", "newSceneEvent", "pauseSceneEvent", "resumeSceneEvent",
                               "applicationInactiveEvent"}) {
        events.callStatic(method);
    }
    // The JSON goes over as one string argument, so the log must hold it as an escaped string and
    // not as a nested object.
    const std::string userInfo = R"({"gender":"male","birthday":null,"marital_status":"single","age":"30"})";
    events.callStatic("setUserInfo", {JavaArg::text(userInfo)});

    std::vector<std::string> summary;
    for (const json::Value& line : callLog(kEvent)) {
        // Each log line becomes one short text, for example isInterstitialLoaded[] -> false. The
        // arguments are written back as compact JSON, so the expected texts below depend on "type"
        // coming before "value".
        std::string text = line.find("method")->asString() + json::write(*line.find("args"));
        if (const json::Value* result = line.find("result")) text += " -> " + json::write(*result);
        summary.push_back(text);
    }
    const std::string s = R"({"type":"java.lang.String","value":)";
    EXPECT_THAT(summary, ElementsAre("addAdListener[" + s + "\"VoEvents\"}," + s + "\"banner\"}] -> true",
                                     "addAdListener[" + s + "\"VoEvents\"}," + s + "\"video\"}] -> false",
                                     "removeAdListener[" + s + "\"VoEvents\"}," + s + "\"banner\"}] -> true",
                                     "removeAdListener[" + s + "\"VoEvents\"}," + s + "\"banner\"}] -> false",
                                     "oldSetInterstitialListener[] -> true", "isInterstitialLoaded[] -> false",
                                     "showInterstitial[]", "showInterstitialOnExit[]", "showMandatoryInterstitial[]",
                                     "removeInterstitialListener[]", "newSceneEvent[]", "pauseSceneEvent[]",
                                     "resumeSceneEvent[]", "applicationInactiveEvent[]",
                                     "setUserInfo[" + s + json::write(json::Value(userInfo)) + "}]"));
}

TEST_F(StandInPluginTest, LifecycleCallsReceiveTheActivity) {
    start();
    const JavaObject activity = currentActivity(*bridge);
    bridge->callStatic(kLifecycle, "onApplicationStart", {JavaArg::object(activity)});
    bridge->callStatic(kLifecycle, "onApplicationStop");

    const std::vector<json::Value> lines = callLog(kLifecycle);
    // Both lines are indexed below, so the count is asserted first.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].find("method")->asString(), "onApplicationStart");
    EXPECT_EQ(*lines[0].find("args"),
              json::parse(R"([{"type":"com.fpsgame.engine.DesktopActivity","value":"DesktopActivity"}])"));
    EXPECT_EQ(lines[1].find("method")->asString(), "onApplicationStop");
    // A call without arguments still has an "args" entry, an empty array.
    EXPECT_EQ(lines[1].find("args")->size(), 0u);
}

TEST_F(StandInPluginTest, InterstitialLoadsAfterTheDelayAndShowsItsImpression) {
    start();
    const JavaClass events = bridge->findClass(kEvent);
    // Two registrations are at work: this one is for ad events such as the impression, while
    // setInterstitialListener below is for the load reports. Both name VoEvents, so its messages
    // come from either.
    EXPECT_TRUE(events.callStaticBool("addAdListener", {JavaArg::text("VoEvents"), JavaArg::text("interstitial")}));
    // Shown before it loaded: nothing happens.
    events.callStatic("showInterstitial");
    EXPECT_TRUE(events.callStaticBool("setInterstitialListener", {JavaArg::text("VoEvents")}));
    // This relies on running before the 0.2 s delay is over.
    EXPECT_FALSE(events.callStaticBool("isInterstitialLoaded"));

    EXPECT_THAT(test::waitForMessages(*bridge, 1), ElementsAre(JavaMessage{"VoEvents", "onInterstitialLoaded", ""}));
    EXPECT_TRUE(events.callStaticBool("isInterstitialLoaded"));

    events.callStatic("showMandatoryInterstitial");
    // Showing uses up the loaded interstitial at once; the flag stays false until the next one has
    // loaded.
    EXPECT_FALSE(events.callStaticBool("isInterstitialLoaded"));
    // The impression, then the next interstitial loads.
    EXPECT_THAT(test::waitForMessages(*bridge, 2),
                ElementsAre(JavaMessage{"VoEvents", "onAdEvent", kImpression},
                            JavaMessage{"VoEvents", "onInterstitialLoaded", ""}));

    // A new listener hears at once that one is ready; a removed one hears nothing more.
    EXPECT_TRUE(events.callStaticBool("setInterstitialListener", {JavaArg::text("Other")}));
    // No interstitial was shown since the last report, so this message can only come from setting
    // the new listener.
    EXPECT_THAT(test::waitForMessages(*bridge, 1), ElementsAre(JavaMessage{"Other", "onInterstitialLoaded", ""}));
    events.callStatic("removeInterstitialListener");
    EXPECT_TRUE(events.callStaticBool("removeAdListener", {JavaArg::text("VoEvents"), JavaArg::text("interstitial")}));
    events.callStatic("showInterstitialOnExit");
    // Nothing may arrive for 600 ms, three times the load delay, which leaves room for both an
    // impression and another load report to show up if a listener were still in place.
    EXPECT_TRUE(test::waitForMessages(*bridge, 1, std::chrono::milliseconds(600)).empty());

    // What the plug-in sent is in its call log too.
    std::vector<std::string> sent;
    // Messages the plug-in sends are logged under the GamePlayer class, with the method name as
    // the second argument. The second and third onInterstitialLoaded are the reload after the show
    // and the repeat for "Other"; the show after both removals adds nothing.
    for (const json::Value& line : callLog("com.fpsgame.engine.GamePlayer")) {
        sent.push_back(line.find("args")->items()[1].find("value")->asString());
    }
    EXPECT_THAT(sent, ElementsAre("onInterstitialLoaded", "onAdEvent", "onInterstitialLoaded", "onInterstitialLoaded"));
}

TEST_F(StandInPluginTest, InterstitialCanBeSetToFail) {
    StandInPluginSettings settings = quickSettings();
    settings.interstitial = StandInPluginSettings::Interstitial::Fails;
    start(settings);
    EXPECT_TRUE(bridge->callStaticBool(kEvent, "setInterstitialListener", {JavaArg::text("VoEvents")}));
    // A failed load is reported by a message of its own; setting the listener still answers true.
    EXPECT_THAT(test::waitForMessages(*bridge, 1), ElementsAre(JavaMessage{"VoEvents", "onInterstitialFailed", ""}));
    EXPECT_FALSE(bridge->callStaticBool(kEvent, "isInterstitialLoaded"));
}

TEST_F(StandInPluginTest, InterstitialCanBeSetNeverToLoad) {
    StandInPluginSettings settings = quickSettings();
    settings.interstitial = StandInPluginSettings::Interstitial::Never;
    start(settings);
    EXPECT_TRUE(bridge->callStaticBool(kEvent, "setInterstitialListener", {JavaArg::text("VoEvents")}));
    // The wait lasts the full 800 ms, four times the load delay, because it ends early only when a
    // message arrives.
    EXPECT_TRUE(test::waitForMessages(*bridge, 1, std::chrono::milliseconds(800)).empty());
    EXPECT_FALSE(bridge->callStaticBool(kEvent, "isInterstitialLoaded"));
}

TEST_F(StandInPluginTest, RefusedListenerArgumentLeavesTheFormWithoutArgument) {
    StandInPluginSettings settings = quickSettings();
    // Makes the form that takes a name throw, while the form without arguments keeps working.
    settings.refuseListenerArgument = true;
    start(settings);
    try {
        bridge->callStaticBool(kEvent, "setInterstitialListener", {JavaArg::text("VoEvents")});
        ADD_FAILURE() << "accepted";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.kind(), JavaException::Kind::Thrown);
        EXPECT_EQ(e.javaExceptionClass(), "java.lang.IllegalStateException");
    }
    // No name is passed here, yet the report below goes to VoEvents.
    EXPECT_TRUE(bridge->callStaticBool(kEvent, "setInterstitialListener"));
    EXPECT_THAT(test::waitForMessages(*bridge, 1), ElementsAre(JavaMessage{"VoEvents", "onInterstitialLoaded", ""}));

    const std::vector<json::Value> lines = callLog(kEvent);
    ASSERT_EQ(lines.size(), 2u);
    // The refused call is logged too, with a "thrown" text and its one argument; the accepted one
    // follows with no arguments and a result.
    EXPECT_TRUE(lines[0].find("thrown") && lines[0].find("thrown")->isString());
    EXPECT_EQ(lines[0].find("args")->size(), 1u);
    EXPECT_EQ(lines[1].find("args")->size(), 0u);
    EXPECT_EQ(*lines[1].find("result"), json::Value(true));
}

TEST_F(StandInPluginTest, MessageScriptIsSentInTimeOrder) {
    StandInPluginSettings settings = quickSettings();
    // The entries are out of order on purpose. They must arrive by time, as 0, 0.1, 0.1, 0.3, and
    // the two at 0.1 keep their order in the file. An entry without "text" sends an empty string,
    // and "not json" shows that the text is passed on unchecked. The escapes in the Say entry must
    // come out as ordinary UTF-8, with the surrogate pair joined into one four-byte character,
    // unlike the modified UTF-8 that JNI uses.
    settings.scriptFile = writeScript(R"([
        {"time": 0.3, "object": "VoEvents", "method": "onInterstitialFailed"},
        {"time": 0.1, "object": "VoEvents", "method": "onAdEvent",
         "text": "{\"bannerType\":\"banner\",\"event\":\"click\"}"},
        {"time": 0.1, "object": "Menu", "method": "Say", "text": "caf\u00e9 \ud83d\ude00"},
        {"time": 0, "object": "VoEvents", "method": "onAdEvent", "text": "not json"}
    ])").string();
    start(settings);
    // This call sets no interstitial listener, so no load report mixes with the script's messages.
    bridge->callStatic(kEvent, "newSceneEvent");  // the plug-in starts on its first call

    EXPECT_THAT(test::waitForMessages(*bridge, 4),
                ElementsAre(JavaMessage{"VoEvents", "onAdEvent", "not json"},
                            JavaMessage{"VoEvents", "onAdEvent", R"({"bannerType":"banner","event":"click"})"},
                            JavaMessage{"Menu", "Say", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
                            JavaMessage{"VoEvents", "onInterstitialFailed", ""}));
}

// The parameter is the text of a script. The faults are a missing method, a negative time, a time
// given as a string, a text that is a number, an entry that is no object, an object in place of
// the array, text after the array, and an array left open. One fault rejects the whole script, its
// good entry included.
class BrokenMessageScriptTest : public StandInPluginTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenMessageScriptTest, SendsNothingAndThePlugInStillWorks) {
    StandInPluginSettings settings = quickSettings();
    settings.scriptFile = writeScript(GetParam()).string();
    start(settings);
    // This call starts the plug-in and also sets the listener that receives the load report, so
    // that report proves the plug-in still works. The wait below asks for two messages although
    // one is expected: with a count of one it would stop at the first and miss a late extra.
    EXPECT_TRUE(bridge->callStaticBool(kEvent, "oldSetInterstitialListener"));
    // Only the interstitial's report arrives, none of the script's messages.
    EXPECT_THAT(test::waitForMessages(*bridge, 2, std::chrono::milliseconds(800)),
                ElementsAre(JavaMessage{"VoEvents", "onInterstitialLoaded", ""}));
}

// Each script has one good entry at time 0 besides its fault, so a script that was wrongly
// accepted shows as an extra message.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BrokenMessageScriptTest,
    ::testing::Values(R"([{"time": 0, "object": "A", "method": "m"}, {"time": 0, "object": "VoEvents"}])",
                      R"([{"time": 0, "object": "A", "method": "m"}, {"time": -1, "object": "A", "method": "m"}])",
                      R"([{"time": 0, "object": "A", "method": "m"}, {"time": "1", "object": "A", "method": "m"}])",
                      R"([{"time": 0, "object": "A", "method": "m", "text": 5}])",
                      R"([{"time": 0, "object": "A", "method": "m"}, 7])",
                      R"({"time": 0, "object": "A", "method": "m"})",
                      R"([{"time": 0, "object": "A", "method": "m"}] trailing)",
                      R"([{"time": 0, "object": "A", "method": "m"})"),
    [](const ::testing::TestParamInfo<const char*>& param) { return "Script" + std::to_string(param.index); });

TEST_F(StandInPluginTest, MissingScriptFileSendsNothing) {
    StandInPluginSettings settings = quickSettings();
    // The file is never written, so the plug-in gets a path that leads nowhere.
    settings.scriptFile = (folder.path() / "absent.json").string();
    start(settings);
    bridge->callStatic(kEvent, "newSceneEvent");
    EXPECT_TRUE(test::waitForMessages(*bridge, 1, std::chrono::milliseconds(500)).empty());
    // The call itself is still logged, so a missing script does not stop the plug-in.
    EXPECT_EQ(callLog(kEvent).size(), 1u);
}

TEST_F(StandInPluginTest, RecordingCanBeSwitchedOffAndOn) {
    StandInPluginSettings settings = quickSettings();
    settings.recordCalls = false;
    start(settings);
    bridge->callStatic(kEvent, "newSceneEvent");
    EXPECT_TRUE(callLog().empty());
    // Switches the log on in the running VM. This call leaves no line of its own, and the earlier
    // newSceneEvent is not added later, so just pauseSceneEvent is found.
    bridge->callStatic("com.fpsgame.standin.CallLog", "setRecording", {JavaArg::boolean(true)});
    bridge->callStatic(kEvent, "pauseSceneEvent");
    const std::vector<json::Value> lines = callLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("method")->asString(), "pauseSceneEvent");
}

TEST_F(StandInPluginTest, CallsFromSeveralThreadsKeepTheirLinesWhole) {
    start();
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread calls Java through the same bridge and sends its own name with a rising
        // number, so that its lines can be told apart and put in order.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                bridge->callStatic(kGenerator, "generateLootAppendEvent",
                                   {JavaArg::text("thread " + std::to_string(t)), JavaArg::integer(i)});
            }
        });
    }
    // The log is read after all threads have finished, so no line can be half written.
    for (std::thread& thread : threads) thread.join();
    const std::vector<json::Value> lines = callLog(kGenerator);  // every line parses
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
    std::map<std::string, std::int64_t> next;
    for (const json::Value& line : lines) {
        const json::Value::Array& args = line.find("args")->items();
        const std::string& thread = args[0].find("value")->asString();
        // Lines of different threads may alternate, but each thread's numbers must run 0 to 49
        // without a gap. The macro evaluates its arguments once, so the counter moves on by one
        // per line.
        EXPECT_EQ(args[1].find("value")->asInteger(), next[thread]++) << thread;
    }
}

// Needs no VM, as it just looks at the property list built from the settings. The order of the
// list is checked too. The delay is written as 0.25 without padding, and a space in the script
// name is kept as it is. Data folder and script have no property when they are empty, which leaves
// four of the six.
TEST(StandInPluginSettings, BecomeSystemProperties) {
    StandInPluginSettings settings;
    settings.dataFolder = "/data/game";
    settings.interstitialDelaySeconds = 0.25;
    settings.interstitial = StandInPluginSettings::Interstitial::Fails;
    settings.refuseListenerArgument = true;
    settings.recordCalls = false;
    settings.scriptFile = "ads script.json";
    EXPECT_THAT(standInPluginProperties(settings),
                ElementsAre(JvmProperty{"fpsgame.plugin.record", "false"},
                            JvmProperty{"fpsgame.plugin.interstitialDelay", "0.25"},
                            JvmProperty{"fpsgame.plugin.interstitial", "fails"},
                            JvmProperty{"fpsgame.plugin.refuseListenerArgument", "true"},
                            JvmProperty{"fpsgame.plugin.dataDir", "/data/game"},
                            JvmProperty{"fpsgame.plugin.script", "ads script.json"}));
    EXPECT_EQ(standInPluginProperties(StandInPluginSettings{}).size(), 4u);  // no folder, no script
}

}  // namespace
}  // namespace engine
