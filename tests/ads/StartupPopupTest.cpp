// The start-up pop-up sequence on the headless clock (1/60 s frames): whether it is offered, the
// status lines' half-second timing, the interstitial ending it early, progress mode and quick
// mode, and the once-a-day preference.
#include "AdsWorld.h"
#include "platform/random/Random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ::testing::ElementsAre;
using adstest::AdsWorld;
using VoEvents::VoEvents;

// Plays the start-up sequence through the static entry points of VoEvents: isShowStartPopup
// decides whether it is offered and registers the listener, then SetStatus steps through the lines
// on engine time. The fixture subscribes to ChangeStatus and EndShowStatus and notes each
// announced line with its speed and time, and at the end also the plug-in calls and the stored day
// so far. Tests run frames until something happens, inject an interstitial report as a message,
// and compare the notes. The flags are static, so a finished sequence or a set shown flag affects
// later calls.
constexpr int kToday = 60;  // 1 March 2026, the world's fixed date
// Events fall on frame boundaries, so the tolerances below are given in frames.
constexpr double kFrame = 1.0 / 60.0;

// Memory preferences that count their flushes.
class CountingPreferences : public engine::MemoryPreferences {
public:
    // Only counts: the values already live in memory, and a count of zero proves that nothing was
    // saved.
    void flush() override { ++flushes; }
    int flushes = 0;
};

class StartupPopup : public ::testing::Test {
protected:
    struct Change {
        std::string line;
        float speed;
        double at;
    };

    void SetUp() override {
        // The waits are random; a fixed seed makes each run repeatable.
        engine::random().seed(7);
        engine::setPrefs(prefs);
        world.readConfiguration();
        world.createBridge();
        world.frames(1);
        // The listener has to be accepted, or isShowStartPopup returns false and start() fails its
        // assertion.
        world.fake().setBoolResult(adstest::kEventClass, "setInterstitialListener", true);
        world.fake().clearRecord();
        VoEvents::ChangeStatus.subscribe(
            {engine::SubscriberId::keyed(this, "change"),
             [this](std::string line, float speed) { changes.push_back({line, speed, engine::time().time}); }});
        // The snapshots are taken inside the event because the order matters: what is missing from
        // them but present after the sequence happened later than the event. A day of -1 means
        // that none was stored yet.
        VoEvents::EndShowStatus.subscribe({engine::SubscriberId::keyed(this, "end"), [this] {
                                               ++ended;
                                               endedAt = engine::time().time;
                                               callsAtEnd = world.pluginCalls();
                                               dayAtEnd = prefs->getInt(VoEvents::NAME_LAST_STARTUP_DAY, -1);
                                           }});
    }

    void start(bool progress) {
        ASSERT_TRUE(VoEvents::isShowStartPopup());
        startedAt = engine::time().time;
        VoEvents::SetStatus(lines, progress);
    }
    // Runs frames until the condition holds, at most `limit` seconds of game time.
    template <class Condition>
    void runUntil(Condition done, double limit = 60) {
        // The limit makes a sequence that never ends fail in the assertions instead of hanging. It
        // is measured in game time, so the clock must be running; the pause test counts frames
        // instead.
        const double until = engine::time().time + limit;
        while (!done() && engine::time().time < until) world.engine.runFrame();
    }
    // Takes the path of a plug-in report: a message to the object named VoEvents.
    void loadInterstitial() { world.engine.sendMessage("VoEvents", "onInterstitialLoaded", ""); }

    // The wait a line was given, read back from its speed factor (a × 0.75 ÷ w with a = 7.5).
    static double waitOf(const Change& c) { return 7.5 * 0.75 / c.speed; }
    // The small allowance keeps a wait that float error puts just above a step from being rounded
    // up a whole step. A wait of 3.75 is 7.5 steps, becomes 8 and gives 4.0 seconds.
    static double roundedUpToHalfSeconds(double w) { return std::ceil(w / 0.5 - 1e-4) * 0.5; }

    std::shared_ptr<CountingPreferences> prefs = std::make_shared<CountingPreferences>();
    AdsWorld world;
    std::vector<std::string> lines{"line 0", "line 1", "line 2", "line 3"};
    std::vector<Change> changes;
    int ended = 0;
    double endedAt = 0, startedAt = 0;
    std::vector<std::string> callsAtEnd;
    int dayAtEnd = 0;
};

