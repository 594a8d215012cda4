// The analytics facade: forwarding only to a live manager, and the level lists it always raises.
#include "analytics/SafeAnalytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "AnalyticsFixture.h"

namespace analytics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VoAnalytics::EventManager;

// Subscribes one recorder to each facade list, so a test can compare which lists were raised, and
// in what order, with what it expects. The lists are static members of SafeAnalytics, so every
// test here works on the same two lists, and the subscriber counts checked below hold only if a
// test starts with nothing but the initial subscriber in each.
class SafeAnalyticsTest : public AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        // A subscriber is found again by its key, made of the owner and a name. A test can rebuild
        // the same key from `this` and "start" or "end" to remove it, so the names must differ
        // from those that tests add, such as "order" and "fail".
        SafeAnalytics::StartEvent.subscribe({engine::SubscriberId::keyed(this, "start"), [this] { raised.push_back("start"); }});
        SafeAnalytics::EndEvent.subscribe({engine::SubscriberId::keyed(this, "end"), [this] { raised.push_back("end"); }});
    }

    // Adding the manager only makes it a candidate; the frame that follows admits it and sets
    // Instance. Both records are then cleared, so that what admission itself logged or called does
    // not mix with the event under test.
    void goLive() {
        addManager();
        frames(1);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(EventManager::Instance, nullptr);
        java->clearRecord();
        sink->clear();
    }

    // Repeats are kept, so two raises of one list show as two entries.
    std::vector<std::string> raised;
};

// One facade call and the traces it must leave: a log line, a plug-in call and the lists raised.
// Both parameterized tests read the same cases, the second using only `call` and `lists`.
struct ForwardCase {
    // Also becomes the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    // Holds the call with its arguments instead of making it, so that it runs inside the test,
    // after the manager's state is set.
    std::function<void()> call;
    const char* line;
    // Lacks the class prefix, which the test puts in front. The argument order can differ from the
    // facade's: LootConsume("Gold", 5, "shop") becomes ("Gold", "shop", 5).
    const char* nativeCall;
    std::vector<std::string> lists;  // facade lists raised, in order
};

// googletest finds this through the parameter's namespace and prints the label in failures instead
// of raw bytes.
void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.label; }

// The fixture already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class SafeAnalyticsForwardTest : public SafeAnalyticsTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(SafeAnalyticsForwardTest, ForwardsToALiveManagerThenRaisesItsList) {
    goLive();
    // Both subscribers below write to this local by reference, so the lists must not be raised
    // after the test body returns.
    std::vector<std::string> order;
    // The forward (its log line) comes before the list.
    SafeAnalytics::StartEvent.subscribe(
        {engine::SubscriberId::keyed(this, "order"), [&] { order.push_back("list after " + std::to_string(analyticsLines().size())); }});
    SafeAnalytics::EndEvent.subscribe(
        {engine::SubscriberId::keyed(this, "order"), [&] { order.push_back("list after " + std::to_string(analyticsLines().size())); }});

    GetParam().call();

    // Exactly one line: an event logged twice fails here too.
    EXPECT_THAT(analyticsLines(), ElementsAre(GetParam().line));
    EXPECT_THAT(pluginCalls(), ElementsAre(std::string("com.vo.analytics.EventGenerator.") + GetParam().nativeCall));
    EXPECT_EQ(raised, GetParam().lists);
    if (!GetParam().lists.empty()) {
        // The count of log lines is taken when the list is raised. Had the list come before the
        // forward, the entry would read "list after 0"; had both lists been raised, there would be
        // two entries.
        EXPECT_THAT(order, ElementsAre("list after 1"));
    }
}

TEST_P(SafeAnalyticsForwardTest, WithoutALiveManagerDropsTheEventButStillRaisesItsList) {
    addManager();  // a candidate only: no frame has run, so it is not admitted
    ASSERT_EQ(EventManager::Instance, nullptr);
    sink->clear();

    GetParam().call();

    EXPECT_THAT(sink->messages(), IsEmpty()) << "no message at all";
    // This record is not cleared after addManager(), so the check also shows that a mere candidate
    // makes no Java call.
    EXPECT_THAT(java->calls(), IsEmpty());
    EXPECT_EQ(raised, GetParam().lists);
}

