// The native analytics bridge against the recording Java bridge and the bridge without Java:
// every call's class, method, arguments and signature, the cached generator handle, the
// lifecycle, and every failure caught and logged once.
#include "analytics/NativeInfo.h"
#include "native/NativePlugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/java/RecordingJavaBridge.h"
#include "platform/log/Log.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VoAnalytics::NativeInfo;

// These strings must match the recorder's text character for character, because the tests compare
// them with recorded class names, lookups and call texts. kPlayer is the class whose static
// currentActivity field supplies the argument for the start call.
constexpr const char* kGenerator = "com.vo.analytics.EventGenerator";
constexpr const char* kLifecycle = "com.vo.analytics.LifecycleListener";
constexpr const char* kPlayer = "com.fpsgame.engine.GamePlayer";

// GoogleTest builds a new fixture object for each test, so the record and the log start empty
// every time. NativeInfo::eventGenerator is reached without an object and does not belong to the
// fixture, so a test that depends on its state checks it or sets it up first.
class NativeInfoTest : public ::testing::Test {
protected:
    // Terminal output is turned off because several tests provoke exceptions on purpose; the sink
    // still receives the entries for the assertions.
    void SetUp() override {
        engine::log::setTerminal(false);
        engine::log::addSink(sink);
        engine::setJava(java);
    }
    // Undoes SetUp, since both the Java bridge and the log settings are process-wide and would
    // otherwise carry over into the next test.
    void TearDown() override {
        engine::setJava(nullptr);
        engine::log::removeSink(sink);
        engine::log::setTerminal(true);
    }

    // Filters by type, so log entries of other kinds do not disturb the counts the tests assert.
    // The result is a copy and does not grow when later calls log more.
    std::vector<engine::LogEntry> exceptions() const {
        std::vector<engine::LogEntry> out;
        for (const engine::LogEntry& e : sink->entries())
            if (e.type == engine::LogType::Exception) out.push_back(e);
        return out;
    }

    // Shared ownership lets the fixture keep reading the sink and the bridge after handing them to
    // the engine.
    std::shared_ptr<engine::MemoryLogSink> sink = std::make_shared<engine::MemoryLogSink>();
    std::shared_ptr<engine::RecordingJavaBridge> java = std::make_shared<engine::RecordingJavaBridge>();
};

