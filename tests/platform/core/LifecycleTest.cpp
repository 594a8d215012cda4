#include "Recorder.h"

#include <algorithm>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using test::journal;
using test::Recorder;
using test::stepsOf;
using ::testing::ElementsAre;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal outlives each test, so steps of the test before would otherwise show up in
        // this one.
        journal().clear();
        Recorder::Register(registry());
        // Scene 0, named "a", is loaded here; scene 1, named "b", is where the switching tests go.
        // These names have nothing to do with the Recorder labels "a" and "b".
        engine.setBuildList({{0, "a", ""}, {1, "b", ""}});
        engine.loadFirstScene();
    }
    // Without an object given, it creates one named after the label, so engine.find(label) finds
    // it. With one given, only the component carries the label.
    Recorder* make(const std::string& label, Object* on = nullptr) {
        Object& o = on ? *on : engine.createObject(label);
        // Must come before addComponent, which on an active object already runs the created and
        // enabled hooks that journal the label.
        test::nextLabel() = label;
        return o.addComponent<Recorder>();
    }
    Engine engine;
};

TEST_F(Lifecycle, CreatedAndEnabledRunInsideAddComponentStartBeforeFirstFrame) {
    make("x");
    EXPECT_THAT(journal(), ElementsAre("x.created", "x.enabled"));
    engine.runFrame();
    EXPECT_THAT(stepsOf("x"), ElementsAre("created", "enabled", "start", "frame", "overlay"));
}

TEST_F(Lifecycle, FrameRunsPhasesInTheDocumentedOrder) {
    make("a");
    journal().clear();
    // 1/60 s frames against a 0.02 s physics interval: the first frame has no physics step.
    engine.runFrame();
    // By now 2/60 s, about 0.033 s, have passed, which is more than 0.02 s: one physics step runs,
    // ahead of the frame step.
    engine.runFrame();
    EXPECT_THAT(stepsOf("a"), ElementsAre("start", "frame", "overlay", "physics", "frame", "overlay"));
}

// The application's phases run at their places in the frame, in the documented order, whatever
// order their hooks were added in; within one phase, in the order added.
TEST_F(Lifecycle, AppPhasesRunAtTheirPlacesWhateverOrderTheyWereAddedIn) {
    make("a");
    const FramePhase added[] = {FramePhase::Report,  FramePhase::Present,    FramePhase::Sound,
                                FramePhase::OverlayEnd, FramePhase::OverlayBegin, FramePhase::Notices,
                                FramePhase::Players, FramePhase::Input};
    const char* names[] = {"Input", "Players", "Notices", "OverlayBegin", "OverlayEnd", "Sound", "Present", "Report"};
    for (FramePhase phase : added)
        engine.addFrameHook(phase, [phase, &names] { journal().push_back(std::string("app.") + names[static_cast<int>(phase)]); });
    engine.addFrameHook(FramePhase::Input, [] { journal().push_back("app.Input2"); });
    Object& doomed = engine.createObject("doomed");
    test::nextLabel() = "doomed";
    doomed.addComponent<Recorder>();
    engine.destroy(doomed);
    journal().clear();
    engine.runFrame();
    // (doomed, removed before its first frame, never starts; its removal ends the frame)
    EXPECT_THAT(journal(), ElementsAre("app.Input", "app.Input2", "app.Players", "app.Notices", "a.start", "a.frame",
                                       "app.OverlayBegin", "a.overlay", "app.OverlayEnd", "doomed.disabled",
                                       "doomed.destroyed", "app.Sound", "app.Present", "app.Report"));
}

// A scene switch requested during the frame has happened when the frame is presented.
TEST_F(Lifecycle, TheFrameIsPresentedAfterItsSceneSwitch) {
    std::string presented;
    engine.addFrameHook(FramePhase::Present, [&] { presented = engine.activeSceneName(); });
    engine.addFrameHook(FramePhase::Notices, [&] {
        if (engine.activeSceneName() == "a") engine.loadScene(1);
    });
    engine.runFrame();
    EXPECT_EQ(presented, "b");
}