// Texts are compared exactly, so the spelling "parametr", the missing space after the commas in
// the loot lines and the trailing space of InappShopButtonClick are all part of the expected
// output. A bool reads "False" in the log but "false" in the plug-in call.
INSTANTIATE_TEST_SUITE_P(
    EveryOperation, SafeAnalyticsForwardTest,
    ::testing::Values(
        ForwardCase{"ButtonClick", [] { SafeAnalytics::ButtonClick("Play"); },
                    "VoAnalytics: Event: ButtonClick, parametr: nameButton=Play", "generateButtonClickEvent(\"Play\")", {}},
        ForwardCase{"StartLevel", [] { SafeAnalytics::StartLevel("level1", "Normal"); },
                    "VoAnalytics: Event: StartLevel, parametr: nameLevel=level1, mode=Normal",
                    "generateStartLevelEvent(\"level1\", \"Normal\")", {"start"}},
        ForwardCase{"LevelWin", [] { SafeAnalytics::LevelWin("level1", "Normal"); },
                    "VoAnalytics: Event: LevelWin, parametr: nameLevel=level1, mode=Normal",
                    "generateWinLevelEvent(\"level1\", \"Normal\")", {"end"}},
        ForwardCase{"LevelLose", [] { SafeAnalytics::LevelLose("level1", "Normal"); },
                    "VoAnalytics: Event: LevelLose, parametr: nameLevel=level1, mode=Normal",
                    "generateLevelLoseEvent(\"level1\", \"Normal\")", {"end"}},
        ForwardCase{"GameOver", [] { SafeAnalytics::GameOver("Normal"); }, "VoAnalytics: Event: GameOver, parametr: mode=Normal",
                    "generateGameOverEvent(\"Normal\")", {"end"}},
        ForwardCase{"LootAppend", [] { SafeAnalytics::LootAppend("Gold", 10); },
                    "VoAnalytics: Event: LootAppend, parametr: name=Gold,volume=10", "generateLootAppendEvent(\"Gold\", 10)", {}},
        ForwardCase{"LootConsume", [] { SafeAnalytics::LootConsume("Gold", 5, "shop"); },
                    "VoAnalytics: Event: LootConsume, parametr: name=Gold,volume=5,target=shop",
                    "generateLootConsumeEvent(\"Gold\", \"shop\", 5)", {}},
        ForwardCase{"InappShopButtonClick", [] { SafeAnalytics::InappShopButtonClick(); },
                    "VoAnalytics: Event: InappShopButtonClick, parametr: ", "generateInAppShopButtonClickEvent()", {}},
        ForwardCase{"InappItemButtonClick", [] { SafeAnalytics::InappItemButtonClick("Sword", "sku"); },
                    "VoAnalytics: Event: InappItemButtonClick, parametr: name=Sword, inappItemID=sku",
                    "generateInAppItemButtonClickEvent(\"Sword\", \"sku\")", {}},
        ForwardCase{"InappPurchaseCompleted", [] { SafeAnalytics::InappPurchaseCompleted("sku"); },
                    "VoAnalytics: Event: InappPurchaseCompleted, parametr: inappItemID=sku",
                    "generateInAppPurchaseCompletedEvent(\"sku\")", {}},
        ForwardCase{"InappPurchaseFailed", [] { SafeAnalytics::InappPurchaseFailed("sku"); },
                    "VoAnalytics: Event: InappPurchaseFailed, parametr: inappItemID=sku",
                    "generateInAppPurchaseFailedEvent(\"sku\")", {}},
        ForwardCase{"InappPurchaseCancelled", [] { SafeAnalytics::InappPurchaseCancelled("sku"); },
                    "VoAnalytics: Event: InappPurchaseCancelled, parametr: inappItemID=sku",
                    "generateInAppPurchaseCanceledEvent(\"sku\")", {}},
        ForwardCase{"InappPurchaseRefunded", [] { SafeAnalytics::InappPurchaseRefunded("sku"); },
                    "VoAnalytics: Event: InappPurchaseRefunded, parametr: inappItemID=sku",
                    "generateInAppPurchaseRefundedEvent(\"sku\")", {}},
        ForwardCase{"InappPurchaseRestored", [] { SafeAnalytics::InappPurchaseRestored(false); },
                    "VoAnalytics: Event: InappPurchaseRestored, parametr: result=False",
                    "generateInAppPurchaseRestoredEvent(false)", {}}),
    [](const ::testing::TestParamInfo<ForwardCase>& p) { return std::string(p.param.label); });