TEST_F(StartupPopup, WithoutAnInterstitialTheLinesPlayOutAndNothingIsStored) {
    start(false);
    EXPECT_TRUE(changes.empty());  // line 0 is the screen's own
    runUntil([&] { return ended > 0; });

    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].line, "line 1");
    EXPECT_EQ(changes[1].line, "line 2");
    EXPECT_EQ(changes[2].line, "line 3");
    // Each line stays for its wait (3.75 to 7.5 s) rounded up to half seconds.
    std::vector<double> starts{startedAt};
    // Gives five times for four lines: the start, three changes and the end, so each neighbouring
    // pair encloses one line's stay.
    for (const Change& c : changes) starts.push_back(c.at);
    starts.push_back(endedAt);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        const double stayed = starts[i] - starts[i - 1];
        // The shortest wait, 3.75 seconds, already rounds up to 4.0.
        EXPECT_GE(stayed, 4.0 - kFrame);
        EXPECT_LE(stayed, 7.5 + kFrame);
        // Tests for a multiple of 0.5. The shift by 0.25 puts exact multiples in the middle of the
        // range: 3.99 gives 0.24 and 4.01 gives 0.26, where an unshifted remainder would jump from
        // 0.49 to 0.01.
        EXPECT_NEAR(std::fmod(stayed + 0.25, 0.5), 0.25, 2 * kFrame);
        if (i >= 2) {
            // The line announced at starts[i-1] stayed for its own wait.
            const double wait = waitOf(changes[i - 2]);
            EXPECT_GE(wait, 3.75 - 1e-4);
            EXPECT_LE(wait, 7.5 + 1e-4);
            EXPECT_NEAR(stayed, roundedUpToHalfSeconds(wait), 2 * kFrame);
        }
    }
    EXPECT_EQ(ended, 1);
    EXPECT_THAT(world.pluginCalls(), ElementsAre(R"(com.vo.events.Event.setInterstitialListener("VoEvents"))",
                                                 "com.vo.events.Event.removeInterstitialListener()"));
    // With no day stored, a later run on the same day can offer the sequence again.
    EXPECT_FALSE(prefs->hasKey(VoEvents::NAME_LAST_STARTUP_DAY));
    EXPECT_EQ(prefs->flushes, 0);
    EXPECT_TRUE(VoEvents::firstShow);

    // Never offered again in this run, and the plug-in is not asked.
    world.fake().clearRecord();
    EXPECT_FALSE(VoEvents::isShowStartPopup());
    EXPECT_TRUE(world.pluginCalls().empty());
    // Longer than the longest wait, so a timer left running would have raised the end a second
    // time.
    world.seconds(10);
    EXPECT_EQ(ended, 1);
}

TEST_F(StartupPopup, AnInterstitialLoadedDuringLineOneEndsTheSequenceAtTheNextHalfSecondStep) {
    start(false);
    runUntil([&] { return !changes.empty(); });
    world.seconds(1.2);
    const double loadedAt = engine::time().time;
    loadInterstitial();
    runUntil([&] { return ended > 0; });

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_GT(endedAt, loadedAt);
    EXPECT_LE(endedAt - loadedAt, 0.5 + kFrame);
    // EndShowStatus comes after the listener is removed and before the day is stored and the
    // interstitial shown.
    EXPECT_THAT(callsAtEnd, ElementsAre(R"(com.vo.events.Event.setInterstitialListener("VoEvents"))",
                                        "com.vo.events.Event.removeInterstitialListener()"));
    EXPECT_EQ(dayAtEnd, -1);
    EXPECT_THAT(world.pluginCalls(), ElementsAre(R"(com.vo.events.Event.setInterstitialListener("VoEvents"))",
                                                 "com.vo.events.Event.removeInterstitialListener()",
                                                 "com.vo.events.Event.showMandatoryInterstitial()"));
    // Day numbers count from 1: 31 + 28 + 1 = 60.
    EXPECT_EQ(prefs->getInt(VoEvents::NAME_LAST_STARTUP_DAY, -1), kToday);
    EXPECT_EQ(prefs->flushes, 1);
    EXPECT_TRUE(VoEvents::shown);
    EXPECT_TRUE(VoEvents::firstShow);

    // The bridge no longer follows interstitial reports.
    VoEvents::adsLoaded = false;
    loadInterstitial();
    EXPECT_FALSE(VoEvents::adsLoaded);
}

