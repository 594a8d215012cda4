// The analytics event manager on the headless engine, with the recording Java bridge: its event
// operations (log line, callback list, native call), admission, the per-frame scene and time-scale
// watch, application pause and resume, and the bootstrap's switches.
#include "analytics/EventManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "AnalyticsFixture.h"
#include "analytics/NativeInfo.h"
#include "config/VoParseJsonConfig.h"

namespace analytics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VoAnalytics::EventManager;

// The call expected both when a manager is admitted and when the application resumes. The argument
// is the current activity, as the recording bridge writes it.
constexpr const char* kActivityCall =
    "com.vo.analytics.LifecycleListener.onApplicationStart(com.fpsgame.engine.GamePlayer.currentActivity)";

// Base for the tests that need no parameter. Most of them add a manager, run a frame to have it
// admitted and then compare the log and the recorded calls.
class EventManagerTest : public AnalyticsFixture {};

// ---- event operations ------------------------------------------------------------------------

struct EventCase {
    // Becomes part of the test name, so it has to be unique and free of blanks and punctuation.
    const char* label;
    // Deferred, because the table exists before any fixture does. The event has to fire after the
    // recording bridge and the log sink are in place.
    std::function<void()> fire;
    const char* line;        // the whole log line
    const char* nativeCall;  // the recorded Java call
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.label; }

// No manager is added in these tests, so the events run with no live instance. They are static
// operations whose log line and native call do not depend on one.
class EventTextTest : public AnalyticsFixture, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTextTest, WritesItsLineAndMakesItsNativeCall) {
    GetParam().fire();
    // A single expected element means that an extra analytics line fails the test as well as a
    // wrong one.
    EXPECT_THAT(analyticsLines(), ElementsAre(GetParam().line));
    EXPECT_THAT(pluginCalls(), ElementsAre(GetParam().nativeCall));
}

// Class name with its closing dot, put in front of method names when the scene test builds its
// expected calls.
const char* const G = "com.vo.analytics.EventGenerator.";

