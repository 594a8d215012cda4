// The contract with the native plug-in, on the real Java VM with the desktop stand-in: every
// static method the system calls exists with its Java signature and result kind, the plug-in's
// messages reach the object "VoEvents" by operation name on the main thread, and without a plug-in
// every call fails in a way its call site can catch.
#include "native/NativePlugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/StandInPlugin.h"
#include "platform/java/JvmTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using engine::JavaArg;
using engine::JavaArgs;

// One static call as plain data, so the same table can be run on a real Java VM and on a bridge
// that has none. The kinds and order of args, together with answers, make up the Java signature
// the call is looked up by.
struct Method {
    const char* className;
    const char* name;
    JavaArgs args;
    // Part of the signature as well as the answer: it decides whether call() asks for a boolean or
    // for nothing.
    bool answers;  // a boolean result
};

// The table both "every call" tests walk through. The activity is a parameter because only a
// running VM has one; the test without a plug-in passes an empty object.
std::vector<Method> everyCallOfTheSystem(const engine::JavaObject& activity) {
    // The values are fillers. What the table fixes is how many arguments there are, of which kind
    // and in which order.
    const JavaArg text = JavaArg::text("x");
    const JavaArg number = JavaArg::integer(1);
    const char* ad = NativePlugin::AD_CLASS;
    const char* events = NativePlugin::ANALYTICS_CLASS;
    namespace A = NativePlugin::Analytics;
    // A method listed twice with different arguments, such as setInterstitialListener with one
    // text and with none, stands for two Java overloads, and each needs its own entry.
    return {
        {ad, "addAdListener", {JavaArg::text(NativePlugin::MESSAGE_TARGET), JavaArg::text(NativePlugin::AD_TYPE_BANNER)}, true},
        {ad, "removeAdListener", {JavaArg::text(NativePlugin::MESSAGE_TARGET), JavaArg::text(NativePlugin::AD_TYPE_INTERSTITIAL)}, true},
        {ad, "setInterstitialListener", {JavaArg::text(NativePlugin::MESSAGE_TARGET)}, true},
        {ad, "setInterstitialListener", {}, true},
        {ad, "oldSetInterstitialListener", {}, true},
        {ad, "isInterstitialLoaded", {}, true},
        {ad, "showInterstitial", {}, false},
        {ad, "showInterstitialOnExit", {}, false},
        {ad, "showMandatoryInterstitial", {}, false},
        {ad, "removeInterstitialListener", {}, false},
        {ad, "newSceneEvent", {}, false},
        {ad, "pauseSceneEvent", {}, false},
        {ad, "resumeSceneEvent", {}, false},
        {ad, "applicationInactiveEvent", {}, false},
        {ad, "setUserInfo", {JavaArg::text(R"({"gender":"m"})")}, false},
        {events, A::START_SCENE, {number, text}, false},
        {events, A::BUTTON_CLICK, {text}, false},
        {events, A::LOOT_APPEND, {text, number}, false},
        {events, A::LOOT_CONSUME, {text, text, number}, false},
        {events, A::START_LEVEL, {text, text}, false},
        {events, A::LEVEL_WIN, {text, text}, false},
        {events, A::LEVEL_LOSE, {text, text}, false},
        {events, A::GAME_OVER, {text}, false},
        {events, A::INAPP_SHOP_BUTTON_CLICK, {}, false},
        {events, A::INAPP_ITEM_BUTTON_CLICK, {text, text}, false},
        {events, A::INAPP_PURCHASE_COMPLETED, {text}, false},
        {events, A::INAPP_PURCHASE_FAILED, {text}, false},
        {events, A::INAPP_PURCHASE_CANCELLED, {text}, false},
        {events, A::INAPP_PURCHASE_REFUNDED, {text}, false},
        {events, A::INAPP_PURCHASE_RESTORED, {JavaArg::boolean(true)}, false},
        {events, A::CUSTOM, {text}, false},
        {NativePlugin::LIFECYCLE_CLASS, NativePlugin::ON_APPLICATION_START, {JavaArg::object(activity)}, false},
        {NativePlugin::LIFECYCLE_CLASS, NativePlugin::ON_APPLICATION_STOP, {}, false},
    };
}

