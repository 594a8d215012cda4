/*
 * Steps an engine frame by frame and checks in which frame a component's routines and delayed
 * calls go on or stop. The fixture loads scene 0 and puts a Host in it; the Host's routines leave
 * their traces in its steps or in a counter of the test. Expected numbers rest on frames of 1/60
 * s, so 0.1 s is 6 frames and 0.5 s is 30. What stands before a routine's first co_await runs
 * inside startRoutine, so a routine that ticks once per frame is one tick ahead of the frames run.
 */
#include "platform/core/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using ::testing::ElementsAre;

namespace {

struct Host : Component {
    std::vector<std::string> steps;

    Routine Waits() {
        steps.push_back("begin");
        co_await nextFrame();
        steps.push_back("frame@" + std::to_string(time().frameCount));
        co_await waitSeconds(0.5f);
        steps.push_back("half@" + std::to_string(time().frameCount));
    }
    Routine Inner() {
        steps.push_back("inner");
        co_await nextFrame();
        steps.push_back("inner-done");
    }
    Routine Outer() {
        co_await Inner();
        steps.push_back("outer-done");
    }
    Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await nextFrame();
        }
    }
    Routine RealWait() {
        co_await waitRealSeconds(0.1f);
        steps.push_back("real");
    }
    Routine GameWait() {
        co_await waitSeconds(0.1f);
        steps.push_back("game");
    }
    // Lets one frame pass first, so that the exception is thrown while runFrame resumes the
    // routine and not inside startRoutine.
    Routine Fails() {
        co_await nextFrame();
        throw std::runtime_error("routine failed");
    }
    // Counts into a variable of the test, so the count can still be read once the component is
    // gone. The routine holds the reference, not a copy: n must outlive it.
    Routine Counts(int& n) {
        for (;;) {
            ++n;
            co_await nextFrame();
        }
    }
    Routine AwaitOperation(const AsyncOperation& op) {
        co_await op;
        steps.push_back("op");
    }
};

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        // Scene 1 is there for the tests that leave scene 0.
        engine.setBuildList({{0, "s", ""}, {1, "t", ""}});
        engine.loadFirstScene();
        host = engine.createObject("host").addComponent<Host>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame();
    }
    Engine engine;
    Host* host = nullptr;
};

TEST_F(Routines, FirstStepRunsAtOnceThenFramesAndSeconds) {
    host->startRoutine(host->Waits());
    EXPECT_THAT(host->steps, ElementsAre("begin"));
    frames(1);
    EXPECT_THAT(host->steps, ElementsAre("begin", "frame@1"));
    frames(30);  // 0.5 s after frame 1
    EXPECT_THAT(host->steps, ElementsAre("begin", "frame@1", "half@31"));
}

TEST_F(Routines, AwaitingARoutineWaitsForItsEnd) {
    host->startRoutine(host->Outer());
    EXPECT_THAT(host->steps, ElementsAre("inner"));
    frames(1);
    EXPECT_THAT(host->steps, ElementsAre("inner", "inner-done", "outer-done"));
}

TEST_F(Routines, TimeScaleZeroFreezesGameTimeAndScaledWaitsButNotRealTime) {
    engine.time().timeScale = 0;
    host->startRoutine(host->GameWait());
    host->startRoutine(host->RealWait());
    double gameBefore = engine.time().time;
    // 12 frames are 0.2 s of real time, twice what RealWait needs, while GameWait has come no
    // nearer to its end.
    frames(12);
    EXPECT_EQ(engine.time().time, gameBefore);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0);
    EXPECT_NEAR(engine.time().unscaledDeltaTime, 1.0 / 60, 1e-6);
    EXPECT_NEAR(engine.time().realtimeSinceStartup, 12.0 / 60, 1e-6);
    EXPECT_THAT(host->steps, ElementsAre("real"));
    engine.time().timeScale = 1;
    // 6 frames of 1/60 s are the full 0.1 s: the frozen frames counted nothing towards it.
    frames(6);
    EXPECT_THAT(host->steps, ElementsAre("real", "game"));
}

TEST_F(Routines, TimeScaleZeroStopsPhysicsSteps) {
    struct Stepper : Component {
        int steps = 0;
        void onPhysicsStep() override { ++steps; }
    };
    auto* s = engine.createObject("s").addComponent<Stepper>();
    frames(60);
    EXPECT_EQ(s->steps, 50);  // one second at 0.02 s
    engine.time().timeScale = 0;
    frames(60);
    EXPECT_EQ(s->steps, 50);
}

TEST_F(Routines, RoutinesAndDelayedCallsStopWithTheirOwner) {
    int calls = 0, ticks = 0;
    host->startRoutine(host->Forever());
    host->startRoutine(host->Counts(ticks));
    host->invokeRepeating(0, 0.05f, [&] { ++calls; });
    frames(3);
    EXPECT_EQ(host->steps.size(), 4u);
    int callsBefore = calls, ticksBefore = ticks;
    EXPECT_GT(callsBefore, 0);
    engine.destroy(host->object());
    frames(10);
    // The owner went at the end of the frame: nothing ran for it afterwards.
    EXPECT_EQ(calls, callsBefore);
    EXPECT_EQ(ticks, ticksBefore + 1);  // the frame of the removal still ran it
}