// The rows fix details that are easy to change by accident. LootConsume("N", 5, "T") logs volume
// before target but sends N, T, 5. InappPurchaseRestored logs True or False with a capital and
// sends true or false. A missing text and an empty text look alike in the log, but the first is
// sent as null and the second as "". The lowest int is written as -2147483647 - 1, because the
// literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    EveryEvent, EventTextTest,
    ::testing::Values(
        EventCase{"StartScene", [] { EventManager::StartScene(3, "level2"); },
                  "VoAnalytics: Event: StartScene, parametr: sceneName=level2, sceneID=3",
                  "com.vo.analytics.EventGenerator.generateStartSceneEvent(3, \"level2\")"},
        EventCase{"StartLevel", [] { EventManager::StartLevel("Level1", "Normal"); },
                  "VoAnalytics: Event: StartLevel, parametr: nameLevel=Level1, mode=Normal",
                  "com.vo.analytics.EventGenerator.generateStartLevelEvent(\"Level1\", \"Normal\")"},
        EventCase{"LevelWin", [] { EventManager::LevelWin("Level2", "Normal"); },
                  "VoAnalytics: Event: LevelWin, parametr: nameLevel=Level2, mode=Normal",
                  "com.vo.analytics.EventGenerator.generateWinLevelEvent(\"Level2\", \"Normal\")"},
        EventCase{"LevelLose", [] { EventManager::LevelLose("Level2", "Hard"); },
                  "VoAnalytics: Event: LevelLose, parametr: nameLevel=Level2, mode=Hard",
                  "com.vo.analytics.EventGenerator.generateLevelLoseEvent(\"Level2\", \"Hard\")"},
        EventCase{"GameOver", [] { EventManager::GameOver("Normal"); },
                  "VoAnalytics: Event: GameOver, parametr: mode=Normal",
                  "com.vo.analytics.EventGenerator.generateGameOverEvent(\"Normal\")"},
        EventCase{"ButtonClick", [] { EventManager::ButtonClick("Play"); },
                  "VoAnalytics: Event: ButtonClick, parametr: nameButton=Play",
                  "com.vo.analytics.EventGenerator.generateButtonClickEvent(\"Play\")"},
        EventCase{"LootAppendHasNoBlankAfterTheComma", [] { EventManager::LootAppend("Gold", 10); },
                  "VoAnalytics: Event: LootAppend, parametr: name=Gold,volume=10",
                  "com.vo.analytics.EventGenerator.generateLootAppendEvent(\"Gold\", 10)"},
        EventCase{"LootAppendNegativeVolume", [] { EventManager::LootAppend("Gold", -2147483647 - 1); },
                  "VoAnalytics: Event: LootAppend, parametr: name=Gold,volume=-2147483648",
                  "com.vo.analytics.EventGenerator.generateLootAppendEvent(\"Gold\", -2147483648)"},
        EventCase{"LootConsumeSendsTheTargetBeforeTheVolume", [] { EventManager::LootConsume("N", 5, "T"); },
                  "VoAnalytics: Event: LootConsume, parametr: name=N,volume=5,target=T",
                  "com.vo.analytics.EventGenerator.generateLootConsumeEvent(\"N\", \"T\", 5)"},
        EventCase{"InappShopButtonClickEndsInABlank", [] { EventManager::InappShopButtonClick(); },
                  "VoAnalytics: Event: InappShopButtonClick, parametr: ",
                  "com.vo.analytics.EventGenerator.generateInAppShopButtonClickEvent()"},
        EventCase{"InappItemButtonClick", [] { EventManager::InappItemButtonClick("Sword", "sku.1"); },
                  "VoAnalytics: Event: InappItemButtonClick, parametr: name=Sword, inappItemID=sku.1",
                  "com.vo.analytics.EventGenerator.generateInAppItemButtonClickEvent(\"Sword\", \"sku.1\")"},
        EventCase{"InappPurchaseCompleted", [] { EventManager::InappPurchaseCompleted("sku.1"); },
                  "VoAnalytics: Event: InappPurchaseCompleted, parametr: inappItemID=sku.1",
                  "com.vo.analytics.EventGenerator.generateInAppPurchaseCompletedEvent(\"sku.1\")"},
        EventCase{"InappPurchaseFailed", [] { EventManager::InappPurchaseFailed("sku.2"); },
                  "VoAnalytics: Event: InappPurchaseFailed, parametr: inappItemID=sku.2",
                  "com.vo.analytics.EventGenerator.generateInAppPurchaseFailedEvent(\"sku.2\")"},
        EventCase{"InappPurchaseCancelled", [] { EventManager::InappPurchaseCancelled("sku.3"); },
                  "VoAnalytics: Event: InappPurchaseCancelled, parametr: inappItemID=sku.3",
                  "com.vo.analytics.EventGenerator.generateInAppPurchaseCanceledEvent(\"sku.3\")"},
        EventCase{"InappPurchaseRefunded", [] { EventManager::InappPurchaseRefunded("sku.4"); },
                  "VoAnalytics: Event: InappPurchaseRefunded, parametr: inappItemID=sku.4",
                  "com.vo.analytics.EventGenerator.generateInAppPurchaseRefundedEvent(\"sku.4\")"},
        EventCase{"InappPurchaseRestoredTrue", [] { EventManager::InappPurchaseRestored(true); },
                  "VoAnalytics: Event: InappPurchaseRestored, parametr: result=True",
                  "com.vo.analytics.EventGenerator.generateInAppPurchaseRestoredEvent(true)"},
        EventCase{"InappPurchaseRestoredFalse", [] { EventManager::InappPurchaseRestored(false); },
                  "VoAnalytics: Event: InappPurchaseRestored, parametr: result=False",
                  "com.vo.analytics.EventGenerator.generateInAppPurchaseRestoredEvent(false)"},
        EventCase{"MissingTextsLogAsNothingAndPassAsNull", [] { EventManager::LevelWin(std::nullopt, std::nullopt); },
                  "VoAnalytics: Event: LevelWin, parametr: nameLevel=, mode=",
                  "com.vo.analytics.EventGenerator.generateWinLevelEvent(null, null)"},
        EventCase{"EmptyTextStaysAnEmptyJavaString", [] { EventManager::ButtonClick(""); },
                  "VoAnalytics: Event: ButtonClick, parametr: nameButton=",
                  "com.vo.analytics.EventGenerator.generateButtonClickEvent(\"\")"},
        EventCase{"CustomWithAnEmptyMap", [] { EventManager::Custom(engine::json::Value::object()); },
                  "VoAnalytics: Event: Custom, parametr: maps={}",
                  "com.vo.analytics.EventGenerator.generateCustomEvent(\"{}\")"},
        EventCase{"CustomKeepsTheMapsOwnOrder",
                  [] {
                      // The keys are added in an order that is not alphabetical. A map that sorted
                      // them would put alpha first and change both the log line and the text sent
                      // to Java.
                      engine::json::Value maps = engine::json::Value::object();
                      maps.set("zeta", 1);
                      maps.set("alpha", "two");
                      maps.set("mid", true);
                      EventManager::Custom(maps);
                  },
                  R"(VoAnalytics: Event: Custom, parametr: maps={"zeta":1,"alpha":"two","mid":true})",
                  R"(com.vo.analytics.EventGenerator.generateCustomEvent("{\"zeta\":1,\"alpha\":\"two\",\"mid\":true}"))"}),
    [](const ::testing::TestParamInfo<EventCase>& p) { return std::string(p.param.label); });

