// The runner on the real collision world, built by code: it runs, changes lanes on buttons and
// swipes, collects coins, crashes into obstacles and wins or loses at the finish by its coin goal.
#include "gameplay/Runner.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Runner::RunnerController;
using Outcome = RunnerController::Outcome;

// Builds a fresh world for each test with one runner in it. Tests add boxes and coins, optionally
// set `feed`, then step the world with `frames`.
class RunnerWorld : public ::testing::Test {
protected:
    RunnerWorld() {
        // The registry outlives a single test while the fixture is built for each one, so a
        // function-local static makes the registration run once per process.
        static const bool registered = [] {
            physics::registerPhysicsComponents(engine::registry());
            Runner::registerRunnerComponents(engine::registry());
            return true;
        }();
        (void)registered;
        engine::setInput(nullptr);
        world.setPhysics(physics::makeCollisionWorld());
        // The hook runs as each frame starts: `beginFrame` comes first, so the touches `feed` adds
        // belong to the frame about to run. `feed` is empty in most tests, and calling an empty
        // `std::function` would throw.
        world.addFrameStartHook([this] {
            engine::input().beginFrame();
            if (feed) feed(engine::input());
        });
        engine::Object& o = world.createObject("runner");
        o.setTag("Player");
        auto* c = o.addComponent<physics::Collider>();
        c->shape = physics::Shape::Capsule;
        c->radius = 0.35f;
        c->height = 1.6f;
        c->center = {0, 0.8f, 0};
        c->body = physics::Body::Moved;
        runner = o.addComponent<RunnerController>();
        // With no speed gain the runner covers 6 units a second, about 0.1 a frame at 60 frames a
        // second. The distances and frame counts in the tests rest on this.
        runner->speed = 6;
        runner->speedGain = 0;
        runner->coinGoal = 2;
    }
    ~RunnerWorld() override { engine::setInput(nullptr); }

    // Places a collider with its default shape and size. `trigger` is true for what the runner
    // passes through (coins, the finish) and false for what blocks it.
    engine::Object& box(const std::string& name, const std::string& tag, engine::Vec3 at, bool trigger) {
        engine::Object& o = world.createObject(name);
        o.setTag(tag);
        o.transform().localPosition = at;
        auto* c = o.addComponent<physics::Collider>();
        c->isTrigger = trigger;
        return o;
    }
    engine::Object& coin(float lane, float z) {
        engine::Object& o = box("Coin", "Coin", {runner->laneX(static_cast<int>(lane)), 0.8f, z}, true);
        o.addComponent<Runner::Coin>();
        return o;
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) world.runFrame();
    }

    engine::Engine world{{}};
    // Points into an object of `world`, so it is valid only as long as the world is.
    RunnerController* runner = nullptr;
    // Tests capture their own locals by reference here, so frames must be run only while those
    // locals exist.
    std::function<void(engine::Input&)> feed;
};

TEST_F(RunnerWorld, RunsForwardAtItsSpeedInTheMiddleLane) {
    frames(61);  // the first frame starts it
    EXPECT_EQ(runner->lane(), 1);
    // 60 moving frames at 0.1 units make 6; the tolerance is one and a half frames of travel.
    EXPECT_NEAR(runner->transform().position().z, 6.0f, 0.15f);
    EXPECT_NEAR(runner->transform().position().x, 0.0f, 1e-4f);
    EXPECT_EQ(runner->outcome(), Outcome::Running);
}

TEST_F(RunnerWorld, ButtonsMoveOneLaneAtATimeAndStopAtTheEdges) {
    frames(1);
    runner->MoveRight();
    // 20 frames are about 0.33 s, longer than the 0.16 s a lane change takes, so x has settled on
    // the lane's centre.
    frames(20);
    EXPECT_EQ(runner->lane(), 2);
    EXPECT_NEAR(runner->transform().position().x, runner->laneWidth, 1e-3f);
    runner->MoveRight();  // already in the rightmost lane
    EXPECT_EQ(runner->lane(), 2);
    // Two presses with no frame between them both count, taking the lane from 2 to 0.
    runner->MoveLeft();
    runner->MoveLeft();
    frames(20);
    EXPECT_EQ(runner->lane(), 0);
    EXPECT_NEAR(runner->transform().position().x, -runner->laneWidth, 1e-3f);
}