TEST_F(StartupPopup, InProgressModeTheRemainingLinesStillComeQuicklyThenTheInterstitialIsShown) {
    start(true);
    runUntil([&] { return !changes.empty(); });
    world.seconds(1.2);
    const double loadedAt = engine::time().time;
    loadInterstitial();
    runUntil([&] { return ended > 0; });

    // In this mode the report shortens the remaining lines but skips none.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].line, "line 2");
    EXPECT_EQ(changes[2].line, "line 3");
    // Line 1 ends at the next half-second step after the report.
    EXPECT_GT(changes[1].at, loadedAt);
    EXPECT_LE(changes[1].at - loadedAt, 0.5 + kFrame);
    // Lines 2 and 3 stay 2 or 3 seconds, with the speed factor 5.625 / 2 or / 3.
    const double stays[] = {changes[2].at - changes[1].at, endedAt - changes[2].at};
    const Change* announced[] = {&changes[1], &changes[2]};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The stay is chosen at random, so it is first recognised as 2 or 3 seconds and the
        // announced speed must then match: 2.8125 for 2 and 1.875 for 3. The screen relies on that
        // speed to finish in step with the line.
        const bool two = std::abs(stays[i] - 2.0) < 2 * kFrame;
        const bool three = std::abs(stays[i] - 3.0) < 2 * kFrame;
        EXPECT_TRUE(two || three) << stays[i];
        EXPECT_FLOAT_EQ(announced[i]->speed, two ? 5.625f / 2 : 5.625f / 3);
    }
    EXPECT_TRUE(VoEvents::fastChange);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(dayAtEnd, -1);
    EXPECT_EQ(world.countCalls("showMandatoryInterstitial"), 1u);
    EXPECT_EQ(prefs->getInt(VoEvents::NAME_LAST_STARTUP_DAY, -1), kToday);
}