// Custom carries a map: an array or any other value is logged as an error and sends nothing.
TEST_F(EventManagerTest, CustomWithAnythingButAMapIsLoggedAndNotSent) {
    engine::json::Value list = engine::json::Value::array();
    list.push("a");
    // Pairs each value with the words that the error message uses for it. The empty array is
    // listed separately because it must be refused, whereas an empty map is accepted and sent as
    // {}.
    const std::pair<engine::json::Value, const char*> cases[] = {
        {list, "an array"},
        {engine::json::Value::array(), "an array"},
        {engine::json::Value("text"), "a text"},
        {engine::json::Value(3), "a number"},
        {engine::json::Value(), "null"},
    };
    for (const auto& [value, kind] : cases) {
        SCOPED_TRACE(kind);
        // Cleared for each value, so an error left by the previous one cannot satisfy the check.
        sink->clear();
        java->clearRecord();
        EventManager::Custom(value);
        std::vector<std::string> errors;
        // Keeps error entries alone, so the comparison is about the refusal itself and not about
        // other kinds of message.
        for (const engine::LogEntry& e : sink->entries())
            if (e.type == engine::LogType::Error) errors.push_back(e.message);
        EXPECT_THAT(errors, ElementsAre(std::string("VoAnalytics: Custom takes a map (a JSON object), not ") + kind +
                                        "; the event is not sent"));
        // The refusal comes before the event line is written, so the log does not claim an event
        // that was never sent.
        EXPECT_THAT(linesStartingWith("VoAnalytics: Event:"), IsEmpty());
        EXPECT_THAT(java->calls(), IsEmpty());
    }
}

TEST_F(EventManagerTest, EmptyEventWritesAndSendsNothing) {
    // This operation does nothing that can be seen from outside, unlike the other events, which
    // write a line and make a native call.
    EventManager::EmptyEvent();
    EXPECT_THAT(analyticsLines(), IsEmpty());
    EXPECT_THAT(java->calls(), IsEmpty());
}

TEST_F(EventManagerTest, WithoutALiveInstanceAnEventLogsAndSendsButRaisesNoList) {
    // No frame is run here, so the object exists but Instance is still null.
    EventManager* candidate = addManager();  // not admitted before its start step
    int raised = 0;
    // The subscription is made on the candidate itself, to show that an event does not reach the
    // lists of a manager that has yet to be admitted.
    candidate->ButtonClickEvent.subscribe({engine::SubscriberId::keyed(this, &raised), [&] { ++raised; }});
    ASSERT_EQ(EventManager::Instance, nullptr);

    EventManager::ButtonClick("Play");

    // The line and the native call are made regardless of the instance. Callers can therefore fire
    // events early without checking for one, but subscribers miss them.
    EXPECT_THAT(analyticsLines(), ElementsAre("VoAnalytics: Event: ButtonClick, parametr: nameButton=Play"));
    EXPECT_THAT(pluginCalls(), ElementsAre("com.vo.analytics.EventGenerator.generateButtonClickEvent(\"Play\")"));
    EXPECT_EQ(raised, 0);
}