TEST_F(RunnerWorld, ASwipeChangesOneLaneHoweverFarTheFingerGoes) {
    frames(1);
    int frame = 0;
    // The second move brings the travel to 60 px, past the 40 px of `swipePixels`; the last one
    // ends at 180 px.
    feed = [&frame](engine::Input& in) {
        // A finger down, then dragged left 30 px a frame for six frames, then lifted.
        if (frame == 0) in.touchBegin(3, {600, 300});
        else if (frame <= 6) in.touchMove(3, {600.0f - 30.0f * static_cast<float>(frame), 300});
        else if (frame == 7) in.touchEnd(3);
        ++frame;
    };
    frames(30);
    EXPECT_EQ(runner->lane(), 0);
    // A short drag below the threshold does nothing.
    frame = 0;
    // `frame` is captured by reference, so resetting it to 0 starts this script from its first
    // step. The drag is 25 px to the right, away from the edge, so a swipe counted by mistake
    // would show as lane 1.
    feed = [&frame](engine::Input& in) {
        if (frame == 0) in.touchBegin(4, {600, 300});
        else if (frame == 1) in.touchMove(4, {625, 300});
        else if (frame == 2) in.touchEnd(4);
        ++frame;
    };
    frames(10);
    EXPECT_EQ(runner->lane(), 0);
}

TEST_F(RunnerWorld, CoinsInItsLaneAreCollectedOnceAndOthersAreLeft) {
    engine::Object& first = coin(1, 3);
    engine::Object& second = coin(1, 5);
    engine::Object& aside = coin(0, 4);
    // 90 frames carry the runner almost 9 units, past all three coins.
    frames(90);
    EXPECT_EQ(runner->coins(), 2);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_FALSE(second.activeSelf());
    EXPECT_TRUE(aside.activeSelf());
}

TEST_F(RunnerWorld, RunningIntoAnObstacleLosesAndStopsTheRun) {
    // The crate stands in the middle lane at z = 4, well within the 9 units or so that 90 frames
    // would otherwise cover.
    box("Crate", "Obstacle", {0, 0.5f, 4}, false);
    frames(90);
    EXPECT_EQ(runner->outcome(), Outcome::Lost);
    const float stoppedAt = runner->transform().position().z;
    EXPECT_LT(stoppedAt, 4.0f);
    // Further frames show that the runner stays put after losing, not just that it was slowed by
    // the crate.
    frames(30);
    EXPECT_FLOAT_EQ(runner->transform().position().z, stoppedAt);
}

TEST_F(RunnerWorld, AnObstacleInAnotherLaneIsPassed) {
    box("Crate", "Obstacle", {runner->laneX(2), 0.5f, 4}, false);
    frames(90);
    EXPECT_EQ(runner->outcome(), Outcome::Running);
    // Being past z = 6 puts the runner beyond the crate at z = 4.
    EXPECT_GT(runner->transform().position().z, 6.0f);
}

struct FinishCase {
    const char* name;
    int coinsOnTrack;
    Outcome expected;
};

// `RunnerWorld` is already a `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class RunnerFinish : public RunnerWorld, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(RunnerFinish, TheFinishWinsOnlyWithTheCoinGoal) {
    // Coins lie one unit apart from z = 2, so even three of them end at z = 4, before the finish
    // at z = 8.
    for (int k = 0; k < GetParam().coinsOnTrack; ++k) coin(1, 2.0f + static_cast<float>(k));
    engine::Object& finish = box("Finish", "Finish", {0, 1, 8}, true);
    finish.transform().localScale = {6, 3, 1};
    frames(120);
    EXPECT_EQ(runner->outcome(), GetParam().expected);
    EXPECT_EQ(runner->coins(), GetParam().coinsOnTrack);
}

// The fixture's goal is 2, so 0 and 1 coins lose while 2 and 3 win.
INSTANTIATE_TEST_SUITE_P(Goal, RunnerFinish,
                         ::testing::Values(FinishCase{"NoCoins", 0, Outcome::Lost}, FinishCase{"OneShort", 1, Outcome::Lost},
                                           FinishCase{"Exactly", 2, Outcome::Won}, FinishCase{"More", 3, Outcome::Won}),
                         [](const ::testing::TestParamInfo<FinishCase>& p) { return std::string(p.param.name); });

TEST_F(RunnerWorld, TheGoalLightsTheFinishWhenMet) {
    engine::Object& lit = world.createObject("FinishLit");
    // Set before the first frame, as that frame is already expected to hide the object while no
    // coins are held.
    runner->FinishLit = &lit;
    coin(1, 2);
    coin(1, 3);
    frames(1);
    EXPECT_FALSE(lit.activeSelf());
    // About 6 units of running, past both coins, which together meet the goal of 2.
    frames(60);
    EXPECT_TRUE(lit.activeSelf());
}

}  // namespace