TEST_F(Lifecycle, ComponentCreatedInStartStepStartsInTheSameFrame) {
    auto* a = make("a");
    a->atStart = [&](Recorder&) { make("b"); };
    journal().clear();
    engine.runFrame();
    // b was created during a's start step: it starts in the same phase and gets its first frame step now.
    EXPECT_THAT(journal(), ElementsAre("a.start", "b.created", "b.enabled", "b.start", "a.frame", "b.frame", "a.overlay",
                                       "b.overlay"));
}

TEST_F(Lifecycle, ComponentCreatedDuringFrameStepStartsNextFrame) {
    auto* a = make("a");
    // Without this flag the second frame would add another "late", and its steps would mix with
    // those of the first.
    bool once = false;
    a->atFrame = [&](Recorder&) {
        if (!once) make("late");
        once = true;
    };
    engine.runFrame();
    // The start phase of this frame was already over, so late gets neither a start nor an overlay
    // step, though overlay comes after the frame step that made it.
    EXPECT_THAT(stepsOf("late"), ElementsAre("created", "enabled"));
    engine.runFrame();
    EXPECT_THAT(stepsOf("late"), ElementsAre("created", "enabled", "start", "physics", "frame", "overlay"));
}

TEST_F(Lifecycle, ComponentCreatedInFrameOfSceneSwitchStartsBeforeTheSwitch) {
    engine.runFrame();
    auto* a = make("a");
    // Keeps a alive through the switch, so its atFrame runs again in the new scene.
    engine.keepAcrossLoads(a->object());
    a->atFrame = [&](Recorder&) {
        // After the switch the index is 1, so a does not make a second b or ask for the load
        // again.
        if (engine.activeSceneIndex() != 0) return;
        Recorder* b = make("b");
        // Survives the switch only if its start step runs before the old scene is unloaded.
        b->atStart = [&](Recorder& self) { engine.keepAcrossLoads(self.object()); };
        // Only asks for the switch. b's start step still runs in this frame, after this call and
        // before the old scene goes.
        engine.loadScene(1);
    };
    journal().clear();
    engine.runFrame();
    EXPECT_EQ(engine.activeSceneName(), "b");
    EXPECT_THAT(stepsOf("b"), ElementsAre("created", "enabled", "start"));
    ASSERT_NE(engine.find("b"), nullptr);
    engine.runFrame();
    EXPECT_THAT(stepsOf("b"), ElementsAre("created", "enabled", "start", "physics", "frame", "overlay"));
}

TEST_F(Lifecycle, RemovedObjectFinishesItsFrameAndGoesAtTheEnd) {
    auto* a = make("a");
    auto* b = make("b");
    // Uses up the start steps, so that the next frame shows only what a running component gets.
    engine.runFrame();
    journal().clear();
    // a was made first and steps first, so b is marked for removal before its own frame step has
    // come.
    a->atFrame = [&](Recorder&) { engine.destroy(b->object()); };
    engine.runFrame();
    // b still gets this frame's step and overlay, then its removal hooks at the end of the frame.
    EXPECT_THAT(stepsOf("b"), ElementsAre("physics", "frame", "overlay", "disabled", "destroyed"));
    EXPECT_EQ(engine.find("b"), nullptr);
}

TEST_F(Lifecycle, RemovalAfterDelayUsesGameTime) {
    auto* a = make("a");
    engine.destroy(a->object(), 0.5f);
    // 29 frames make about 0.483 s, short of the 0.5 s delay, so the object must still be there.
    for (int i = 0; i < 29; ++i) engine.runFrame();
    EXPECT_NE(engine.find("a"), nullptr);
    engine.runFrame();  // 30 frames of 1/60 s
    EXPECT_EQ(engine.find("a"), nullptr);
}

TEST_F(Lifecycle, RemovingAComponentLeavesTheRestOfTheObject) {
    Object& o = engine.createObject("o");
    auto* a = make("a", &o);
    auto* b = make("b", &o);
    engine.destroy(*a);
    engine.runFrame();
    ASSERT_EQ(o.components().size(), 1u);
    EXPECT_EQ(o.components()[0].get(), b);
    // a was marked before its first frame and gets no start step. A component that has started, by
    // contrast, still finishes the frame in which it is marked.
    EXPECT_THAT(stepsOf("a"), ElementsAre("created", "enabled", "disabled", "destroyed"));
}