// Which list each event operation raises on the live instance.
TEST_F(EventManagerTest, EachEventRaisesItsOwnListOfTheLiveInstanceAfterItsLine) {
    // The lists are raised through the class-wide Instance, so the manager has to be admitted
    // before the rows run.
    EventManager* manager = addManager();
    frames(1);
    ASSERT_EQ(EventManager::Instance, manager);

    using VoAnalytics::EmptyEventHandler;
    struct Row {
        const char* label;
        // A pointer to member names a list without naming an object. It can be applied to the
        // manager when subscribing and compared with the entries of allLists when working out the
        // expected name.
        EmptyEventHandler EventManager::*list;
        std::function<void()> fire;
    };
    // Custom is not among these rows. A new event with a list of its own needs a row here and an
    // entry in allLists.
    const std::vector<Row> rows{
        {"StartScene", &EventManager::StartSceneEvent, [] { EventManager::StartScene(1, "x"); }},
        {"StartLevel", &EventManager::StartLevelEvent, [] { EventManager::StartLevel("a", "b"); }},
        {"LevelWin", &EventManager::LevelWinEvent, [] { EventManager::LevelWin("a", "b"); }},
        {"LevelLose", &EventManager::LevelLoseEvent, [] { EventManager::LevelLose("a", "b"); }},
        {"GameOver", &EventManager::GameOverEvent, [] { EventManager::GameOver("b"); }},
        {"ButtonClick", &EventManager::ButtonClickEvent, [] { EventManager::ButtonClick("a"); }},
        {"LootAppend", &EventManager::LootAppendEvent, [] { EventManager::LootAppend("a", 1); }},
        {"LootConsume", &EventManager::LootConsumeEvent, [] { EventManager::LootConsume("a", 1, "t"); }},
        {"InappShopButtonClick", &EventManager::InappShopButtonClickEvent, [] { EventManager::InappShopButtonClick(); }},
        {"InappItemButtonClick", &EventManager::InappItemButtonClickEvent,
         [] { EventManager::InappItemButtonClick("a", "i"); }},
        {"InappPurchaseCompleted", &EventManager::InappPurchaseCompletedEvent,
         [] { EventManager::InappPurchaseCompleted("i"); }},
        {"InappPurchaseFailed", &EventManager::InappPurchaseFailedEvent, [] { EventManager::InappPurchaseFailed("i"); }},
        {"InappPurchaseCancelled", &EventManager::InappPurchaseCancelledEvent,
         [] { EventManager::InappPurchaseCancelled("i"); }},
        {"InappPurchaseRefunded", &EventManager::InappPurchaseRefundedEvent,
         [] { EventManager::InappPurchaseRefunded("i"); }},
        {"InappPurchaseRestored", &EventManager::InappPurchaseRestoredEvent,
         [] { EventManager::InappPurchaseRestored(true); }},
    };
    // Every list of the instance, so that a wrong list shows up as an extra raise.
    const std::vector<std::pair<const char*, EmptyEventHandler EventManager::*>> allLists{
        {"NewSceneEvent", &EventManager::NewSceneEvent},
        {"PauseEvent", &EventManager::PauseEvent},
        {"ResumeEvent", &EventManager::ResumeEvent},
        {"ApplicationInactiveEvent", &EventManager::ApplicationInactiveEvent},
        {"OrientationChangeEvent", &EventManager::OrientationChangeEvent},
        {"StartLevelEvent", &EventManager::StartLevelEvent},
        {"LevelWinEvent", &EventManager::LevelWinEvent},
        {"LevelLoseEvent", &EventManager::LevelLoseEvent},
        {"InappShopButtonClickEvent", &EventManager::InappShopButtonClickEvent},
        {"InappItemButtonClickEvent", &EventManager::InappItemButtonClickEvent},
        {"InappPurchaseCompletedEvent", &EventManager::InappPurchaseCompletedEvent},
        {"InappPurchaseFailedEvent", &EventManager::InappPurchaseFailedEvent},
        {"InappPurchaseCancelledEvent", &EventManager::InappPurchaseCancelledEvent},
        {"InappPurchaseRefundedEvent", &EventManager::InappPurchaseRefundedEvent},
        {"InappPurchaseRestoredEvent", &EventManager::InappPurchaseRestoredEvent},
        {"LootAppendEvent", &EventManager::LootAppendEvent},
        {"LootConsumeEvent", &EventManager::LootConsumeEvent},
        {"StartSceneEvent", &EventManager::StartSceneEvent},
        {"ButtonClickEvent", &EventManager::ButtonClickEvent},
        {"InstallEvent", &EventManager::InstallEvent},
        {"StartAppEvent", &EventManager::StartAppEvent},
        {"GameOverEvent", &EventManager::GameOverEvent},
    };
    std::vector<std::string> raised;
    for (const auto& [name, list] : allLists) {
        // The name is copied into a string of its own because a structured binding cannot be
        // captured by a lambda before C++20, and the lambda runs long after this loop step.
        const std::string listName = name;
        (manager->*list).subscribe({engine::SubscriberId::keyed(this, name), [&raised, listName, this] {
                                        // Notes the list together with the number of analytics
                                        // lines at that moment. This one text proves two things:
                                        // which list was raised and that the event's line was
                                        // already in the log.
                                        raised.push_back(listName + " after " +
                                                         std::to_string(analyticsLines().size()) + " lines");
                                    }});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        raised.clear();
        // The log is not cleared between rows, so the count before the event is taken as a
        // starting point.
        const std::size_t before = analyticsLines().size();
        row.fire();
        std::string expected;
        for (const auto& [name, list] : allLists)
            if (list == row.list) expected = std::string(name) + " after " + std::to_string(before + 1) + " lines";
        // One element is allowed, so raising a second list, or the right one twice, fails here.
        EXPECT_THAT(raised, ElementsAre(expected));
    }
}

