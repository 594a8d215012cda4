/*
 * Checks a bridge that records Java calls and answers them from tables the test fills in, with no
 * Java VM started. Calls made on the bridge itself, through a class handle or by currentActivity
 * all land in one ordered record, next to a separate list of class lookups. Results, throws,
 * missing classes and static objects must be set before the call they are to affect. Messages run
 * the other way: postMessage queues them and takeMessages empties the queue.
 */
#include "platform/java/RecordingJavaBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace engine {
namespace {

using ::testing::ElementsAre;

constexpr const char* kEvent = "com.vo.events.Event";

class RecordingJavaBridgeTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no record, preset answer or queued message
    // carries over.
    RecordingJavaBridge fake;
};

TEST_F(RecordingJavaBridgeTest, RecordsCallsInOrderWithArgumentsAndSignatures) {
    fake.callStatic(kEvent, "addAdListener", {JavaArg::text("VoEvents"), JavaArg::text("banner")});
    fake.callStaticBool("com.vo.analytics.EventGenerator", "x", {JavaArg::integer(3), JavaArg::boolean(false)});
    // The lookup is logged here, once. The call through the handle below adds no second lookup,
    // which is why EventGenerator appears twice in classLookups and not three times.
    const JavaClass generator = fake.findClass("com.vo.analytics.EventGenerator");
    generator.callStatic("generateButtonClickEvent", {JavaArg::text(std::nullopt)});
    const JavaObject activity = currentActivity(fake);
    fake.callStatic("com.vo.analytics.LifecycleListener", "onApplicationStart", {JavaArg::object(activity)});

    // In the call text, strings are quoted, a null string is a bare null, and an object shows its
    // description, here the field it was read from.
    EXPECT_THAT(fake.callTexts(),
                ElementsAre(R"(com.vo.events.Event.addAdListener("VoEvents", "banner"))",
                            "com.vo.analytics.EventGenerator.x(3, false)",
                            "com.vo.analytics.EventGenerator.generateButtonClickEvent(null)",
                            "com.fpsgame.engine.GamePlayer.currentActivity",
                            "com.vo.analytics.LifecycleListener.onApplicationStart(com.fpsgame.engine.GamePlayer.currentActivity)"));
    const std::vector<JavaCall> calls = fake.calls();
    EXPECT_EQ(calls[0].kind, JavaCall::Kind::Void);
    // The signature is built from the argument types and the kind of call: two strings and no
    // result give (String, String)V, while an integer and a boolean with a boolean result give
    // (IZ)Z.
    EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(calls[1].kind, JavaCall::Kind::Bool);
    EXPECT_EQ(calls[1].signature, "(IZ)Z");
    EXPECT_EQ(calls[3].kind, JavaCall::Kind::StaticField);
    EXPECT_EQ(calls[3].signature, "Lcom/fpsgame/engine/DesktopActivity;");
    EXPECT_EQ(calls[4].signature, "(Lcom/fpsgame/engine/DesktopActivity;)V");
    EXPECT_EQ(calls[4].args[0].objectValue().handle(), activity.handle());
    EXPECT_THAT(fake.classLookups(),
                ElementsAre(kEvent, "com.vo.analytics.EventGenerator", "com.vo.analytics.EventGenerator",
                            "com.fpsgame.engine.GamePlayer", "com.vo.analytics.LifecycleListener"));

    fake.clearRecord();
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_TRUE(fake.classLookups().empty());
}

TEST_F(RecordingJavaBridgeTest, BooleansComeFromTheTableAndDefaultToFalse) {
    EXPECT_FALSE(fake.callStaticBool(kEvent, "isInterstitialLoaded"));
    fake.setBoolResult(kEvent, "isInterstitialLoaded", true);
    EXPECT_TRUE(fake.callStaticBool(kEvent, "isInterstitialLoaded"));
    // Results are keyed by class and method together, so the same method name on another class
    // still gets the default.
    EXPECT_FALSE(fake.callStaticBool("other.Class", "isInterstitialLoaded"));
    fake.setBoolResult(kEvent, "isInterstitialLoaded", false);
    EXPECT_FALSE(fake.callStaticBool(kEvent, "isInterstitialLoaded"));
}

TEST_F(RecordingJavaBridgeTest, ThrowsForOneOverloadSoThatARetryCanSucceed) {
    // The signature limits the throw to the form with one String. The retry without arguments has
    // the signature ()Z, so it misses this rule and takes its answer from the boolean table.
    fake.throwOn(kEvent, "setInterstitialListener", "(Ljava/lang/String;)Z", "java.lang.NoSuchMethodError", "gone");
    fake.setBoolResult(kEvent, "setInterstitialListener", true);

    try {
        fake.callStaticBool(kEvent, "setInterstitialListener", {JavaArg::text("VoEvents")});
        ADD_FAILURE() << "no failure";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.kind(), JavaException::Kind::Thrown);
        EXPECT_EQ(e.javaExceptionClass(), "java.lang.NoSuchMethodError");
        EXPECT_EQ(e.javaExceptionMessage(), "gone");
    }
    EXPECT_TRUE(fake.callStaticBool(kEvent, "setInterstitialListener"));

    const std::vector<JavaCall> calls = fake.calls();
    ASSERT_EQ(calls.size(), 2u);
    // A call that throws is still recorded, with its threw flag set.
    EXPECT_TRUE(calls[0].threw);
    EXPECT_FALSE(calls[1].threw);
}