TEST_F(StartupPopup, TheStatusTimerStandsStillWhileTheGameIsPaused) {
    start(false);
    engine::time().timeScale = 0;
    // 1200 frames would be 20 seconds at normal speed, well past the longest wait of 7.5, so a
    // timer that ignored the time scale would have moved on.
    world.frames(60 * 20);
    EXPECT_TRUE(changes.empty());
    engine::time().timeScale = 1;
    runUntil([&] { return ended > 0; });
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(StartupPopup, AnInterstitialReportedBeforeTheSequenceOnlyCutsLineZeroShort) {
    loadInterstitial();  // sets TokenCancel; SetStatus clears adsLoaded
    ASSERT_TRUE(VoEvents::TokenCancel);
    start(false);
    // Line 0 ended inside SetStatus.
    ASSERT_EQ(changes.size(), 1u);
    // Exactly equal, since no frame ran between the two readings.
    EXPECT_EQ(changes[0].at, startedAt);
    EXPECT_FALSE(VoEvents::TokenCancel);
    runUntil([&] { return ended > 0; });
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(world.countCalls("showMandatoryInterstitial"), 0u);
    EXPECT_FALSE(prefs->hasKey(VoEvents::NAME_LAST_STARTUP_DAY));
}

TEST_F(StartupPopup, AnEmptyListEndsTheSequenceInsideSetStatus) {
    // Called without isShowStartPopup before it. Even so the listener is removed and the end
    // raised once, with no frame needed.
    VoEvents::SetStatus({}, true);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(VoEvents::firstShow);
    EXPECT_EQ(world.countCalls("showMandatoryInterstitial"), 0u);
    EXPECT_EQ(world.countCalls("removeInterstitialListener"), 1u);
}

TEST_F(StartupPopup, AStoreThatCannotFlushStillEndsTheSequenceWithTheInterstitial) {
    class FailingPreferences : public engine::MemoryPreferences {
    public:
        void flush() override { throw engine::Exception("disk full"); }
    };
    // Replaces the counting store after SetUp. The failed save must not stop the interstitial from
    // being shown or the flags from being set.
    engine::setPrefs(std::make_shared<FailingPreferences>());
    start(false);
    loadInterstitial();
    runUntil([&] { return ended > 0; });
    EXPECT_EQ(world.countCalls("showMandatoryInterstitial"), 1u);
    EXPECT_TRUE(VoEvents::shown);
    EXPECT_TRUE(VoEvents::firstShow);
}

TEST_F(StartupPopup, FailuresInsideTheTwoEntryPointsAreLoggedAndGoNoFurther) {
    class UnreadablePreferences : public engine::MemoryPreferences {
    protected:
        // Reading the stored day is part of isShowStartPopup, so the throw happens inside that
        // call and must come out as false and a log entry.
        std::optional<Value> read(const std::string&) const override { throw engine::Exception("store locked"); }
    };
    engine::setPrefs(std::make_shared<UnreadablePreferences>());
    world.log->clear();
    EXPECT_FALSE(VoEvents::isShowStartPopup());
    EXPECT_TRUE(world.logged("VoEvents: isShowStartPopup Error. Message: store locked"));

    // A subscriber failing while the sequence ends inside SetStatus.
    VoEvents::EndShowStatus.subscribe(
        {engine::SubscriberId::keyed(this, "failing"), [] { throw std::runtime_error("screen gone"); }});
    // The empty list makes the end come within this call, so the subscriber's exception has to be
    // caught by SetStatus itself and not by a later frame.
    EXPECT_NO_THROW(VoEvents::SetStatus({}, false));
    EXPECT_TRUE(world.logged("VoEvents: SetStatus Error. Message: screen gone"));
}

TEST_F(StartupPopup, WhetherTheSequenceIsOfferedFollowsTheDayTheNetworkAndTheListener) {
    using engine::NetworkReachability;
    struct Case {
        const char* name;
        int storedDay;  // -1: absent
        NetworkReachability network;
        bool listenerAccepted;
        bool offered;
        bool shownAfter;
    };
    const Case cases[] = {
        {"never stored", -1, NetworkReachability::ReachableViaLocalAreaNetwork, true, true, false},
        {"another day", kToday - 1, NetworkReachability::ReachableViaCarrierDataNetwork, true, true, false},
        {"same day", kToday, NetworkReachability::ReachableViaLocalAreaNetwork, true, false, true},
        {"no network", -1, NetworkReachability::NotReachable, true, false, false},
        {"listener refused", -1, NetworkReachability::ReachableViaLocalAreaNetwork, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "same day" case sets this flag, and while it is set isShowStartPopup returns false
        // at once, which would spoil the cases after it.
        VoEvents::shown = false;
        prefs->deleteAll();
        if (c.storedDay >= 0) prefs->setInt(VoEvents::NAME_LAST_STARTUP_DAY, c.storedDay);
        engine::device().setInternetReachability(c.network);
        world.fake().setBoolResult(adstest::kEventClass, "setInterstitialListener", c.listenerAccepted);
        world.fake().clearRecord();

        // Asked before isShowExitPopup, whose answer depends on the registration made here: with
        // no network the start is refused, yet the exit offer is still true.
        EXPECT_EQ(VoEvents::isShowStartPopup(), c.offered);
        EXPECT_EQ(VoEvents::shown, c.shownAfter);
        // The listener is registered whatever the outcome, so the exit offer follows it.
        EXPECT_EQ(world.countCalls("setInterstitialListener"), 1u);
        EXPECT_EQ(VoEvents::isShowExitPopup(), c.listenerAccepted);
    }
}

TEST_F(StartupPopup, OnTheStoredDayLaterCallsStillRegisterTheListener) {
    prefs->setInt(VoEvents::NAME_LAST_STARTUP_DAY, kToday);
    EXPECT_FALSE(VoEvents::isShowStartPopup());
    EXPECT_TRUE(VoEvents::shown);
    // Shown: false at once after registering again, even on another day.
    engine::device().setFixedTime(*engine::DateTime::make(2026, 3, 2));
    // The date is now day 61 against a stored 60, which alone would allow the offer; the shown
    // flag decides.
    EXPECT_FALSE(VoEvents::isShowStartPopup());
    EXPECT_FALSE(VoEvents::isShowStartPopup());
    // One registration per call, unlike after a finished sequence, when the plug-in is no longer
    // asked.
    EXPECT_EQ(world.countCalls("setInterstitialListener"), 3u);
}

TEST_F(StartupPopup, TheDayOfTheYearComesFromTheDevicesLocalDate) {
    engine::device().setFixedTime(*engine::DateTime::make(2024, 12, 31, 23, 59, 59));  // day 366
    start(false);
    loadInterstitial();
    runUntil([&] { return ended > 0; });
    // In a leap year the last day is number 366, so the stored value must not be limited to 365.
    EXPECT_EQ(prefs->getInt(VoEvents::NAME_LAST_STARTUP_DAY, -1), 366);
}

}  // namespace