TEST_F(EventManagerTest, SubscriberFailureEndsTheEventBeforeItsNativeCall) {
    EventManager* manager = addManager();
    frames(1);
    ASSERT_EQ(EventManager::Instance, manager);
    // Drops the calls made on admission, so the empty check at the end concerns the failing event
    // alone.
    java->clearRecord();
    manager->LevelWinEvent.subscribe(
        {engine::SubscriberId::keyed(this, this), [] { throw std::runtime_error("subscriber failed"); }});

    // The exception reaches the caller of the event, because the operation does not catch it.
    EXPECT_THROW(EventManager::LevelWin("Level2", "Normal"), std::runtime_error);

    // Shows the order inside an event: the log line first, then the callback list, then the native
    // call. A throwing subscriber sits in the middle, so the line is there and the Java call is
    // not.
    EXPECT_THAT(linesStartingWith("VoAnalytics: Event: LevelWin"),
                ElementsAre("VoAnalytics: Event: LevelWin, parametr: nameLevel=Level2, mode=Normal"));
    EXPECT_THAT(pluginCalls(), IsEmpty());
}

// ---- admission ---------------------------------------------------------------------------------

TEST_F(EventManagerTest, AdmittedManagerStartsTheAppAndSurvivesLoads) {
    EventManager* manager = addManager();
    // Adding the component does not create the configuration reader yet. That happens during the
    // frame that follows.
    EXPECT_EQ(engine.find("VoConfigsParser"), nullptr);
    frames(1);

    EXPECT_EQ(EventManager::Instance, manager);
    EXPECT_NE(engine.find("VoConfigsParser"), nullptr) << "a manager without a reader makes one";
    const std::vector<std::string> calls = pluginCalls();
    // Guards the two indexed reads below. More calls than two are allowed, since the test is about
    // how the sequence begins.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], kActivityCall);
    // The boot scene has number 0. Its report comes after the application start, in the same frame
    // as the admission.
    EXPECT_EQ(calls[1], "com.vo.analytics.EventGenerator.generateStartSceneEvent(0, \"SceneCustomCode\")");
    // Admission also fills the handle of the Java generator class, so events need not wait for a
    // resume to have it.
    ASSERT_TRUE(VoAnalytics::NativeInfo::eventGenerator.has_value());

    engine.loadScene("menu");
    frames(2);
    // The address is compared and not just the name, so a manager that had been destroyed and made
    // anew would not pass.
    EXPECT_EQ(engine.find("VoAnalytics"), &manager->object());
    EXPECT_EQ(EventManager::Instance, manager);
}

