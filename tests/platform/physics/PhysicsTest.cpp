// The collision world on real Bullet, driven by the engine's frame: triggers and contacts as the
// components hear them, the push-out of blocked bodies, shapes and sizes, removal.
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;
using engine::physics::Body;
using engine::physics::Collider;
using engine::physics::Shape;

namespace {

// Writes down what its object hears.
struct Probe : Component {
    // One entry per event, as kind, other object's name and other object's tag, so a test can
    // compare order and count in one go.
    std::vector<std::string> heard;
    void onTriggerEntered(const Collision& c) override { heard.push_back("trigger " + c.otherName + " " + c.otherTag); }
    void onContactStarted(const Collision& c) override { heard.push_back("contact " + c.otherName + " " + c.otherTag); }
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        engine::physics::registerPhysicsComponents(registry());
        world = engine::physics::makeCollisionWorld();
        engine.setPhysics(world);
    }

    // The position is set before the collider is added, so the collider starts where it belongs.
    // Tests often change its radius or height after this returns, so the world has to take up
    // later changes to the fields.
    Object& body(const std::string& name, Vec3 at, Shape shape, Body kind, bool trigger = false, std::string tag = "Untagged") {
        Object& o = engine.createObject(name);
        o.setTag(std::move(tag));
        o.transform().localPosition = at;
        auto* c = o.addComponent<Collider>();
        c->shape = shape;
        c->body = kind;
        c->isTrigger = trigger;
        o.addComponent<Probe>();
        return o;
    }
    static std::vector<std::string>& heard(Object& o) { return o.getComponent<Probe>()->heard; }
    // Enough frames for at least one physics step.
    void step(int frames = 2) {
        for (int k = 0; k < frames; ++k) engine.runFrame();
    }

    Engine engine;
    std::shared_ptr<engine::physics::CollisionWorld> world;
};

TEST_F(PhysicsTest, TriggerIsEnteredOnceWithTheOtherNameAndTagAndAgainAfterLeaving) {
    Object& wall = body("Wall", {0, 0, 0}, Shape::Box, Body::Static, false, "Loca");
    Object& bullet = body("Bullet", {0, 0, -3}, Shape::Sphere, Body::Moved, true, "Pula");
    bullet.getComponent<Collider>()->radius = 0.1f;
    step();
    EXPECT_TRUE(heard(bullet).empty());

    // The unit box reaches from z = -0.5 to 0.5, so a centre at -0.45 is already inside; at -3 the
    // sphere of radius 0.1 only reached -2.9.
    bullet.transform().localPosition = {0, 0, -0.45f};  // overlaps the unit box
    step();
    EXPECT_EQ(heard(bullet), std::vector<std::string>{"trigger Wall Loca"});
    // The solid wall is told as well: an overlap with a trigger is reported to both objects.
    EXPECT_EQ(heard(wall), std::vector<std::string>{"trigger Bullet Pula"});

    bullet.transform().localPosition = {0, 0, 0.1f};  // still inside: nothing new
    step(6);
    EXPECT_EQ(heard(bullet).size(), 1u);

    // The bullet must spend at least one step outside, or the world would see one unbroken overlap
    // and report no second entry.
    bullet.transform().localPosition = {0, 0, 3};
    step();
    bullet.transform().localPosition = {0, 0, 0.4f};
    step();
    EXPECT_EQ(heard(bullet).size(), 2u);
}

// One pairing of body kinds and trigger flags. The boxes are unit cubes half a unit apart, so they
// overlap in every case and only the kinds decide what is heard.
struct PairCase {
    const char* name;
    Body a, b;
    bool triggerA, triggerB;
    const char* expected;  // what A hears, or "" for nothing
};

class PairKinds : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairKinds, ReportsOnlyPairsThatMatter) {
    const PairCase& p = GetParam();
    Object& a = body("A", {0, 0, 0}, Shape::Box, p.a, p.triggerA);
    body("B", {0.5f, 0, 0}, Shape::Box, p.b, p.triggerB, "Other");
    step();
    // Nothing heard is an empty list, which is not equal to a list holding one empty string, so
    // this case needs its own check.
    if (std::string(p.expected).empty()) EXPECT_TRUE(heard(a).empty());
    else EXPECT_EQ(heard(a), std::vector<std::string>{p.expected});
}

