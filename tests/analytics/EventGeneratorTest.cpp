// The debug overlay's operations of the event manager: the test values of GenerateEvent, the
// random choice and the timed generator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "AnalyticsFixture.h"
#include "analytics/EventManager.h"
#include "analytics/SafeAnalytics.h"
#include "platform/random/Random.h"

namespace analytics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VoAnalytics::EventManager;

// Drives the manager's debug operations directly, without the overlay. liveManager supplies an
// admitted manager with empty records, and firedNames turns the log back into event names so that
// tests can count and compare them.
class EventGeneratorTest : public AnalyticsFixture {
protected:
    // A live manager, with its start-up lines and calls cleared.
    EventManager* liveManager() {
        EventManager* m = addManager();
        frames(1);
        EXPECT_EQ(EventManager::Instance, m);
        java->clearRecord();
        sink->clear();
        return m;
    }

    // Names of the events logged since the last clear, in order.
    std::vector<std::string> firedNames() const {
        std::vector<std::string> names;
        const std::string head = "VoAnalytics: Event: ";
        for (const std::string& line : analyticsLines()) {
            // rfind with position 0 matches at the very start or not at all, so this is a prefix
            // test that skips lines such as the pause and resume messages.
            if (line.rfind(head, 0) != 0) continue;
            // Cuts out the text between the prefix and the first comma. In "VoAnalytics: Event:
            // GameOver, parametr: mode=TestMode" the prefix is 20 long and the comma is at 28, so
            // 8 characters are taken: GameOver.
            names.push_back(line.substr(head.size(), line.find(',') - head.size()));
        }
        return names;
    }
};

TEST_F(EventGeneratorTest, EachNameFiresItsEventWithTheTestValues) {
    struct Row {
        const char* name;
        const char* parameters;
        const char* nativeCall;
    };
    // The parameter texts are compared literally, including their uneven spacing: the two loot
    // events have no blank after the comma, while the level events do. LootConsume also logs the
    // volume before the target but sends it last.
    const std::vector<Row> rows{
        {"ButtonClick", "nameButton=TestClick", "generateButtonClickEvent(\"TestClick\")"},
        {"StartLevel", "nameLevel=TestLevel, mode=TestMode", "generateStartLevelEvent(\"TestLevel\", \"TestMode\")"},
        {"LootConsume", "name=TestLoot,volume=666,target=waste_of_money",
         "generateLootConsumeEvent(\"TestLoot\", \"waste_of_money\", 666)"},
        {"LootAppend", "name=TestLoot,volume=777", "generateLootAppendEvent(\"TestLoot\", 777)"},
        {"LevelWin", "nameLevel=TestLevel, mode=TestMode", "generateWinLevelEvent(\"TestLevel\", \"TestMode\")"},
        {"LevelLose", "nameLevel=TestLevel, mode=TestMode", "generateLevelLoseEvent(\"TestLevel\", \"TestMode\")"},
        {"InappShopButtonClick", "", "generateInAppShopButtonClickEvent()"},
        {"InappPurchaseRestored", "result=True", "generateInAppPurchaseRestoredEvent(true)"},
        {"InappPurchaseRefunded", "inappItemID=TestInappID", "generateInAppPurchaseRefundedEvent(\"TestInappID\")"},
        {"InappPurchaseFailed", "inappItemID=TestInappID", "generateInAppPurchaseFailedEvent(\"TestInappID\")"},
        {"InappPurchaseCancelled", "inappItemID=TestInappID", "generateInAppPurchaseCanceledEvent(\"TestInappID\")"},
        {"InappPurchaseCompleted", "inappItemID=TestInappID", "generateInAppPurchaseCompletedEvent(\"TestInappID\")"},
        {"InappItemButtonClick", "name=TestNameInApp, inappItemID=TestInappID",
         "generateInAppItemButtonClickEvent(\"TestNameInApp\", \"TestInappID\")"},
        {"GameOver", "mode=TestMode", "generateGameOverEvent(\"TestMode\")"},
        {"StartScene", "sceneName=TestScene, sceneID=404", "generateStartSceneEvent(404, \"TestScene\")"},
        {"Custom", R"(maps={"key1":"value1","key2":"value2"})",
         R"(generateCustomEvent("{\"key1\":\"value1\",\"key2\":\"value2\"}"))"},
    };
    EventManager* manager = liveManager();
    int levelListRaises = 0;
    // These lists belong to the facade, not to the manager. The level rows below must leave the
    // counter at zero, because GenerateEvent goes to the manager's own operations.
    SafeAnalytics::StartEvent.subscribe({engine::SubscriberId::keyed(this, "start"), [&] { ++levelListRaises; }});
    SafeAnalytics::EndEvent.subscribe({engine::SubscriberId::keyed(this, "end"), [&] { ++levelListRaises; }});
    int buttonListRaises = 0;
    manager->ButtonClickEvent.subscribe({engine::SubscriberId::keyed(this, "click"), [&] { ++buttonListRaises; }});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both records are emptied for each row, so the single-element checks see this event
        // alone.
        java->clearRecord();
        sink->clear();
        manager->GenerateEvent(row.name);
        EXPECT_THAT(analyticsLines(),
                    ElementsAre("VoAnalytics: Event: " + std::string(row.name) + ", parametr: " + row.parameters));
        EXPECT_THAT(pluginCalls(), ElementsAre("com.vo.analytics.EventGenerator." + std::string(row.nativeCall)));
    }
    EXPECT_EQ(levelListRaises, 0) << "the facade's level lists are not raised";
    // One of the sixteen rows is ButtonClick, so the list that belongs to that event is raised
    // once over the whole loop.
    EXPECT_EQ(buttonListRaises, 1) << "the manager's own lists are";
}