TEST_F(EventManagerTest, SecondManagerRemovesItselfAndTheSceneIsReportedOnce) {
    EventManager* first = addManager();
    // Both managers exist before the first frame, so they compete for admission in that same
    // frame, and the one added first wins.
    EventManager* second = addManager();
    frames(1);

    EXPECT_EQ(EventManager::Instance, first);
    EXPECT_THAT(engine.findComponents<EventManager>(), ElementsAre(first)) << "the second one is gone";
    (void)second;
    EXPECT_THAT(linesStartingWith("VoAnalytics: Event: StartScene"),
                ElementsAre("VoAnalytics: Event: StartScene, parametr: sceneName=SceneCustomCode, sceneID=0"));
    std::vector<std::string> starts;
    // Picks out the application starts, because the recorded calls also contain the scene reports.
    for (const std::string& c : pluginCalls())
        if (c.find("onApplicationStart") != std::string::npos) starts.push_back(c);
    EXPECT_THAT(starts, ElementsAre(kActivityCall)) << "only the admitted manager starts the app";

    engine.loadScene("menu");
    frames(2);
    EXPECT_EQ(engine.findComponents<EventManager>().size(), 1u);
    // After the load just one manager is left to watch scenes, so the menu is reported a single
    // time.
    EXPECT_THAT(linesStartingWith("VoAnalytics: Event: StartScene, parametr: sceneName=menu"),
                ElementsAre("VoAnalytics: Event: StartScene, parametr: sceneName=menu, sceneID=1"));
}

TEST_F(EventManagerTest, ManagerCreatedAfterTheConfigurationIsReadIsAdmittedInItsStartStep) {
    addManager("first");
    frames(1);
    // Destroys the admitted manager to free the place. The frame that follows carries out the
    // removal, after which Instance is expected to be null and not to point at a dead object.
    engine.destroy(*engine.find("first"));
    frames(1);
    ASSERT_EQ(EventManager::Instance, nullptr) << "the class-wide pointer does not outlive its object";

    EventManager* late = addManager("late");
    // One frame is enough here, because the configuration was already read for the first manager
    // and the late one has nothing to wait for.
    engine.runFrame();
    EXPECT_EQ(EventManager::Instance, late);
}

struct GateCase {
    const char* label;
    // Entries are optional, so a missing text can be told apart from an empty one: nullopt matches
    // nothing, while "" matches an empty payment.
    std::vector<std::optional<std::string>> permissions;
    bool admitted;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.label; }

// Checks admission against the permission list. The configuration of these tests always states the
// payment "paid", and the list alone varies from case to case.
class PermissionGateTest : public AnalyticsFixture, public ::testing::WithParamInterface<GateCase> {
protected:
    std::string payment() const override { return "paid"; }
};

TEST_P(PermissionGateTest, AdmitsOnlyAListedPaymentOrAll) {
    // Set before the frame in which admission compares the list with the payment; a later change
    // would have no effect on that decision.
    EventManager::PERMISSION_PAYMENT = GetParam().permissions;
    EventManager* manager = addManager();
    frames(1);
    if (GetParam().admitted) {
        EXPECT_EQ(EventManager::Instance, manager);
        EXPECT_FALSE(manager->object().isDestroyed());
        EXPECT_THAT(pluginCalls(), ::testing::Contains(kActivityCall));
    } else {
        // A rejected manager must leave no trace: Instance stays null, the object is gone after
        // the frame, and the application start was never sent.
        EXPECT_EQ(EventManager::Instance, nullptr);
        EXPECT_EQ(engine.find("VoAnalytics"), nullptr) << "a rejected manager removes its object";
        EXPECT_THAT(pluginCalls(), ::testing::Not(::testing::Contains(kActivityCall)));
        // It does no per-frame work while its removal is pending.
        EXPECT_THAT(linesStartingWith("VoAnalytics: Event: StartScene"), IsEmpty());
    }
}

// With the payment "paid", {"free", "paid"} matches on its second entry, and {"free", "_ALL"}
// shows that the search goes on past a mismatch. {"Paid", "_all"} differs from both accepted texts
// in case alone and is refused. An empty list admits nobody.
INSTANTIATE_TEST_SUITE_P(
    Payments, PermissionGateTest,
    ::testing::Values(GateCase{"ShippedList", {std::string("_ALL")}, true},
                      GateCase{"ListedPayment", {std::string("free"), std::string("paid")}, true},
                      GateCase{"AllAfterOthers", {std::string("free"), std::string("_ALL")}, true},
                      GateCase{"OtherPaymentOnly", {std::string("free")}, false},
                      GateCase{"ComparisonIsCaseSensitive", {std::string("Paid"), std::string("_all")}, false},
                      GateCase{"MissingEntryMatchesNothing", {std::nullopt}, false},
                      GateCase{"EmptyList", {}, false}),
    [](const ::testing::TestParamInfo<GateCase>& p) { return std::string(p.param.label); });