// Two solids give a contact, and exactly one trigger turns it into a trigger event. Two statics or
// two triggers stay silent even though they overlap. The lambda puts the case name into the test
// name.
INSTANTIATE_TEST_SUITE_P(Kinds, PairKinds,
                         ::testing::Values(PairCase{"MovedSolidOnStatic", Body::Moved, Body::Static, false, false, "contact B Other"},
                                           PairCase{"MovedTriggerOnStatic", Body::Moved, Body::Static, true, false, "trigger B Other"},
                                           PairCase{"SolidIntoStaticTrigger", Body::Moved, Body::Static, false, true, "trigger B Other"},
                                           PairCase{"TwoMovedSolids", Body::Moved, Body::Moved, false, false, "contact B Other"},
                                           PairCase{"TwoStatics", Body::Static, Body::Static, false, false, ""},
                                           PairCase{"TwoTriggers", Body::Moved, Body::Static, true, true, ""}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsTest, BlockedBodyStopsAtAWallAndSlidesAlongIt) {
    // A wall along the X axis at z = 2 (its face at z = 1.5).
    Object& wall = body("Wall", {0, 1, 2}, Shape::Box, Body::Static);
    // The scaled box spans x from -10 to 10 and y from 0 to 2, so the player can neither walk
    // round its end nor be pushed over it.
    wall.transform().localScale = {20, 2, 1};
    Object& player = body("Player", {0, 1, 0}, Shape::Capsule, Body::Blocked);
    auto* c = player.getComponent<Collider>();
    c->radius = 0.4f;
    c->height = 1.6f;
    // Walks diagonally into the wall, 0.05 per frame forward and sideways, for two seconds.
    for (int k = 0; k < 120; ++k) {
        // Unhindered, 120 frames of 0.05 would lead to x = 6 and z = 6. The wall may take away
        // only the z part.
        player.transform().localPosition += Vec3{0.05f, 0, 0.05f};
        engine.runFrame();
    }
    const Vec3 p = player.transform().position();
    // The centre rests one radius before the face, at z = 1.1.
    EXPECT_NEAR(p.z, 1.5f - 0.4f, 0.06f) << "kept out of the wall (moves between steps may sink it one frame's worth)";
    // Just under the full 6, so a push-out that also slowed the sideways motion noticeably would
    // fail here.
    EXPECT_GT(p.x, 5.5f) << "slid along the wall";
    EXPECT_NEAR(p.y, 1, 1e-3f);
    EXPECT_EQ(heard(player), std::vector<std::string>{"contact Wall Untagged"}) << "one contact while pressed against it";
}

// A blocked trigger (queried each step, so outside the broadphase) is pushed out like any
// blocked body; moving it used to touch a broadphase entry it does not have.
TEST_F(PhysicsTest, BlockedTriggerIsKeptOutOfAWallToo) {
    Object& wall = body("Wall", {0, 1, 2}, Shape::Box, Body::Static);
    wall.transform().localScale = {20, 2, 1};
    // Without the push-out, the ghost would end at z = 3, beyond the wall's far face at 2.5.
    Object& ghost = body("Ghost", {0, 1, 0}, Shape::Sphere, Body::Blocked, true);
    ghost.getComponent<Collider>()->radius = 0.4f;
    for (int k = 0; k < 60; ++k) {
        ghost.transform().localPosition += Vec3{0, 0, 0.05f};
        engine.runFrame();
    }
    EXPECT_NEAR(ghost.transform().position().z, 1.5f - 0.4f, 0.06f);
    EXPECT_EQ(heard(ghost), std::vector<std::string>{"trigger Wall Untagged"});
}

TEST_F(PhysicsTest, BlockedBodyPassesThroughTriggersAndMovedBodies) {
    body("Marker", {0, 0, 2}, Shape::Box, Body::Static, true);
    body("Enemy", {0, 0, 4}, Shape::Capsule, Body::Moved);
    Object& player = body("Player", {0, 0, 0}, Shape::Sphere, Body::Blocked);
    for (int k = 0; k < 60; ++k) {
        player.transform().localPosition += Vec3{0, 0, 0.1f};
        engine.runFrame();
    }
    // The full 60 * 0.1 = 6: a single push from the marker or the enemy would leave the player
    // short or off its line. Both overlaps are still reported, in the order they were met.
    EXPECT_NEAR(player.transform().position().z, 6, 1e-3f);
    EXPECT_EQ(heard(player), (std::vector<std::string>{"trigger Marker Untagged", "contact Enemy Untagged"}));
}

// The probe's position is chosen close to the surface of the shape, so a wrong size or a wrong
// kind of shape flips the result.
struct SizeCase {
    const char* name;
    Shape shape;
    Vec3 scale;
    Vec3 probeAt;  // a small moved sphere of radius 0.05
    bool touches;
};

class Sizes : public PhysicsTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Sizes, ShapesAreSizedByTheirFieldsAndTheWorldScale) {
    const SizeCase& s = GetParam();
    Object& parent = engine.createObject("Parent");
    // The scale sits on the parent and not on the shape, so a collider that read only its own
    // local scale would fail the scaled cases.
    parent.transform().localScale = s.scale;
    Object& shape = body("Shape", {0, 0, 0}, s.shape, Body::Static);
    shape.setParent(&parent, false);
    auto* c = shape.getComponent<Collider>();
    c->radius = 0.5f;
    c->height = 2;
    Object& probe = body("Probe", s.probeAt, Shape::Sphere, Body::Moved, true);
    probe.getComponent<Collider>()->radius = 0.05f;
    step();
    EXPECT_EQ(!heard(probe).empty(), s.touches);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Sizes,
                         ::testing::Values(SizeCase{"BoxScaledInside", Shape::Box, {4, 1, 1}, {1.9f, 0, 0}, true},
                                           SizeCase{"BoxScaledOutside", Shape::Box, {4, 1, 1}, {2.2f, 0, 0}, false},
                                           SizeCase{"SphereInside", Shape::Sphere, {1, 1, 1}, {0, 0.5f, 0}, true},
                                           SizeCase{"SphereCornerOutside", Shape::Sphere, {1, 1, 1}, {0.4f, 0.4f, 0.4f}, false},
                                           SizeCase{"CapsuleTopInside", Shape::Capsule, {1, 1, 1}, {0, 0.95f, 0}, true},
                                           SizeCase{"CapsuleTopOutside", Shape::Capsule, {1, 1, 1}, {0, 1.2f, 0}, false},
                                           SizeCase{"CapsuleSideOutside", Shape::Capsule, {1, 1, 1}, {0.7f, 0, 0}, false},
                                           SizeCase{"CapsuleTallScaled", Shape::Capsule, {1, 3, 1}, {0, 2.9f, 0}, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsTest, RemovedAndInactiveCollidersAreForgotten) {
    Object& a = body("A", {0, 0, 0}, Shape::Box, Body::Moved);
    Object& b = body("B", {5, 0, 0}, Shape::Box, Body::Static);
    EXPECT_EQ(world->colliderCount(), 2u);
    b.setActive(false);
    // No frame runs in between: deactivating takes the collider out of the world at once.
    EXPECT_EQ(world->colliderCount(), 1u);
    b.transform().localPosition = {0.5f, 0, 0};
    step();
    EXPECT_TRUE(heard(a).empty()) << "an inactive collider touches nothing";
    // B was moved while inactive, so on its return it has to be placed at its new position, where
    // it overlaps A.
    b.setActive(true);
    step();
    EXPECT_EQ(heard(a), std::vector<std::string>{"contact B Untagged"});

    // The count is read only after frames have run, so destruction may finish within the frame.
    // The steps must also run without touching the collider that is gone.
    engine.destroy(b);
    step();
    EXPECT_EQ(world->colliderCount(), 1u);
    // Takes B's old place to show that A still hears new contacts after a partner was destroyed.
    // The earlier entry remains, hence back().
    Object& c = body("C", {0.5f, 0, 0}, Shape::Box, Body::Static);
    step();
    EXPECT_EQ(heard(a).back(), "contact C Untagged");
    (void)c;
}

TEST_F(PhysicsTest, RaycastFindsTheFirstSolidColliderAndSkipsTriggersAndTheIgnoredObject) {
    Object& self = body("Self", {0, 0, 0}, Shape::Sphere, Body::Moved);
    body("Fog", {0, 0, 2}, Shape::Box, Body::Static, true);
    body("Near", {0, 0, 5}, Shape::Box, Body::Static);
    body("Far", {0, 0, 9}, Shape::Box, Body::Static);
    // The ray starts inside Self, which would be the first hit if it were not ignored, and then
    // crosses Fog, a trigger. No frame has run yet, so the world must know the positions without a
    // step.
    auto hit = world->raycast({0, 0, 0}, {0, 0, 20}, &self);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Near");
    // Near is a unit box centred at z = 5, so its front face is at 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    // The search is bounded by the ray's length: 1.5 ends far short of Near, so there is no hit.
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1.5f}, &self));
}