// Drops the boolean answer, since the callers only ask whether the call goes through, and lets a
// JavaException pass on to them.
void call(engine::JavaBridge& bridge, const Method& m) {
    if (m.answers)
        bridge.callStaticBool(m.className, m.name, m.args);
    else
        bridge.callStatic(m.className, m.name, m.args);
}

class NativePluginTest : public ::testing::Test {
protected:
    // Called from the test body and not from SetUp, because a script file has to be written before
    // its path goes into the plug-in's settings.
    void start(std::optional<std::string> script = std::nullopt) {
        engine::StandInPluginSettings plugin;
        plugin.dataFolder = folder.path().string();
        // The message test compares the complete list of messages, so one coming from an
        // interstitial would break it.
        plugin.interstitial = engine::StandInPluginSettings::Interstitial::Never;
        plugin.scriptFile = std::move(script);
        bridge = engine::test::startCheckedJvm(engine::standInPluginProperties(plugin));
        // The tests call through the bridge member, while the frame hook that delivers messages
        // reads engine::java(). Both have to be the same bridge.
        engine::setJava(bridge);
    }
    void TearDown() override { engine::setJava(nullptr); }

    // Declared before bridge and so destroyed after it: the plug-in's data folder is still there
    // when the fixture lets go of the VM bridge.
    engine::test::TempFolder folder;
    std::shared_ptr<engine::JniJavaBridge> bridge;
};

TEST_F(NativePluginTest, EveryCallOfTheSystemMatchesAStaticMethodOfThePlugIn) {
    start();
    // Needed for ON_APPLICATION_START, whose signature takes the activity. The test stops here if
    // there is none.
    const engine::JavaObject activity = engine::currentActivity(*bridge);
    ASSERT_FALSE(activity.isNull());
    for (const Method& m : everyCallOfTheSystem(activity)) {
        // Names the class, the method and its Java signature, so a failure inside the loop shows
        // which table entry caused it.
        SCOPED_TRACE(std::string(m.className) + "." + m.name + engine::javaMethodSignature(
                         m.args, m.answers ? engine::JavaResult::Bool : engine::JavaResult::Void));
        // An expectation rather than an assertion, so one mismatch does not hide those further
        // down the table.
        EXPECT_NO_THROW(call(*bridge, m));
    }
}

TEST_F(NativePluginTest, ACallWithTheWrongResultKindOrArgumentsIsNotThePlugInsMethod) {
    start();
    // The analytics methods answer nothing; the ad queries answer a boolean: each only as fixed.
    EXPECT_THROW(bridge->callStaticBool(NativePlugin::ANALYTICS_CLASS, NativePlugin::Analytics::BUTTON_CLICK,
                                        {JavaArg::text("x")}),
                 engine::JavaException);
    // The result type belongs to a JNI signature: asked for without a result the method is ()V,
    // while the plug-in has ()Z, so the lookup finds nothing.
    EXPECT_THROW(bridge->callStatic(NativePlugin::AD_CLASS, "isInterstitialLoaded"), engine::JavaException);
    // The loot target is a text before the volume, not after it.
    EXPECT_THROW(bridge->callStatic(NativePlugin::ANALYTICS_CLASS, NativePlugin::Analytics::LOOT_CONSUME,
                                    {JavaArg::text("N"), JavaArg::integer(5), JavaArg::text("T")}),
                 engine::JavaException);
    // The activity is the player's activity object, not any object.
    EXPECT_THROW(bridge->callStatic(NativePlugin::LIFECYCLE_CLASS, NativePlugin::ON_APPLICATION_START,
                                    {JavaArg::object(engine::JavaObject(), std::string("java.lang.Object"))}),
                 engine::JavaException);
}

// Records the plug-in's messages as the ad bridge would receive them.
class MessageReceiver : public engine::Component {
public:
    // The parameter is filled even when a message has no text: the script leaves the text out once
    // and gives an empty one once, and both are expected as "".
    void onAdEvent(std::string text) { record("onAdEvent", text); }
    void onInterstitialLoaded(std::string text) { record("onInterstitialLoaded", text); }
    void onInterstitialFailed(std::string text) { record("onInterstitialFailed", text); }