TEST_F(RecordingJavaBridgeTest, ThrowsForEveryOverloadAndForFieldsWhenTold) {
    // With no signature given, the rule covers each form of the method, here ()V and (I)V. The
    // same function also makes a static field read throw.
    fake.throwOn(kEvent, "showInterstitial");
    fake.throwOn("com.fpsgame.engine.GamePlayer", "currentActivity");
    EXPECT_THROW(fake.callStatic(kEvent, "showInterstitial"), JavaException);
    EXPECT_THROW(fake.callStatic(kEvent, "showInterstitial", {JavaArg::integer(1)}), JavaException);
    EXPECT_THROW(currentActivity(fake), JavaException);
    EXPECT_NO_THROW(fake.callStatic(kEvent, "showMandatoryInterstitial"));
}

TEST_F(RecordingJavaBridgeTest, MissingClassFailsLookupAndCalls) {
    fake.setMissingClass(kEvent);
    try {
        fake.callStatic(kEvent, "newSceneEvent");
        ADD_FAILURE() << "no failure";
    } catch (const JavaException& e) {
        EXPECT_EQ(e.kind(), JavaException::Kind::ClassNotFound);
        // The exception names the method that was being called, although it was the class that
        // could not be found.
        EXPECT_EQ(e.member(), "newSceneEvent");
    }
    EXPECT_THROW(fake.findClass(kEvent), JavaException);
    EXPECT_NO_THROW(fake.findClass("com.vo.analytics.EventGenerator"));
    // Failed lookups are logged as well: the first kEvent comes from callStatic, the second from
    // findClass.
    EXPECT_THAT(fake.classLookups(), ElementsAre(kEvent, kEvent, "com.vo.analytics.EventGenerator"));
}

TEST_F(RecordingJavaBridgeTest, ClassHandleKeptBeforeTheClassGoesMissingFailsToo) {
    // The handle is taken while the class still exists, so this shows that a missing class is
    // checked at each call and not just at lookup.
    const JavaClass events = fake.findClass(kEvent);
    fake.setMissingClass(kEvent);
    EXPECT_THROW(events.callStatic("newSceneEvent"), JavaException);
    ASSERT_EQ(fake.calls().size(), 1u);
    EXPECT_TRUE(fake.calls()[0].threw);
}

TEST_F(RecordingJavaBridgeTest, StaticObjectsAreStandInsUnlessSet) {
    const JavaObject standIn = currentActivity(fake);
    EXPECT_FALSE(standIn.isNull());
    EXPECT_EQ(standIn.describe(), "com.fpsgame.engine.GamePlayer.currentActivity");
    EXPECT_EQ(standIn.javaType(), javaPlayer::kActivityType);

    fake.setStaticObject(javaPlayer::kClassName, javaPlayer::kActivityField, JavaObject());
    EXPECT_TRUE(currentActivity(fake).isNull());
}

TEST_F(RecordingJavaBridgeTest, PushedMessagesAreTakenOnceInOrder) {
    fake.postMessage({"VoEvents", "onInterstitialLoaded", ""});
    fake.postMessage({"VoEvents", "onAdEvent", R"({"bannerType":"banner","event":"click"})"});
    EXPECT_THAT(fake.takeMessages(),
                ElementsAre(JavaMessage{"VoEvents", "onInterstitialLoaded", ""},
                            JavaMessage{"VoEvents", "onAdEvent", R"({"bannerType":"banner","event":"click"})"}));
    EXPECT_TRUE(fake.takeMessages().empty());
}

TEST_F(RecordingJavaBridgeTest, MessagesFromManyThreadsAllArriveEachInItsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    std::vector<JavaMessage> taken;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) fake.postMessage({"thread" + std::to_string(t), "tick", std::to_string(i)});
        });
    }
    // Take while posting goes on, as the main loop would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline keeps a lost message from hanging the test: the loop then ends short of 2000
    // and the size check fails.
    while (taken.size() < kThreads * kEach && std::chrono::steady_clock::now() < deadline) {
        for (JavaMessage& m : fake.takeMessages()) taken.push_back(std::move(m));
    }
    // Join before the ASSERT below, which returns from the test on failure; destroying a thread
    // that is still joinable would end the process.
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kThreads * kEach));

    std::map<std::string, int> next;
    for (const JavaMessage& m : taken) {
        // Messages of different threads may mix freely, but each thread's texts must count 0, 1, 2
        // and so on. A new map entry starts at 0, so the first message of a thread is checked too.
        EXPECT_EQ(m.text, std::to_string(next[m.objectName])) << m.objectName;
        ++next[m.objectName];
    }
    EXPECT_EQ(next.size(), static_cast<std::size_t>(kThreads));
}

}  // namespace
}  // namespace engine
