// The scheduler on its own clock: the order in which due calls run, what a call made or cancelled
// during a run does, and what forgetting an owner cancels.
#include "platform/core/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using ::testing::ElementsAre;

namespace {

struct Owner : Component {};

class SchedulerCalls : public ::testing::Test {
protected:
    // Moves the clock on and runs what is due, as the frame's routine phase does.
    void runAt(double gameTime) {
        clock.time = gameTime;
        ++clock.frameCount;
        scheduler.runTimers();
    }
    std::function<void()> record(std::string name) {
        return [this, name] { calls.push_back(name); };
    }

    Time clock;
    std::uint64_t nextId = 1;
    Scheduler scheduler{clock, nextId};
    Owner a, b;
    std::vector<std::string> calls;
};

TEST_F(SchedulerCalls, DueCallsRunInTheOrderTheyWereMadeAndTheOthersWait) {
    scheduler.addTimer(a, 0.5f, -1, record("late"));
    scheduler.addTimer(b, 0.1f, -1, record("early"));
    scheduler.addTimer(a, 2.0f, -1, record("later still"));
    scheduler.addTimer(b, 0.0f, -1, record("at once"));
    runAt(1.0);  // a long frame: three are due together
    EXPECT_THAT(calls, ElementsAre("late", "early", "at once"));
    EXPECT_EQ(scheduler.timerCount(), 1u);
    runAt(2.0);
    EXPECT_THAT(calls, ElementsAre("late", "early", "at once", "later still"));
    EXPECT_EQ(scheduler.timerCount(), 0u);
}

TEST_F(SchedulerCalls, ACallMadeDuringARunWaitsForTheNextEvenWithNoDelay) {
    scheduler.addTimer(a, 0, -1, [&] {
        calls.push_back("first");
        scheduler.addTimer(a, 0, -1, record("made by first"));
    });
    runAt(0.1);
    EXPECT_THAT(calls, ElementsAre("first"));
    runAt(0.2);
    EXPECT_THAT(calls, ElementsAre("first", "made by first"));
}

TEST_F(SchedulerCalls, ACallCancelledByAnEarlierOneInTheSameRunDoesNotRun) {
    TimerId second = 0;
    scheduler.addTimer(a, 0.1f, -1, [&] {
        calls.push_back("first");
        scheduler.cancelTimer(second);
    });
    second = scheduler.addTimer(b, 0.1f, -1, record("second"));
    runAt(0.5);
    EXPECT_THAT(calls, ElementsAre("first"));
    EXPECT_FALSE(scheduler.hasTimers(b));
}

TEST_F(SchedulerCalls, RepeatedCallsKeepTheirIntervalAndForgettingAnOwnerCancelsOnlyItsCalls) {
    scheduler.addTimer(a, 0.1f, 0.1f, record("a"));
    scheduler.addTimer(b, 0.1f, 0.1f, record("b"));
    runAt(0.1);
    runAt(0.15);  // neither is due again yet
    runAt(0.2);
    EXPECT_THAT(calls, ElementsAre("a", "b", "a", "b"));
    scheduler.forget(a);
    EXPECT_FALSE(scheduler.hasTimers(a));
    EXPECT_TRUE(scheduler.hasTimers(b));
    runAt(0.3);
    EXPECT_THAT(calls, ElementsAre("a", "b", "a", "b", "b"));
}

TEST_F(SchedulerCalls, AFailingCallDoesNotStopTheRun) {
    scheduler.addTimer(a, 0, -1, [] { throw std::runtime_error("broken call"); });
    scheduler.addTimer(b, 0, -1, record("after"));
    runAt(0.1);
    EXPECT_THAT(calls, ElementsAre("after"));
}

}  // namespace