TEST_F(Lifecycle, DeactivatingDisablesAndActivatingCreatesLateComponents) {
    Object& o = engine.createObject("o");
    o.setActive(false);
    auto* r = make("r", &o);
    (void)r;
    EXPECT_TRUE(stepsOf("r").empty());  // an inactive object's components are created on activation
    // The object is still inactive, but time moves on: the next frame is the second and therefore
    // has a physics step.
    engine.runFrame();
    EXPECT_TRUE(stepsOf("r").empty());
    o.setActive(true);
    engine.runFrame();
    // The disabled hook runs inside this call; no frame follows it.
    o.setActive(false);
    EXPECT_THAT(stepsOf("r"), ElementsAre("created", "enabled", "start", "physics", "frame", "overlay", "disabled"));
}

TEST_F(Lifecycle, PauseResumeAndQuitReachEveryComponent) {
    make("a");
    make("b");
    journal().clear();
    engine.notifyApplicationPause(true);
    engine.notifyApplicationPause(false);
    // Quit reaches every component first. Only then are they taken down one by one, each disabled
    // and destroyed before the next.
    engine.shutdown();
    EXPECT_THAT(journal(), ElementsAre("a.paused", "b.paused", "a.resumed", "b.resumed", "a.quit", "b.quit", "a.disabled",
                                       "a.destroyed", "b.disabled", "b.destroyed"));
}

TEST_F(Lifecycle, AFailingHookIsLoggedAndTheFrameGoesOn) {
    auto sink = std::make_shared<MemoryLogSink>();
    log::addSink(sink);
    auto* a = make("a");
    make("b");
    a->atFrame = [](Recorder&) { throw std::runtime_error("boom"); };
    engine.runFrame();
    // The log is shared by all tests, so the sink must come out again. The shared_ptr held here
    // keeps its text readable afterwards.
    log::removeSink(sink);
    EXPECT_TRUE(sink->contains("std::runtime_error: boom"));
    // a throws in its frame step, which comes before b's, so b's step shows that the phase went on
    // past the failure.
    EXPECT_THAT(stepsOf("b"), ::testing::Contains("frame"));
}

TEST_F(Lifecycle, AFailingOverlayBackendIsLoggedAndTheFrameStillEnds) {
    auto sink = std::make_shared<MemoryLogSink>();
    log::addSink(sink);
    engine.addFrameHook(FramePhase::OverlayBegin, [] { throw std::runtime_error("gui lost"); });
    engine.addFrameHook(FramePhase::OverlayEnd, [] { throw std::runtime_error("gui lost"); });
    make("a");
    Object& doomed = engine.createObject("doomed");
    engine.destroy(doomed);
    engine.loadScene(1);
    EXPECT_NO_THROW(engine.runFrame());
    log::removeSink(sink);
    EXPECT_TRUE(sink->contains("gui lost"));
    EXPECT_THAT(stepsOf("a"), ::testing::Contains("overlay"));
    EXPECT_EQ(engine.activeSceneName(), "b");
    EXPECT_TRUE(engine.allObjects().empty());
}

TEST_F(Lifecycle, OperationsAreCalledByName) {
    struct Door : Component {
        int opened = 0;
        std::string said;
        void Open() { ++opened; }
        void Say(std::string s) { said = s; }
    };
    registry().add<Door>("Door").operation("Open", &Door::Open).operation("Say", &Door::Say);
    Object& o = engine.createObject("Door");
    auto* d = o.addComponent<Door>();
    EXPECT_TRUE(engine.sendMessage("Door", "Open"));
    EXPECT_TRUE(engine.sendMessage("Door", "Say", std::string("hello")));
    // An operation or a target that is not known gives false rather than an exception, and opened
    // stays at 1.
    EXPECT_FALSE(engine.sendMessage("Door", "Close"));
    EXPECT_FALSE(engine.sendMessage("Window", "Open"));
    EXPECT_EQ(d->opened, 1);
    EXPECT_EQ(d->said, "hello");
}

}  // namespace