TEST_F(EventGeneratorTest, UnknownMissingOrMiscasedNamesFireNothing) {
    EventManager* manager = liveManager();
    // The names cover wrong case, a trailing blank, an empty text, EmptyEvent (an operation that
    // writes and sends nothing) and a missing text. Names are thus matched exactly, and a miss is
    // ignored without a log line.
    for (const std::optional<std::string>& name :
         {std::optional<std::string>("buttonclick"), std::optional<std::string>("ButtonClick "),
          std::optional<std::string>(""), std::optional<std::string>("EmptyEvent"),
          std::optional<std::string>()}) {
        manager->GenerateEvent(name);
    }
    EXPECT_THAT(analyticsLines(), IsEmpty());
    EXPECT_THAT(java->calls(), IsEmpty());
}

TEST_F(EventGeneratorTest, RandomGenerateChoosesEveryNameOfTheList) {
    EventManager* manager = liveManager();
    // A fixed seed makes the draws the same on each run, so the frequency limits below cannot fail
    // by chance on one run and pass on the next.
    engine::random().seed(12345);
    for (int i = 0; i < 800; ++i) manager->RandomGenerate();

    const std::vector<std::string> fired = firedNames();
    ASSERT_EQ(fired.size(), 800u) << "each call fires exactly one event";
    const std::set<std::string> chosen(fired.begin(), fired.end());
    const std::set<std::string> offered(manager->listGenerateEvents.begin(), manager->listGenerateEvents.end());
    // Comparing the sets both ways shows that no name is left out and that nothing outside the
    // list is fired.
    EXPECT_EQ(chosen, offered);
    // Roughly uniform: with 800 draws each name expects 50; none should be far off.
    for (const std::string& name : offered) {
        // With 16 names the mean is 800 / 16 = 50. The limits accept counts from 21 to 89, wide
        // enough for random spread but not for a name that is favoured or nearly skipped.
        const auto count = std::count(fired.begin(), fired.end(), name);
        EXPECT_GT(count, 20) << name;
        EXPECT_LT(count, 90) << name;
    }
}