// One row of the event table: what to run and what the recorder must hold afterwards.
struct CallCase {
    const char* label;
    // Each row wraps its own argument list in a lambda without parameters, so events with
    // different signatures fit one table.
    std::function<void()> call;
    const char* method;
    const char* arguments;  // as the record describes them
    // A JNI descriptor, with parameter types in parentheses and the return type after them:
    // (ILjava/lang/String;)V takes an int and a String and returns void.
    const char* signature;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// CallCase. Without it a failing row would be printed as raw bytes instead of its label.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.label; }

// Adds the row parameter to the common fixture, so SetUp and TearDown run around every row.
class NativeInfoEventTest : public NativeInfoTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(NativeInfoEventTest, CallsItsStaticMethodWithTheArgumentsInOrder) {
    GetParam().call();
    const std::vector<engine::JavaCall> calls = java->calls();
    // Exactly one call also shows that looking up the generator class is not recorded as a call.
    // The assertion is fatal because the lines below index element 0.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, engine::JavaCall::Kind::Void) << "no result is asked for";
    EXPECT_EQ(calls[0].className, kGenerator);
    EXPECT_EQ(calls[0].member, GetParam().method);
    // For the startScene row the expected text is
    // com.vo.analytics.EventGenerator.generateStartSceneEvent(2, "level1").
    EXPECT_EQ(calls[0].text(), std::string(kGenerator) + "." + GetParam().method + "(" + GetParam().arguments + ")");
    // The text shows values but not their declared types, so the descriptor is compared
    // separately.
    EXPECT_EQ(calls[0].signature, GetParam().signature);
    EXPECT_THAT(exceptions(), IsEmpty());
}

// Labels become part of the test names, so they must be unique and use only letters, digits or
// underscores. The Java names do not follow the C++ ones evenly (levelWin calls
// generateWinLevelEvent, levelLose calls generateLevelLoseEvent) and must be kept as spelled.
// lootConsume("N", 5, "T") reaches Java as "N", "T", 5, and the last row shows that a missing
// string becomes null while an empty one stays "".
INSTANTIATE_TEST_SUITE_P(
    EventTable, NativeInfoEventTest,
    ::testing::Values(
        CallCase{"startScene", [] { NativeInfo::startScene(2, "level1"); }, "generateStartSceneEvent", "2, \"level1\"",
                 "(ILjava/lang/String;)V"},
        CallCase{"buttonClick", [] { NativeInfo::buttonClick("Play"); }, "generateButtonClickEvent", "\"Play\"",
                 "(Ljava/lang/String;)V"},
        CallCase{"lootAppend", [] { NativeInfo::lootAppend("Gold", 10); }, "generateLootAppendEvent", "\"Gold\", 10",
                 "(Ljava/lang/String;I)V"},
        CallCase{"lootConsumeTargetBeforeVolume", [] { NativeInfo::lootConsume("N", 5, "T"); },
                 "generateLootConsumeEvent", "\"N\", \"T\", 5", "(Ljava/lang/String;Ljava/lang/String;I)V"},
        CallCase{"startLevel", [] { NativeInfo::startLevel("L", "M"); }, "generateStartLevelEvent", "\"L\", \"M\"",
                 "(Ljava/lang/String;Ljava/lang/String;)V"},
        CallCase{"levelWin", [] { NativeInfo::levelWin("L", "M"); }, "generateWinLevelEvent", "\"L\", \"M\"",
                 "(Ljava/lang/String;Ljava/lang/String;)V"},
        CallCase{"levelLose", [] { NativeInfo::levelLose("L", "M"); }, "generateLevelLoseEvent", "\"L\", \"M\"",
                 "(Ljava/lang/String;Ljava/lang/String;)V"},
        CallCase{"gameOver", [] { NativeInfo::gameOver("M"); }, "generateGameOverEvent", "\"M\"", "(Ljava/lang/String;)V"},
        CallCase{"inappShopButtonClickWithAnEmptyList", [] { NativeInfo::inappShopButtonClick(); },
                 "generateInAppShopButtonClickEvent", "", "()V"},
        CallCase{"inappItemButtonClick", [] { NativeInfo::inappItemButtonClick("Sword", "sku"); },
                 "generateInAppItemButtonClickEvent", "\"Sword\", \"sku\"", "(Ljava/lang/String;Ljava/lang/String;)V"},
        CallCase{"inappPurchaseCompleted", [] { NativeInfo::inappPurchaseCompleted("a"); },
                 "generateInAppPurchaseCompletedEvent", "\"a\"", "(Ljava/lang/String;)V"},
        CallCase{"inappPurchaseFailed", [] { NativeInfo::inappPurchaseFailed("b"); }, "generateInAppPurchaseFailedEvent",
                 "\"b\"", "(Ljava/lang/String;)V"},
        CallCase{"inappPurchaseCancelled", [] { NativeInfo::inappPurchaseCancelled("c"); },
                 "generateInAppPurchaseCanceledEvent", "\"c\"", "(Ljava/lang/String;)V"},
        CallCase{"inappPurchaseRefunded", [] { NativeInfo::inappPurchaseRefunded("d"); },
                 "generateInAppPurchaseRefundedEvent", "\"d\"", "(Ljava/lang/String;)V"},
        CallCase{"inappPurchaseRestored", [] { NativeInfo::inappPurchaseRestored(true); },
                 "generateInAppPurchaseRestoredEvent", "true", "(Z)V"},
        CallCase{"Custom", [] { NativeInfo::Custom(R"({"a":1})"); }, "generateCustomEvent", R"("{\"a\":1}")",
                 "(Ljava/lang/String;)V"},
        CallCase{"missingTextPassesAsNull", [] { NativeInfo::startLevel(std::nullopt, ""); }, "generateStartLevelEvent",
                 "null, \"\"", "(Ljava/lang/String;Ljava/lang/String;)V"}),
    [](const ::testing::TestParamInfo<CallCase>& p) { return std::string(p.param.label); });

TEST_F(NativeInfoTest, EventsBeforeStartMakeTheGeneratorHandleOnceAndReuseIt) {
    EXPECT_FALSE(NativeInfo::eventGenerator.has_value());
    NativeInfo::buttonClick("a");
    NativeInfo::buttonClick("b");
    NativeInfo::gameOver("c");
    // Three events cause a single class lookup: the first stores the handle and the other two use
    // it.
    EXPECT_THAT(java->classLookups(), ElementsAre(kGenerator));
    EXPECT_THAT(java->calls(), ::testing::SizeIs(3));
}

TEST_F(NativeInfoTest, StartAppPassesTheActivityAndRenewsTheGeneratorHandle) {
    NativeInfo::buttonClick("before");  // makes a first handle
    // Clears only the record. The handle stays cached, so a generator lookup seen after this point
    // comes from StartApp and not from a first use.
    java->clearRecord();

    NativeInfo::StartApp();

    // The order shows the steps of StartApp: read the activity, call the lifecycle listener, and
    // only then renew the generator handle.
    EXPECT_THAT(java->classLookups(), ElementsAre(kPlayer, kLifecycle, kGenerator));
    const std::vector<engine::JavaCall> calls = java->calls();
    ASSERT_EQ(calls.size(), 2u);
    // A field read is recorded like a call but without parentheses, and its signature is the
    // field's type alone.
    EXPECT_EQ(calls[0].text(), "com.fpsgame.engine.GamePlayer.currentActivity");
    EXPECT_EQ(calls[0].signature, "Lcom/fpsgame/engine/DesktopActivity;");
    // The recorder describes the activity object by the field it was read from, which proves that
    // this very object was passed on.
    EXPECT_EQ(calls[1].text(),
              "com.vo.analytics.LifecycleListener.onApplicationStart(com.fpsgame.engine.GamePlayer.currentActivity)");
    EXPECT_EQ(calls[1].signature, "(Lcom/fpsgame/engine/DesktopActivity;)V");

    java->clearRecord();
    NativeInfo::buttonClick("after");
    EXPECT_THAT(java->classLookups(), IsEmpty()) << "the renewed handle serves the next event";
}

TEST_F(NativeInfoTest, PauseThenResumeStopsAndStartsAgainWithANewHandle) {
    NativeInfo::StartApp();
    java->clearRecord();

    NativeInfo::PauseApp();
    NativeInfo::ResumeApp();

    EXPECT_THAT(java->callTexts(),
                ElementsAre("com.vo.analytics.LifecycleListener.onApplicationStop()",
                            "com.fpsgame.engine.GamePlayer.currentActivity",
                            "com.vo.analytics.LifecycleListener.onApplicationStart(com.fpsgame.engine.GamePlayer.currentActivity)"));
    EXPECT_EQ(java->calls()[0].signature, "()V");
    // The lifecycle class is looked up once for the stop and again for the start, so unlike the
    // generator it is not kept between operations.
    EXPECT_THAT(java->classLookups(), ElementsAre(kLifecycle, kPlayer, kLifecycle, kGenerator));
}

TEST_F(NativeInfoTest, UnreadableActivitySkipsTheStartAndKeepsNoHandle) {
    java->throwOn(kPlayer, "currentActivity");

    NativeInfo::StartApp();

    EXPECT_THAT(exceptions(), ::testing::SizeIs(1));
    // The failed read is itself recorded, and no onApplicationStart follows it.
    EXPECT_THAT(java->callTexts(), ElementsAre("com.fpsgame.engine.GamePlayer.currentActivity"));
    EXPECT_FALSE(NativeInfo::eventGenerator.has_value());

    // The next event still reaches the generator: the handle is made on demand.
    NativeInfo::buttonClick("Play");
    EXPECT_EQ(java->callTexts().back(), "com.vo.analytics.EventGenerator.generateButtonClickEvent(\"Play\")");
    // Still the one entry from StartApp, so the event added none.
    EXPECT_THAT(exceptions(), ::testing::SizeIs(1));
}

TEST_F(NativeInfoTest, FailedStartCallKeepsThePreviousHandle) {
    NativeInfo::buttonClick("first");
    java->throwOn(kLifecycle, "onApplicationStart");
    // Drops the record of the first event but leaves the throwOn rule in force, as the exception
    // expected below shows.
    java->clearRecord();

    NativeInfo::StartApp();

    EXPECT_THAT(exceptions(), ::testing::SizeIs(1));
    // The generator is looked up only after the start call succeeds, so a throw there ends
    // StartApp before the old handle is touched.
    EXPECT_THAT(java->classLookups(), ElementsAre(kPlayer, kLifecycle)) << "no new generator handle";
    ASSERT_TRUE(NativeInfo::eventGenerator.has_value());
}

TEST_F(NativeInfoTest, MissingGeneratorClassIsTriedAgainOnTheNextEvent) {
    auto broken = std::make_shared<engine::RecordingJavaBridge>();
    broken->setMissingClass(kGenerator);
    engine::setJava(broken);
    NativeInfo::buttonClick("lost");
    // A failed lookup leaves the optional empty, which is what makes the next event look the class
    // up again.
    EXPECT_FALSE(NativeInfo::eventGenerator.has_value());
    EXPECT_THAT(exceptions(), ::testing::SizeIs(1));

    engine::setJava(java);  // the class is there now
    NativeInfo::buttonClick("found");
    // Only the second event arrives; the one that failed is not queued or sent later.
    EXPECT_THAT(java->callTexts(), ElementsAre("com.vo.analytics.EventGenerator.generateButtonClickEvent(\"found\")"));
    EXPECT_THAT(exceptions(), ::testing::SizeIs(1));
}

TEST_F(NativeInfoTest, JavaExceptionIsLoggedOnceAndTheNextEventGoesThrough) {
    java->throwOn(kGenerator, "generateGameOverEvent", std::nullopt, "java.lang.IllegalStateException", "refused");
    NativeInfo::gameOver("Normal");
    NativeInfo::buttonClick("Play");

    const std::vector<engine::LogEntry> logged = exceptions();
    // One entry for two events, so the second one logged nothing. Fatal, because the message
    // checks read element 0.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_THAT(logged[0].message, ::testing::HasSubstr("generateGameOverEvent"));
    EXPECT_THAT(logged[0].message, ::testing::HasSubstr("java.lang.IllegalStateException"));
    EXPECT_EQ(java->calls().back().member, "generateButtonClickEvent");
}

// Without any Java environment every operation writes one exception entry and returns.
TEST(NativeInfoWithoutJava, EveryOperationLogsOneExceptionAndReturns) {
    // This test has no fixture, so it installs its own sink and bridge and restores the global
    // state at its end.
    auto sink = std::make_shared<engine::MemoryLogSink>();
    engine::log::setTerminal(false);
    engine::log::addSink(sink);
    engine::setJava(std::make_shared<engine::NoJavaBridge>());

    // Each entry names the Java method that was about to be called, so lost events read apart.
    struct Operation {
        const char* name;
        std::function<void()> run;
        // StartApp and ResumeApp expect currentActivity because the activity is read first, so
        // they fail there before reaching onApplicationStart.
        const char* member;
    };
    namespace Method = NativePlugin::Analytics;
    const Operation operations[] = {
        {"StartApp", [] { NativeInfo::StartApp(); }, "currentActivity"},
        {"PauseApp", [] { NativeInfo::PauseApp(); }, NativePlugin::ON_APPLICATION_STOP},
        {"ResumeApp", [] { NativeInfo::ResumeApp(); }, "currentActivity"},
        {"startScene", [] { NativeInfo::startScene(0, "s"); }, Method::START_SCENE},
        {"buttonClick", [] { NativeInfo::buttonClick("b"); }, Method::BUTTON_CLICK},
        {"lootAppend", [] { NativeInfo::lootAppend("l", 1); }, Method::LOOT_APPEND},
        {"lootConsume", [] { NativeInfo::lootConsume("l", 1, "t"); }, Method::LOOT_CONSUME},
        {"startLevel", [] { NativeInfo::startLevel("l", "m"); }, Method::START_LEVEL},
        {"levelWin", [] { NativeInfo::levelWin("l", "m"); }, Method::LEVEL_WIN},
        {"levelLose", [] { NativeInfo::levelLose("l", "m"); }, Method::LEVEL_LOSE},
        {"gameOver", [] { NativeInfo::gameOver("m"); }, Method::GAME_OVER},
        {"inappShopButtonClick", [] { NativeInfo::inappShopButtonClick(); }, Method::INAPP_SHOP_BUTTON_CLICK},
        {"inappItemButtonClick", [] { NativeInfo::inappItemButtonClick("n", "i"); }, Method::INAPP_ITEM_BUTTON_CLICK},
        {"inappPurchaseCompleted", [] { NativeInfo::inappPurchaseCompleted("i"); }, Method::INAPP_PURCHASE_COMPLETED},
        {"inappPurchaseFailed", [] { NativeInfo::inappPurchaseFailed("i"); }, Method::INAPP_PURCHASE_FAILED},
        {"inappPurchaseCancelled", [] { NativeInfo::inappPurchaseCancelled("i"); }, Method::INAPP_PURCHASE_CANCELLED},
        {"inappPurchaseRefunded", [] { NativeInfo::inappPurchaseRefunded("i"); }, Method::INAPP_PURCHASE_REFUNDED},
        {"inappPurchaseRestored", [] { NativeInfo::inappPurchaseRestored(false); }, Method::INAPP_PURCHASE_RESTORED},
        {"Custom", [] { NativeInfo::Custom("{}"); }, Method::CUSTOM},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        // Emptying the sink before each operation makes the count below belong to that operation
        // alone.
        sink->clear();
        EXPECT_NO_THROW(operation.run());
        const std::vector<engine::LogEntry> entries = sink->entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, engine::LogType::Exception);
        EXPECT_THAT(entries[0].message, ::testing::HasSubstr("no Java environment"));
        // The leading dot ties the match to the start of the member name, as in
        // ".currentActivity", so a longer name that merely ends the same way does not pass.
        EXPECT_THAT(entries[0].message, ::testing::HasSubstr(std::string(".") + operation.member));
    }
    EXPECT_FALSE(NativeInfo::eventGenerator.has_value());

    engine::setJava(nullptr);
    engine::log::removeSink(sink);
    engine::log::setTerminal(true);
}

// The parameters are static and SetParams is not undone here, so the first expectation needs a
// process in which nothing has set them yet.
TEST(NativeInfoParams, OnlySetParamsWritesAndOnlyAppIdIsReadBack) {
    EXPECT_EQ(NativeInfo::GetAppID(), std::optional<std::string>(""));
    NativeInfo::SetParams("com.fpsgame.shooter", "free");
    EXPECT_EQ(NativeInfo::GetAppID(), std::optional<std::string>("com.fpsgame.shooter"));
    EXPECT_EQ(NativeInfo::payment, std::optional<std::string>("free"));
    // These getters still give a present but empty string after SetParams; a missing value would
    // compare unequal to it.
    EXPECT_EQ(NativeInfo::GetURL(), std::optional<std::string>(""));
    EXPECT_EQ(NativeInfo::GetDeviceInfo(), std::optional<std::string>(""));
    EXPECT_EQ(NativeInfo::GetGeoInfo(), std::optional<std::string>(""));
    EXPECT_EQ(NativeInfo::GetAppInfo(), std::optional<std::string>(""));
}

}  // namespace