// A scene without colliders (the menu) steps and casts rays before the world has any; the first
// collider added later then meets the others as in a world that had them from the start.
TEST_F(PhysicsTest, AWorldWithoutCollidersStepsAndCastsRaysThenWorksWhenTheyCome) {
    step(3);
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 20}, nullptr));
    EXPECT_EQ(world->colliderCount(), 0u);
    Object& wall = body("Wall", {0, 0, 5}, Shape::Box, Body::Static);
    Object& bullet = body("Bullet", {0, 0, 0}, Shape::Sphere, Body::Moved, true);
    bullet.getComponent<Collider>()->radius = 0.1f;
    step();
    EXPECT_TRUE(heard(bullet).empty());
    auto hit = world->raycast({0, 0, 0}, {0, 0, 20}, &bullet);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &wall);
    bullet.transform().localPosition = {0, 0, 5};
    step();
    EXPECT_EQ(heard(bullet), std::vector<std::string>{"trigger Wall Untagged"});
}

}  // namespace

namespace {

// Counts its physics steps.
struct Stepper : Component {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
};

bool bulletMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libBulletCollision") != std::string::npos) return true;
    return false;
}

// Exits with 0 when a world maps Bullet only once its first collider is added (and steps and casts
// rays as an empty one until then), 1 when it was mapped or answered before, 2 when not after.
[[noreturn]] void checkBulletComesWithTheFirstCollider() {
    engine::physics::registerPhysicsComponents(registry());
    Engine engine;
    engine.setPhysics(engine::physics::makeCollisionWorld());
    Object& empty = engine.createObject("no collider");
    empty.transform().localPosition = {0, 0, 1};
    for (int k = 0; k < 4; ++k) engine.runFrame();
    engine::physics::CollisionWorld& world = engine::physics::worldOf(engine);
    const bool before = bulletMapped() || world.colliderCount() != 0 || world.raycast({0, 0, -5}, {0, 0, 5}).has_value();
    engine.createObject("wall").addComponent<Collider>();
    engine.runFrame();
    const bool after = bulletMapped() && world.colliderCount() == 1 && world.raycast({0, 0, -5}, {0, 0, 5}).has_value();
    std::exit(before ? 1 : after ? 0 : 2);
}

