/*
 * Checks how scenes replace one another, what survives a switch, how the time since a load is
 * counted, and how objects are copied. The scenes are built by functions instead of files, each
 * making one object named after its scene, so looking that object up tells which scene is there. A
 * load is only requested by the call and happens at the end of a later runFrame, so the tests run
 * frames between request and check. The clock tests use an engine of their own whose frame lengths
 * come from a list.
 */
#include "Recorder.h"
#include "platform/core/SceneFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using test::Recorder;

namespace {

struct Marker : Component {};

// Three scenes built by code: each holds one object named after the scene.
class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        engine.setBuildList({{0, "boot", ""}, {1, "menu", ""}, {2, "level", ""}});
        // The builders must be set before loadFirstScene, which already runs the one for "boot".
        // Each captures its name by value because it may be called long after this loop has ended.
        for (const char* name : {"boot", "menu", "level"})
            engine.setSceneBuilder(name, [name](Engine& e) { e.createObject(std::string(name) + "-object").addComponent<Marker>(); });
        engine.loadFirstScene();
    }
    Engine engine;
};

TEST_F(Scenes, BuildListAnswersIndexNameAndCanLoad) {
    EXPECT_EQ(engine.sceneCount(), 3);
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    EXPECT_EQ(engine.activeSceneName(), "boot");
    EXPECT_TRUE(engine.canLoadScene(2));
    EXPECT_FALSE(engine.canLoadScene(3));
    // Valid indices run from 0 to 2, so 3 and -1 are the nearest ones outside; names are compared
    // with their case.
    EXPECT_FALSE(engine.canLoadScene(-1));
    EXPECT_TRUE(engine.canLoadScene("menu"));
    EXPECT_FALSE(engine.canLoadScene("Menu"));
}

TEST_F(Scenes, SynchronousLoadTakesEffectAtTheEndOfTheFrame) {
    engine.loadScene("menu");
    EXPECT_EQ(engine.activeSceneName(), "boot");
    EXPECT_NE(engine.find("boot-object"), nullptr);
    engine.runFrame();
    EXPECT_EQ(engine.activeSceneName(), "menu");
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(engine.find("boot-object"), nullptr);
    EXPECT_NE(engine.find("menu-object"), nullptr);
}

TEST_F(Scenes, LaterRequestInTheSameFrameWins) {
    engine.loadScene(1);
    engine.loadScene(2);
    engine.runFrame();
    EXPECT_EQ(engine.activeSceneName(), "level");
}

TEST_F(Scenes, AsynchronousLoadReportsDoneAfterTheSwitch) {
    auto load = engine.loadSceneAsync("level");
    EXPECT_FALSE(load->isDone());
    engine.runFrame();  // read
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(engine.activeSceneName(), "boot");
    // 0.9 stands for a scene that has been read but not yet switched to.
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    engine.runFrame();  // switched
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(engine.activeSceneName(), "level");
}

TEST_F(Scenes, UnknownSceneIsReportedAndNothingChanges) {
    auto sink = std::make_shared<MemoryLogSink>();
    log::addSink(sink);
    engine.loadScene("nowhere");
    // The request by name can report its failure only in the log, while this one returns a handle.
    // The handle must become done as well as failed, so that code polling isDone does not wait
    // forever.
    auto load = engine.loadSceneAsync(7);
    engine.runFrame();
    log::removeSink(sink);
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(engine.activeSceneName(), "boot");
    EXPECT_TRUE(sink->contains("nowhere"));
}

TEST_F(Scenes, ObjectsKeptAcrossLoadsSurviveWithTheirChildren) {
    Object& keeper = engine.createObject("keeper");
    Object& child = engine.createObject("child");
    child.setParent(&keeper);
    engine.keepAcrossLoads(child);  // keeps the whole hierarchy
    engine.loadScene(1);
    engine.runFrame();
    // A second load shows that being kept holds for good and not just for the next switch.
    engine.loadScene(2);
    engine.runFrame();
    ASSERT_NE(engine.find("keeper"), nullptr);
    EXPECT_EQ(keeper.findChild("child"), &child);
    EXPECT_EQ(keeper.scene(), &engine.persistentScene());
    EXPECT_EQ(engine.find("menu-object"), nullptr);
}