namespace {

// Removal hooks that rearrange the hierarchy being removed.
TEST_F(Lifecycle, AnObjectPutUnderADyingOneByItsRemovalHooksGoesWithIt) {
    struct SpawnsDebris : Component {
        void onDestroyed() override {
            Object& debris = engine().createObject("debris");
            // Puts a new object under one whose removal is already under way, after the set of
            // things to remove was first asked for.
            debris.setParent(&object());
            // make belongs to the fixture, out of reach for this local type, so the label is set
            // by hand before the Recorder is added.
            test::nextLabel() = "debris";
            debris.addComponent<Recorder>();
        }
    };
    Object& o = engine.createObject("dying");
    o.addComponent<SpawnsDebris>();
    engine.destroy(o);
    engine.runFrame();
    for (Object* x : engine.allObjects()) EXPECT_NE(x->name(), "debris");
    // Its whole life passes within one runFrame: it is removed before it could get a start step.
    EXPECT_THAT(stepsOf("debris"), ElementsAre("created", "enabled", "disabled", "destroyed"));
}

TEST_F(Lifecycle, AnObjectMovedOutOfADyingHierarchyByItsHooksLeavesNoDanglingChild) {
    Object& survivor = engine.createObject("survivor");
    Object& parent = engine.createObject("parent");
    Object& child = engine.createObject("child");
    child.setParent(&parent);
    struct MovesChild : Component {
        Object* child = nullptr;
        Object* to = nullptr;
        // Runs while the parent is being removed, and tries to move the child to an object that
        // stays.
        void onDestroyed() override { child->setParent(to); }
    };
    auto* m = parent.addComponent<MovesChild>();
    // Both pointers must be set before the frame that removes the parent, since the hook uses them
    // unchecked.
    m->child = &child;
    m->to = &survivor;
    engine.destroy(parent);
    engine.runFrame();
    // The child went with the hierarchy it belonged to when the removal was asked for.
    EXPECT_TRUE(survivor.children().empty());
    for (Object* x : engine.allObjects()) EXPECT_NE(x->name(), "child");
}

TEST_F(Lifecycle, AHookThatDeactivatesItsObjectStopsTheRestFromBeingCreated) {
    struct Deactivates : Component {
        // Called in the middle of activation, after this component is enabled and before the next
        // one is created.
        void onEnabled() override { object().setActive(false); }
    };
    Object& o = engine.createObject("o");
    o.setActive(false);
    o.addComponent<Deactivates>();
    make("late", &o);
    o.setActive(true);
    // The hook's setActive(false) ran inside the outer setActive(true) and wins: the object is
    // inactive when the outer call returns.
    EXPECT_FALSE(o.activeSelf());
    EXPECT_TRUE(stepsOf("late").empty());  // not created while its object is inactive
}

// Disabled components wait for their start step frame after frame, in their order, while others
// start around them (also ones that a start step creates).
TEST_F(Lifecycle, WaitingComponentsKeepTheirOrderAcrossFramesAndStartOnceEnabled) {
    Recorder* w1 = make("w1");
    Recorder* w2 = make("w2");
    // created and enabled have already run inside make; only the start step is still owed.
    w1->setEnabled(false);
    w2->setEnabled(false);
    // s comes after the two waiting ones and adds "made" during the start phase, so the set of
    // components to start changes around them.
    make("s")->atStart = [this](Recorder&) { make("made"); };
    for (int i = 0; i < 3; ++i) engine.runFrame();
    EXPECT_THAT(stepsOf("s"), ::testing::Contains("start"));
    EXPECT_THAT(stepsOf("made"), ::testing::Contains("start"));
    EXPECT_THAT(stepsOf("w1"), ElementsAre("created", "enabled", "disabled"));
    journal().clear();
    // Enabled in reverse, w2 first, so that creation order and enabling order give different
    // results.
    w2->setEnabled(true);
    w1->setEnabled(true);
    engine.runFrame();
    std::vector<std::string> starts;
    // Enabling, frame and overlay steps are in the journal too, so only the start entries are
    // kept.
    for (const auto& s : journal())
        if (s.ends_with(".start")) starts.push_back(s);
    EXPECT_THAT(starts, ElementsAre("w1.start", "w2.start"));  // creation order, not enabling order
    engine.runFrame();
    std::vector<std::string> w1Steps;
    // Physics is left out because it does not fall in every frame, which would blur the count of
    // frame steps.
    for (const auto& s : stepsOf("w1"))
        if (s == "start" || s == "frame") w1Steps.push_back(s);
    EXPECT_THAT(w1Steps, ElementsAre("start", "frame", "frame"));  // started once, then a frame step each frame
}

// A frame step that changes what may step (the component's flag, its object's or a parent's
// active flag, its place in the hierarchy) decides for the rest of the same pass: a later
// component it switched off gets no step that frame, one it switched back on gets its step.
TEST_F(Lifecycle, AChangeMadeByAFrameStepHoldsForTheRestOfTheSamePass) {
    struct Case {
        const char* change;
        std::function<void(Recorder& later, Object& holder, Object& off)> apply;
        bool laterSteps;
    };
    const Case cases[] = {
        {"component disabled", [](Recorder& r, Object&, Object&) { r.setEnabled(false); }, false},
        {"component disabled and enabled again", [](Recorder& r, Object&, Object&) { r.setEnabled(false), r.setEnabled(true); }, true},
        {"its object deactivated", [](Recorder& r, Object&, Object&) { r.object().setActive(false); }, false},
        {"a parent deactivated", [](Recorder&, Object& holder, Object&) { holder.setActive(false); }, false},
        {"moved under an inactive parent", [](Recorder& r, Object&, Object& off) { r.object().setParent(&off); }, false},
        {"its object deactivated and activated again", [](Recorder& r, Object&, Object&) { r.object().setActive(false), r.object().setActive(true); }, true},
        {"removed (it finishes its frame)", [](Recorder& r, Object&, Object&) { r.engine().destroy(r.object()); }, true},
    };
    for (const Case& c : cases) {
        Engine e;
        journal().clear();
        Object& holder = e.createObject("holder");
        Object& off = e.createObject("off");
        off.setActive(false);
        test::nextLabel() = "first";
        Recorder* first = e.createObject("first").addComponent<Recorder>();
        test::nextLabel() = "later";
        Object& laterObject = e.createObject("later");
        laterObject.setParent(&holder);
        Recorder* later = laterObject.addComponent<Recorder>();
        e.runFrame();  // both started
        bool applied = false;
        first->atFrame = [&](Recorder&) {
            if (!applied) c.apply(*later, holder, off);
            applied = true;
        };
        journal().clear();
        e.runFrame();
        EXPECT_EQ(std::count(journal().begin(), journal().end(), "later.frame"), c.laterSteps ? 1 : 0) << c.change;
    }
}

// Activating a hierarchy again during a pass lets its started components step in that pass;
// a component added during the pass waits for its start step in the next frame.
TEST_F(Lifecycle, AHierarchyActivatedDuringThePassStepsAndANewcomerWaitsForItsStart) {
    Recorder* first = make("first");
    Object& group = engine.createObject("group");
    make("inside", &engine.createObject("inside"))->object().setParent(&group);
    engine.runFrame();
    group.setActive(false);
    bool done = false;
    first->atFrame = [&](Recorder&) {
        if (done) return;
        done = true;
        group.setActive(true);
        make("newcomer");
    };
    journal().clear();
    engine.runFrame();
    EXPECT_THAT(stepsOf("inside"), ElementsAre("enabled", "frame", "overlay"));
    EXPECT_THAT(stepsOf("newcomer"), ElementsAre("created", "enabled"));
    engine.runFrame();
    EXPECT_THAT(stepsOf("newcomer"), ElementsAre("created", "enabled", "start", "physics", "frame", "overlay"));
}

// Does not use the fixture, whose own Engine would be alive as well and keep the current one from
// ever being null.
TEST(EngineCurrent, EnginesMayGoInAnyOrder) {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    auto c = std::make_unique<Engine>();
    EXPECT_EQ(Engine::currentOrNull(), c.get());
    // Removes one that is not current: c stays current, and b must not be remembered as the one to
    // fall back on.
    b.reset();
    EXPECT_EQ(Engine::currentOrNull(), c.get());
    // The newest engine still alive takes over, which is a, since b has already gone.
    c.reset();
    EXPECT_EQ(Engine::currentOrNull(), a.get());
    a.reset();
    EXPECT_EQ(Engine::currentOrNull(), nullptr);
    // With no engine left, currentOrNull gives null where current throws.
    EXPECT_THROW(Engine::current(), Exception);
}

}  // namespace