// The world loads Bullet (the physics module) with its first collider: until then a process maps
// none of it. In a fresh process, which no other test of this executable has made load it.
TEST(WorldOnFirstCollider, MapsBulletOnlyWhenAColliderIsAdded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkBulletComesWithTheFirstCollider(), ::testing::ExitedWithCode(0), "");
}

// Exits with 0 when, the physics module missing, a world's colliders enable without a world and
// the failure is one error line naming the library.
[[noreturn]] void checkAMissingModuleIsOneLine() {
    setenv("GAME_MODULE_DIR", "/nonexistent-module-folder", 1);
    auto sink = std::make_shared<MemoryLogSink>();
    log::addSink(sink);
    engine::physics::registerPhysicsComponents(registry());
    Engine engine;
    engine.setPhysics(engine::physics::makeCollisionWorld());
    auto* first = engine.createObject("wall").addComponent<Collider>();
    engine.createObject("floor").addComponent<Collider>();
    for (int k = 0; k < 3; ++k) engine.runFrame();
    int lines = 0;
    for (const LogEntry& e : sink->entries())
        lines += e.message.find("libgame_physics.so") != std::string::npos;
    const bool oneError = lines == 1 && sink->contains("physics: cannot load libgame_physics.so");
    std::exit(oneError && first->world() == nullptr && engine::physics::worldOf(engine).colliderCount() == 0 ? 0 : 1);
}

TEST(WorldOnFirstCollider, AMissingModuleIsOneErrorLineAndAWorldThatTouchesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkAMissingModuleIsOneLine(), ::testing::ExitedWithCode(0), "");
}

// An engine that was given no world, or had its world taken away, runs on the null world: colliders
// enable and go without a world, rays hit nothing, nothing is reported, and physics steps still run.
TEST(NullWorld, AnEngineWithoutAWorldStepsAndReportsNothing) {
    engine::physics::registerPhysicsComponents(registry());
    for (const bool takenAway : {false, true}) {
        SCOPED_TRACE(takenAway ? "world taken away" : "never given one");
        Engine engine;
        if (takenAway) {
            engine.setPhysics(engine::physics::makeCollisionWorld());
            engine.setPhysics(nullptr);
        }
        EXPECT_EQ(engine::physics::worldOf(engine).colliderCount(), 0u);
        Object& a = engine.createObject("a");
        a.addComponent<Collider>()->isTrigger = true;
        auto* probe = a.addComponent<Probe>();
        auto* stepper = a.addComponent<Stepper>();
        Object& b = engine.createObject("b");
        b.addComponent<Collider>()->body = Body::Moved;
        EXPECT_EQ(a.getComponent<Collider>()->world(), nullptr);
        for (int k = 0; k < 6; ++k) engine.runFrame();
        EXPECT_TRUE(probe->heard.empty());
        EXPECT_GE(stepper->steps, 4);
        EXPECT_FALSE(engine::physics::worldOf(engine).raycast({0, 0, -5}, {0, 0, 5}).has_value());
        engine.destroy(b);
        engine.runFrame();
    }
}

}  // namespace