TEST_F(Scenes, TimeSinceLoadRestartsWithEachScene) {
    for (int i = 0; i < 30; ++i) engine.runFrame();
    EXPECT_NEAR(engine.timeSinceSceneLoad(), 29.0f / 60, 1e-4);  // the first frame read 0
    engine.loadScene(1);
    engine.runFrame();
    // Read between frames, after the switch but before the new scene has had a frame.
    EXPECT_EQ(engine.timeSinceSceneLoad(), 0.0f);
    engine.runFrame();
    EXPECT_EQ(engine.timeSinceSceneLoad(), 0.0f);  // the new scene's first frame
    engine.runFrame();
    EXPECT_NEAR(engine.timeSinceSceneLoad(), 1.0f / 60, 1e-4);
}

// What a component of the persistent scene reads as the time since load in each frame step, on
// clocks whose frames last the same or vary from frame to frame.
struct SinceLoadReader : Component {
    // Points at a vector of the test; it has to be set before the first frame, as onFrame uses it
    // unchecked.
    std::vector<float>* seen = nullptr;
    void onFrame() override { seen->push_back(engine().timeSinceSceneLoad()); }
};

struct ClockCase {
    const char* name;
    std::vector<double> durations;  // repeated
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class TimeSinceLoadOnClocks : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TimeSinceLoadOnClocks, ReadsZeroThroughANewScenesFirstFrameThenTheSumOfItsFrames) {
    const std::vector<double>& durations = GetParam().durations;
    std::size_t next = 0;
    double lastDuration = 0;
    EngineOptions options;
    // Captures the locals by reference. They are declared before the engine and therefore outlive
    // it. The list starts again from its first entry when it runs out.
    options.frameDuration = [&] {
        lastDuration = durations[next++ % durations.size()];
        return lastDuration;
    };
    Engine engine(options);
    engine.setBuildList({{0, "boot", ""}, {1, "menu", ""}, {2, "level", ""}});
    engine.loadFirstScene();
    std::vector<float> seen;
    Object& watcher = engine.createObject("watcher");
    engine.keepAcrossLoads(watcher);
    watcher.addComponent<SinceLoadReader>()->seen = &seen;

    // The second 2 loads the scene that is already active, which must restart the time too.
    for (int scene : {1, 2, 2, 1}) {
        // A round has 7 + 1 + 6 = 14 frames, a multiple of both 2 and 7. With one duration taken
        // per frame, each round therefore meets the same ones, and in "longFirstFrames" a new
        // scene's first frame lasts 0.4 s.
        for (int i = 0; i < 7; ++i) engine.runFrame();
        engine.loadScene(scene);
        engine.runFrame();  // switches at its end
        // From here on the entry at i belongs to frame i of the new scene.
        seen.clear();
        double sum = 0;
        for (int i = 0; i < 6; ++i) {
            engine.runFrame();
            // The first frame reads 0 whatever its length, so its duration is left out of the sum.
            // A frame counts for at most 1/3 s: one of 0.5 s adds 0.333, one of 0.25 s adds all of
            // it.
            if (i > 0) sum += std::min(lastDuration, 1.0 / 3.0);
            ASSERT_EQ(seen.size(), static_cast<std::size_t>(i + 1));
            EXPECT_NEAR(seen.back(), sum, 1e-5) << "frame " << i << " of scene " << scene;
        }
        EXPECT_EQ(seen.front(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimeSinceLoadOnClocks,
                         ::testing::Values(ClockCase{"fixed", {1.0 / 60}},
                                           ClockCase{"varying", {0.016, 0.25, 0.001, 0.033, 0.5, 0.0167, 0.0}},
                                           ClockCase{"longFirstFrames", {0.4, 0.004}}),
                         [](const ::testing::TestParamInfo<ClockCase>& p) { return std::string(p.param.name); });

TEST_F(Scenes, ASceneThatFailsToBuildLeavesTheOldOne) {
    // Creates an object before it throws, so that there is something of the failed scene to clear
    // away.
    engine.setSceneBuilder("menu", [](Engine& e) {
        e.createObject("half");
        throw SceneError("menu.json: object \"x\": field \"y\": bad");
    });
    auto sink = std::make_shared<MemoryLogSink>();
    log::addSink(sink);
    engine.loadScene(1);
    engine.runFrame();
    log::removeSink(sink);
    EXPECT_EQ(engine.activeSceneName(), "boot");
    EXPECT_NE(engine.find("boot-object"), nullptr);
    EXPECT_EQ(engine.find("half"), nullptr);
    EXPECT_TRUE(sink->contains("field \"y\""));
}

// --- Copies ---

struct Gun : Component {
    int ammo = 3;
    Object* muzzle = nullptr;  // inside the copied hierarchy
    Object* world = nullptr;   // outside it
    Gun* self = nullptr;
    static void Register(Registry& r) {
        r.add<Gun>("Gun").field("ammo", &Gun::ammo).field("muzzle", &Gun::muzzle).field("world", &Gun::world).field("self", &Gun::self);
    }
};

TEST_F(Scenes, CopyRemapsReferencesInsideTheHierarchyOnly) {
    Gun::Register(registry());
    Object& outside = engine.createObject("outside");
    Object& gun = engine.createObject("gun");
    Object& muzzle = engine.createObject("muzzle");
    muzzle.setParent(&gun);
    muzzle.transform().localPosition = {0, 0, 1};
    auto* g = gun.addComponent<Gun>();
    g->ammo = 7;
    g->muzzle = &muzzle;
    g->world = &outside;
    g->self = g;

    // The muzzle sits at (0, 0, 1) below the gun, so its copy must end up at (10, 0, 1).
    Object& copy = engine.instantiate(gun, Vec3{10, 0, 0}, Quat::identity());
    EXPECT_EQ(copy.name(), "gun(Clone)");
    auto* cg = copy.getComponent<Gun>();
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->ammo, 7);
    ASSERT_NE(cg->muzzle, nullptr);
    EXPECT_EQ(cg->muzzle, copy.findChild("muzzle"));
    EXPECT_NE(cg->muzzle, &muzzle);
    EXPECT_EQ(cg->world, &outside);
    EXPECT_EQ(cg->self, cg);
    EXPECT_NEAR(cg->muzzle->transform().position().x, 10, 1e-5);
    EXPECT_NEAR(cg->muzzle->transform().position().z, 1, 1e-5);
}

TEST_F(Scenes, CopyingAHierarchyPutsEachComponentOnTheCopyOfItsOwnObjectInOrder) {
    // Three levels, several children each; every part's gun points at its parent.
    Gun::Register(registry());
    Object& root = engine.createObject("root");
    root.addComponent<Gun>()->ammo = 0;
    int next = 1;
    std::vector<Object*> level{&root};
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<Object*> below;
        for (Object* parent : level) {
            for (int i = 0; i < 3; ++i) {
                Object& part = engine.createObject("part" + std::to_string(next));
                part.setParent(parent, false);
                auto* g = part.addComponent<Gun>();
                // The running number, 0 for the root and 1 to 12 for the parts, tells which
                // original a copied gun came from.
                g->ammo = next++;
                // Here world points inside the copied hierarchy, so unlike in the test before it
                // has to be remapped.
                g->world = parent;
                below.push_back(&part);
            }
        }
        level = below;
    }

    Object& copy = engine.instantiate(root);
    // A lambda cannot name itself, so it is passed in as self. The return type is spelled out
    // because the body calls itself and because the ASSERT macros need a function returning void.
    // A failed ASSERT leaves only the level it is in.
    auto compare = [&](auto& self, const Object& original, const Object& copied, const Object* copiedParent) -> void {
        ASSERT_NE(&original, &copied);
        EXPECT_EQ(copied.name(), &original == &root ? "root(Clone)" : original.name());
        const Gun* g = copied.getComponent<Gun>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(&g->object(), &copied);
        EXPECT_EQ(g->ammo, original.getComponent<Gun>()->ammo);
        if (copiedParent) {
            EXPECT_EQ(g->world, copiedParent);
        }
        // The loop indexes both lists with one i, so their sizes must agree first.
        ASSERT_EQ(copied.children().size(), original.children().size());
        for (std::size_t i = 0; i < original.children().size(); ++i)
            self(self, *original.children()[i], *copied.children()[i], &copied);
    };
    compare(compare, root, copy, nullptr);
    // 1 root, 3 children and 9 grandchildren, each with one gun, in the original and in the copy:
    // 26.
    EXPECT_EQ(engine.findComponents<Gun>().size(), 2u * (1 + 3 + 9));
}

TEST_F(Scenes, CopiedComponentsRunTheirOwnCreation) {
    Recorder::Register(registry());
    // Journal and label are shared by the whole process, so entries of earlier tests are dropped
    // first.
    test::journal().clear();
    // A Recorder takes its label while it is constructed, so this must come before addComponent.
    test::nextLabel() = "orig";
    Object& o = engine.createObject("o");
    o.addComponent<Recorder>();
    engine.instantiate(o);
    // The copy's label field was copied before its creation hooks ran.
    EXPECT_THAT(test::journal(), ::testing::ElementsAre("orig.created", "orig.enabled", "orig.created", "orig.enabled"));
}

}  // namespace