// Neither call checks whether the level has already ended, so a subscriber to EndEvent must cope
// with two raises for one level. No manager is needed, since the lists do not depend on one.
TEST_F(SafeAnalyticsTest, LastLevelWinRaisesEndEventTwiceInARow) {
    SafeAnalytics::LevelWin("level3", "Normal");
    SafeAnalytics::GameOver("Normal");
    EXPECT_THAT(raised, ElementsAre("end", "end"));
}

TEST_F(SafeAnalyticsTest, InitialSubscriberComesFirstAndCannotBeRemoved) {
    // Each list holds the initial do-nothing subscriber before the fixture's own.
    EXPECT_EQ(SafeAnalytics::StartEvent.count(), 2u);
    EXPECT_EQ(SafeAnalytics::EndEvent.count(), 2u);

    // Removing what was never subscribed changes nothing; neither does a plain function or a
    // null owner's key.
    SafeAnalytics::EndEvent.unsubscribe(engine::SubscriberId::keyed(this, "never"));
    SafeAnalytics::EndEvent.unsubscribe(engine::SubscriberId());
    // The unary plus turns the lambda into a plain function pointer.
    SafeAnalytics::EndEvent.unsubscribe(+[] {});
    EXPECT_EQ(SafeAnalytics::EndEvent.count(), 2u);

    // A key rebuilt from the same owner and name is enough to remove the fixture's subscriber: the
    // count goes from 2 to 1.
    SafeAnalytics::EndEvent.unsubscribe(engine::SubscriberId::keyed(this, "end"));
    EXPECT_EQ(SafeAnalytics::EndEvent.count(), 1u);
    EXPECT_TRUE(SafeAnalytics::EndEvent.hasSubscribers()) << "the list never empties";
    SafeAnalytics::LevelLose("level1", "Normal");  // raising it still works
    EXPECT_THAT(raised, IsEmpty());
}

// The facade lets a subscriber's exception through. By then the plug-in has been called and the
// fixture's earlier subscriber has run, so the throw loses neither.
TEST_F(SafeAnalyticsTest, SubscriberFailureReachesTheCallerAfterTheForward) {
    goLive();
    SafeAnalytics::StartEvent.subscribe(
        {engine::SubscriberId::keyed(this, "fail"), [] { throw std::runtime_error("music failed"); }});
    EXPECT_THROW(SafeAnalytics::StartLevel("level1", "Normal"), std::runtime_error);
    EXPECT_THAT(pluginCalls(), ElementsAre("com.vo.analytics.EventGenerator.generateStartLevelEvent(\"level1\", \"Normal\")"));
    EXPECT_THAT(raised, ElementsAre("start"));
}

TEST_F(SafeAnalyticsTest, RejectedManagerLeavesTheFacadeSilent) {
    // Must be set before the frame that decides on admission. Unlike the candidate case above, a
    // frame does run here and Instance still stays null.
    EventManager::PERMISSION_PAYMENT = {std::string("premium")};
    addManager();
    frames(1);
    ASSERT_EQ(EventManager::Instance, nullptr);
    java->clearRecord();
    sink->clear();
    SafeAnalytics::LevelWin("level1", "Normal");
    EXPECT_THAT(analyticsLines(), IsEmpty());
    EXPECT_THAT(java->calls(), IsEmpty());
    EXPECT_THAT(raised, ElementsAre("end"));
}

}  // namespace
}  // namespace analytics_test