TEST_F(EventManagerTest, WithoutBuildParametersThePaymentIsEmptyAndAllStillAdmits) {
    // LoadPlugin before any configuration was read: no parameters, payment "".
    ASSERT_FALSE(VoConfigsParser::VoParseJsonConfig::GetVoBuildParams().has_value());
    EventManager* manager = addManager();
    // LoadPlugin is called directly and no frame is run, since a frame would let the manager
    // create a configuration reader and supply the parameters.
    manager->LoadPlugin();
    EXPECT_EQ(EventManager::Instance, manager);

    EventManager* other = addManager("other");
    // Frees the place held by the first manager. With Instance still set, the second would count
    // as a duplicate and the permission list would not decide the outcome.
    EventManager::Instance = nullptr;
    // Without "_ALL" in the list, the empty entry is the one thing that can admit this manager.
    EventManager::PERMISSION_PAYMENT = {std::string("")};
    other->LoadPlugin();
    EXPECT_EQ(EventManager::Instance, other) << "an empty entry matches the empty payment";
}

// ---- per-frame work ------------------------------------------------------------------------------

TEST_F(EventManagerTest, ThreeFramesAtTimeScaleZeroPauseThreeTimesThenResumeOnce) {
    EventManager* manager = addManager();
    std::vector<std::string> seen;
    manager->PauseEvent.subscribe({engine::SubscriberId::keyed(this, "pause"), [&] { seen.push_back("pause"); }});
    manager->ResumeEvent.subscribe({engine::SubscriberId::keyed(this, "resume"), [&] { seen.push_back("resume"); }});
    // Two frames at normal speed raise neither list, so the first comparison of the time scale
    // does not count as a resume.
    frames(2);
    EXPECT_THAT(seen, IsEmpty());

    engine::time().timeScale = 0;
    frames(3);
    // A pause is raised in each frame at scale zero, not once per change, so a subscriber must put
    // up with being called repeatedly.
    EXPECT_THAT(seen, ElementsAre("pause", "pause", "pause"));
    EXPECT_EQ(manager->currentTimescale, 0.0f);

    engine::time().timeScale = 0.5f;
    frames(3);
    // The resume is raised in the first of these three frames, when the scale leaves zero. The
    // stored scale is then 0.5 and the next two frames raise nothing.
    EXPECT_THAT(seen, ElementsAre("pause", "pause", "pause", "resume"));
    EXPECT_EQ(manager->currentTimescale, 0.5f);

    // Going from 0.5 to 1 changes the stored scale but does not start from zero, so the list stays
    // at four entries.
    engine::time().timeScale = 1;
    frames(1);
    EXPECT_THAT(seen, ::testing::SizeIs(4)) << "a change between two non-zero scales is no resume";
}

TEST_F(EventManagerTest, SceneChangesBecomeStartSceneEventsThenNewSceneEvent) {
    EventManager* manager = addManager();
    std::vector<std::string> order;
    // Both lists write into the same vector, which keeps their relative order visible.
    manager->StartSceneEvent.subscribe({engine::SubscriberId::keyed(this, "start"), [&] { order.push_back("StartSceneEvent"); }});
    manager->NewSceneEvent.subscribe({engine::SubscriberId::keyed(this, "new"), [&] { order.push_back("NewSceneEvent"); }});
    frames(1);
    // The scene last reported is kept by name. A later frame compares the active scene with it to
    // decide whether there is something to report.
    EXPECT_EQ(manager->currentLevel, "SceneCustomCode");
    EXPECT_THAT(order, ElementsAre("StartSceneEvent", "NewSceneEvent"));

    engine.loadScene("menu");
    frames(2);
    // Loading the scene that is already active leaves the name unchanged, so the watch sees no
    // difference.
    engine.loadScene("menu");  // the same scene again: no new event
    frames(2);
    engine.loadScene("level1");
    frames(2);                 // the switch ends the first frame; the second reports it
    engine.loadScene("menu");  // back again: reported
    frames(2);

    EXPECT_THAT(linesStartingWith("VoAnalytics: Event: StartScene"),
                ElementsAre("VoAnalytics: Event: StartScene, parametr: sceneName=SceneCustomCode, sceneID=0",
                            "VoAnalytics: Event: StartScene, parametr: sceneName=menu, sceneID=1",
                            "VoAnalytics: Event: StartScene, parametr: sceneName=level1, sceneID=2",
                            "VoAnalytics: Event: StartScene, parametr: sceneName=menu, sceneID=1"));
    std::vector<std::string> sent;
    for (const std::string& c : pluginCalls())
        if (c.find("generateStartSceneEvent") != std::string::npos) sent.push_back(c);
    // The fourth report repeats the second. Only the previous scene is remembered, so a return to
    // an earlier scene counts as new.
    EXPECT_THAT(sent, ElementsAre(std::string(G) + "generateStartSceneEvent(0, \"SceneCustomCode\")",
                                  std::string(G) + "generateStartSceneEvent(1, \"menu\")",
                                  std::string(G) + "generateStartSceneEvent(2, \"level1\")",
                                  std::string(G) + "generateStartSceneEvent(1, \"menu\")"));
    // Four reports raise two lists each, which makes eight entries.
    EXPECT_EQ(order.size(), 8u);
}