    // Grows in step with threads: entry i of one belongs to entry i of the other.
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;

private:
    // Takes the thread id during delivery, as the test can only compare it afterwards.
    void record(const std::string& name, const std::string& text) {
        received.push_back(name + "(" + text + ")");
        threads.push_back(std::this_thread::get_id());
    }
};

TEST_F(NativePluginTest, ThePlugInsMessagesReachVoEventsByNameOnTheMainThread) {
    // Has to come before the scene is built, which adds the component. The operation names
    // registered here are what sendMessage looks up.
    engine::registry()
        .add<MessageReceiver>("MessageReceiver")
        .operation(NativePlugin::ON_AD_EVENT, &MessageReceiver::onAdEvent)
        .operation(NativePlugin::ON_INTERSTITIAL_LOADED, &MessageReceiver::onInterstitialLoaded)
        .operation(NativePlugin::ON_INTERSTITIAL_FAILED, &MessageReceiver::onInterstitialFailed);
    const std::filesystem::path script = folder.path() / "messages.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // start() hands its path to the plug-in. The script spells out "VoEvents" and the method
    // names, which ties the constants in NativePlugin to these exact texts.
    std::ofstream(script) << R"([
        {"time": 0, "object": "VoEvents", "method": "onAdEvent", "text": "{\"bannerType\":\"banner\",\"event\":\"click\"}"},
        {"time": 0, "object": "VoEvents", "method": "onInterstitialLoaded"},
        {"time": 0, "object": "VoEvents", "method": "onInterstitialFailed", "text": ""}
    ])";
    start(script.string());

    engine::Engine game;
    game.setBuildList({{0, "boot", ""}});
    // The object carries the target name, because messages are addressed by object name and then
    // by method name.
    game.setSceneBuilder("boot", [](engine::Engine& e) { e.createObject(NativePlugin::MESSAGE_TARGET).addComponent<MessageReceiver>(); });
    game.loadFirstScene();
    // The game's delivery of Java's messages: each frame, on the main thread, by name.
    game.addFrameStartHook([&game] {
        for (const engine::JavaMessage& m : engine::java().takeMessages()) game.sendMessage(m.objectName, m.methodName, m.text);
    });
    auto* receiver = game.find(NativePlugin::MESSAGE_TARGET)->getComponent<MessageReceiver>();

    bridge->callStaticBool(NativePlugin::AD_CLASS, "isInterstitialLoaded");  // the plug-in starts on its first call
    // Messages come in at a time the test does not control, so it waits for three of them, but at
    // most ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (receiver->received.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        // Runs the frame hook, which is the only place where waiting messages are taken and
        // delivered.
        game.runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Checks order and number too. After a timeout it shows what did arrive instead of hanging.
    EXPECT_THAT(receiver->received, ElementsAre(R"(onAdEvent({"bannerType":"banner","event":"click"}))",
                                                "onInterstitialLoaded()", "onInterstitialFailed()"));
    for (const std::thread::id id : receiver->threads) EXPECT_EQ(id, std::this_thread::get_id());
    game.shutdown();
}

// Uses no fixture, so this test starts no VM.
TEST(NativePluginAbsent, EveryCallFailsCatchablyAndNoMessageArrives) {
    engine::NoJavaBridge none;
    const engine::JavaObject noActivity;
    int failures = 0;
    const std::vector<Method> methods = everyCallOfTheSystem(noActivity);
    for (const Method& m : methods) {
        try {
            call(none, m);
        } catch (const engine::JavaException& e) {
            // The kind tells a missing Java environment from a method that was not found.
            EXPECT_EQ(e.kind(), engine::JavaException::Kind::NoEnvironment) << m.name;
            ++failures;
        }
    }
    // A call that returned quietly would never reach the catch block, so the count is compared as
    // well: 33 table entries must give 33 failures.
    EXPECT_EQ(failures, static_cast<int>(methods.size()));
    EXPECT_THAT(none.takeMessages(), IsEmpty());
}

}  // namespace