// Each way a routine's owner can go, and whether its delayed calls go too (a deactivated
// object keeps its delayed calls, as a disabled component does).
struct OwnerGoes {
    const char* name;
    // Called between frames; what it asks for may take effect only in the course of the next one.
    std::function<void(Engine&, Host&)> remove;
    bool delayedCallsStop;
};

// GoogleTest finds this through the namespace of the type and prints the case's name instead of
// its bytes.
void PrintTo(const OwnerGoes& c, std::ostream* os) { *os << c.name; }

class RoutineOwnerGoes : public Routines, public ::testing::WithParamInterface<OwnerGoes> {};

TEST_P(RoutineOwnerGoes, NothingOfItRunsAfterwards) {
    int ticks = 0, calls = 0;
    Object& keep = engine.createObject("keep");  // the component is removed without its object
    engine.keepAcrossLoads(keep);
    Host* owner = keep.addComponent<Host>();
    owner->startRoutine(owner->Counts(ticks));
    owner->invokeRepeating(0.05f, 0.05f, [&] { ++calls; });
    frames(3);
    GetParam().remove(engine, *owner);
    // Lets the removal or the scene switch happen before the counts are taken. The delay of 0.001
    // s runs out within this frame too.
    frames(1);
    int ticksAfter = ticks, callsAfter = calls;
    // 0.2 s, or four periods of 0.05 s, so a repeating call that is still alive must show in the
    // count.
    frames(12);
    EXPECT_EQ(ticks, ticksAfter);
    if (GetParam().delayedCallsStop)
        EXPECT_EQ(calls, callsAfter);
    else
        EXPECT_GT(calls, callsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineOwnerGoes,
    ::testing::Values(OwnerGoes{"ObjectRemoved", [](Engine& e, Host& h) { e.destroy(h.object()); }, true},
                      OwnerGoes{"ComponentRemoved", [](Engine& e, Host& h) { e.destroy(h); }, true},
                      OwnerGoes{"ComponentRemovedAfterDelay", [](Engine& e, Host& h) { e.destroy(h, 0.001f); }, true},
                      OwnerGoes{"ObjectDeactivated", [](Engine&, Host& h) { h.object().setActive(false); }, false},
                      OwnerGoes{"SceneLeftWithoutKeepingIt",
                                [](Engine& e, Host& h) {
                                    Object& plain = e.createObject("plain");
                                    h.object().setParent(&plain);  // now in the active scene
                                    // Without the new parent, the kept object would survive this
                                    // load and its routine would go on.
                                    e.loadScene(1);
                                },
                                true}),
    [](const ::testing::TestParamInfo<OwnerGoes>& p) { return p.param.name; });

TEST_F(Routines, DeactivatingStopsRoutines) {
    host->startRoutine(host->Forever());
    frames(2);
    host->object().setActive(false);
    frames(2);
    EXPECT_EQ(host->steps.size(), 3u);
}

TEST_F(Routines, StopOneRoutineAndCancelDelayedCalls) {
    RoutineId id = host->startRoutine(host->Forever());
    int once = 0, repeated = 0;
    TimerId t = host->invoke(0.1f, [&] { ++once; });
    host->invokeRepeating(0.1f, 0.1f, [&] { ++repeated; });
    host->stopRoutine(id);
    host->cancelInvoke(t);
    // The repeating call falls due in frames 6 and 12; its third turn would come in frame 18.
    frames(13);  // a little over 0.2 s
    EXPECT_EQ(host->steps.size(), 1u);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 2);
    host->cancelAllInvokes();
    EXPECT_FALSE(host->isInvoking());
    // Runs up to frame 25, past frames 18 and 24 where further calls would have come.
    frames(12);
    EXPECT_EQ(repeated, 2);
}

TEST_F(Routines, DelayedCallsRunOnGameTime) {
    int at = -1;
    host->invoke(0.3f, [&] { at = static_cast<int>(engine.time().frameCount); });
    frames(17);
    EXPECT_EQ(at, -1);
    frames(1);
    EXPECT_EQ(at, 18);
}

TEST_F(Routines, AFailureEndsTheRoutineAndIsLogged) {
    auto sink = std::make_shared<MemoryLogSink>();
    log::addSink(sink);
    host->startRoutine(host->Fails());
    // The first frame resumes the routine and it throws; an exception that got out of runFrame
    // would fail the test here.
    frames(2);
    log::removeSink(sink);
    EXPECT_TRUE(sink->contains("routine failed"));
}

TEST_F(Routines, WaitsForAnAsynchronousOperation) {
    CompletionFlag flag;
    host->startRoutine(host->AwaitOperation(flag));
    frames(3);
    EXPECT_TRUE(host->steps.empty());
    flag.complete();
    frames(1);
    EXPECT_THAT(host->steps, ElementsAre("op"));
}

TEST_F(Routines, ARoutineCanWaitForASceneLoad) {
    struct Loader : Component {
        bool done = false;
        Routine Load() {
            auto load = engine().loadSceneAsync(1);
            co_await *load;
            done = true;
        }
    };
    // A routine stops with its owner, so the owner has to survive the very load it waits for.
    Object& keep = engine.createObject("keep");
    engine.keepAcrossLoads(keep);
    auto* l = keep.addComponent<Loader>();
    l->startRoutine(l->Load());
    // Frame 1 reads the scene, frame 2 switches to it at its end, and the routine finds the load
    // done in frame 3.
    frames(2);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    frames(1);
    EXPECT_TRUE(l->done);
}

}  // namespace