TEST_F(EventManagerTest, ApplicationPauseAndResumeReachThePlugIn) {
    addManager();
    frames(1);
    // Admission has already sent an application start. It is removed here, so the one found below
    // can only come from the resume.
    java->clearRecord();
    sink->clear();

    engine.notifyApplicationPause(true);
    engine.notifyApplicationPause(false);

    EXPECT_THAT(analyticsLines(), ElementsAre("VoAnalytics: Pause", "VoAnalytics: Resume"));
    // A pause is sent as an application stop without arguments, and a resume as a fresh
    // application start with the activity.
    EXPECT_THAT(pluginCalls(), ElementsAre("com.vo.analytics.LifecycleListener.onApplicationStop()", kActivityCall));
    EXPECT_THAT(java->classLookups(), ::testing::Contains(kGenerator)) << "resume renews the generator handle";
}

TEST_F(EventManagerTest, CandidateHandlesPauseToo) {
    // A manager whose admission waits (no configuration yet) is already told of pauses.
    EventManager* candidate = addManager();
    (void)candidate;
    // No frame has run, so there is no live instance. The pause therefore reaches the component
    // through the engine and not through the class-wide pointer.
    engine.notifyApplicationPause(true);
    EXPECT_THAT(analyticsLines(), ElementsAre("VoAnalytics: Pause"));
    EXPECT_THAT(pluginCalls(), ElementsAre("com.vo.analytics.LifecycleListener.onApplicationStop()"));
}

// ---- the bootstrap's switches --------------------------------------------------------------------

TEST_F(EventManagerTest, BootstrapSwitchesReplaceTheOptionsOnAdmissionAndEveryFrame) {
    // This switch decides whether the others are used at all. With it on, their values replace the
    // manager's own options.
    EventManager::customCodeEnable = true;
    EventManager::ccDebugMode = true;
    EventManager::ccDebugMenu = true;
    // The two offsets are given different values with different signs, so that a mix-up of
    // vertical and horizontal would show.
    EventManager::ccVerticalDebugButton = 2;
    EventManager::ccHorizontalDebugButton = -1;
    EventManager* manager = addManager();
    frames(1);
    EXPECT_TRUE(manager->DebugMode);
    EXPECT_TRUE(manager->DebugMenu);
    EXPECT_EQ(manager->verticalDebugButton, 2);
    EXPECT_EQ(manager->horizontalDebugButton, -1);

    // Changes the manager's own option while the class-wide switch stays true, as happens when the
    // overlay is closed.
    manager->DebugMenu = false;  // closed by the overlay
    EventManager::ccVerticalDebugButton = 3;
    frames(1);
    // The copy is repeated in each frame, so a change made on the manager lasts until the next
    // one. To keep the menu closed, ccDebugMenu itself has to be false.
    EXPECT_TRUE(manager->DebugMenu) << "the next frame's copy opens it again";
    EXPECT_EQ(manager->verticalDebugButton, 3);
}

TEST_F(EventManagerTest, WithoutTheBootstrapTheEditorOptionsStay) {
    // Set without customCodeEnable, so it must have no effect: DebugMode stays false and the
    // offset of 4 survives both the admission and the frame after it.
    EventManager::ccDebugMode = true;
    EventManager* manager = addManager();
    manager->verticalDebugButton = 4;
    frames(2);
    EXPECT_FALSE(manager->DebugMode);
    EXPECT_EQ(manager->verticalDebugButton, 4);
}

}  // namespace
}  // namespace analytics_test