TEST_F(EventGeneratorTest, GeneratorFiresAfterThreeTenthsThenEveryTenthOfGameTime) {
    EventManager* manager = liveManager();
    std::vector<double> fireTimes;
    // Every fired event is logged once; note the game time of each.
    const double start = engine::time().time;
    manager->GenerateEventsStart();
    EXPECT_TRUE(manager->isGenerateEvent);

    std::size_t seen = 0;
    for (int frame = 0; frame < 60; ++frame) {  // one second at 1/60 s per frame
        engine.runFrame();
        // The log is never cleared in this loop. Entries beyond those already seen are new in this
        // frame and get this frame's time, even if several arrive together.
        const std::size_t now = analyticsLines().size();
        for (; seen < now; ++seen) fireTimes.push_back(engine::time().time - start);
    }
    ASSERT_GE(fireTimes.size(), 7u);
    const double frame = 1.0 / 60.0;
    for (std::size_t i = 0; i < fireTimes.size(); ++i) {
        // An event fires in the first frame at or after its due time, so it may be late by up to
        // one frame. For i = 2 the due time is 0.5 s and times from about 0.4999 to 0.5168 s pass.
        // The 1e-4 absorbs rounding in the summed frame times.
        const double due = 0.3 + 0.1 * static_cast<double>(i);
        EXPECT_GE(fireTimes[i], due - 1e-4) << "event " << i;
        EXPECT_LT(fireTimes[i], due + frame + 1e-4) << "event " << i;
    }
    // The eighth event is due at 0.3 + 0.7 = 1.0 s, which is where the sixtieth frame ends, so it
    // still counts.
    EXPECT_EQ(fireTimes.size(), 8u) << "0.3, 0.4, ... 1.0 s";
}

TEST_F(EventGeneratorTest, GeneratorStandsStillWhileGameTimeDoes) {
    EventManager* manager = liveManager();
    manager->GenerateEventsStart();
    // Frames go on running at scale zero but game time does not advance, so the first delay of 0.3
    // s never runs out.
    engine::time().timeScale = 0;
    frames(60);
    EXPECT_THAT(firedNames(), IsEmpty());
    engine::time().timeScale = 1;
    // 18 frames are exactly 0.3 s, and the nineteenth leaves room for rounding. At about 0.317 s
    // the second event, due at 0.4 s, is still to come, so one is expected.
    frames(19);
    EXPECT_THAT(firedNames(), ::testing::SizeIs(1));
}

TEST_F(EventGeneratorTest, StopCancelsEveryPendingRepetition) {
    EventManager* manager = liveManager();
    manager->GenerateEventsStart();
    manager->GenerateEventsStart();  // pressed twice: two repetitions run
    // 25 frames are about 0.417 s. Each of the two repetitions has fired at 0.3 and 0.4 s by then,
    // which gives the four events checked below.
    frames(25);                      // past 0.4 s
    const std::size_t fired = firedNames().size();
    EXPECT_EQ(fired, 4u);

    manager->GenerateEventsStop();
    EXPECT_FALSE(manager->isGenerateEvent);
    frames(60);
    EXPECT_EQ(firedNames().size(), fired);
    // One stop must clear both repetitions. If a single one were left, the count would have grown
    // during the 60 frames and isInvoking would still be true.
    EXPECT_FALSE(manager->isInvoking());
}

TEST_F(EventGeneratorTest, StopBeforeTheFirstEventFiresNothing) {
    EventManager* manager = liveManager();
    manager->GenerateEventsStart();
    // Ten frames are about 0.167 s, still inside the first delay of 0.3 s.
    frames(10);
    manager->GenerateEventsStop();
    frames(60);
    EXPECT_THAT(firedNames(), IsEmpty());
}

TEST_F(EventGeneratorTest, OperationsAreReachableByName) {
    EventManager* manager = liveManager();
    // The message is addressed by object name and method name, so renaming either breaks callers
    // without a compile error. The first call also passes a text argument, the other two none.
    EXPECT_TRUE(engine.sendMessage("VoAnalytics", "GenerateEvent", std::string("GameOver")));
    EXPECT_THAT(firedNames(), ElementsAre("GameOver"));
    EXPECT_TRUE(engine.sendMessage("VoAnalytics", "GenerateEventsStart"));
    EXPECT_TRUE(manager->isGenerateEvent);
    EXPECT_TRUE(engine.sendMessage("VoAnalytics", "GenerateEventsStop"));
    EXPECT_FALSE(manager->isGenerateEvent);
}

}  // namespace
}  // namespace analytics_test
