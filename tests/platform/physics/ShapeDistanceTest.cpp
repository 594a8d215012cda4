// The closed-form touch test: distances between sphere, capsule and box cores with their margins,
// and a world of many moving bodies that must report exactly what Bullet's own narrow phase
// reports for the same motions.
#include "platform/physics/ShapeDistance.h"
#include "support/LogDiff.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace engine;
using engine::physics::ShapeCore;

namespace {

const Vec3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Turns the three world axes by the quaternion to get the box's own axes, along which the half
// extents are then measured; the centre stays where it is.
ShapeCore rotatedBox(Vec3 centre, Quat q, Vec3 half, float margin) {
    const Vec3 axes[3] = {q * kAxes[0], q * kAxes[1], q * kAxes[2]};
    return ShapeCore::box(centre, axes, half, margin);
}

// One pair of shapes and the distance between their surfaces. Each core is a point, segment or box
// wrapped in a margin, so the expected value is the distance between the cores minus both margins.
struct DistanceCase {
    const char* name;
    ShapeCore a, b;
    // Negative on overlap: two spheres of radius 1 with centres 0.5 apart give 0.5 - 2 = -1.5.
    float expected;  // the shapes' distance
};

class Distances : public ::testing::TestWithParam<DistanceCase> {};

// The closed form is asserted first, so a distance is only asked of a pair that has one. Swapping
// the arguments must not change the result, whichever shape comes first.
TEST_P(Distances, MatchTheGeometryEitherWayRound) {
    const DistanceCase& c = GetParam();
    ASSERT_TRUE(engine::physics::hasClosedForm(c.a, c.b));
    EXPECT_NEAR(engine::physics::shapeDistance(c.a, c.b), c.expected, 1e-5f);
    EXPECT_NEAR(engine::physics::shapeDistance(c.b, c.a), c.expected, 1e-5f);
}

// Diagonals of a unit square and a unit cube: the core distance when a point is off a box by 1
// along two axes (past an edge) or three (past a corner).
const float kRoot2 = 1.41421356f;
const float kRoot3 = 1.73205081f;

// A segment is given by centre, direction, half length and margin. CapsulesEndToEnd: the first
// core ends at y = 1, the second begins at 3 - 0.5 = 2.5, so 1.5 - 0.1 - 0.1 = 1.3. Where a core
// lies inside or runs through a box, the core distance counts as 0 and only the margins remain,
// however deep the overlap: CapsuleThroughBox is -(0.25 + 0.04) = -0.29.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Distances,
    ::testing::Values(
        DistanceCase{"SpheresApart", ShapeCore::point({0, 0, 0}, 0.5f), ShapeCore::point({3, 0, 0}, 1), 1.5f},
        DistanceCase{"SpheresOverlapping", ShapeCore::point({0, 0, 0}, 1), ShapeCore::point({0.5f, 0, 0}, 1), -1.5f},
        DistanceCase{"SphereBesideCapsule", ShapeCore::point({2, 0.3f, 0}, 0.5f), ShapeCore::segment({0, 0, 0}, {0, 1, 0}, 1, 0.5f), 1},
        DistanceCase{"SphereAboveCapsuleCap", ShapeCore::point({0, 3, 0}, 0.5f), ShapeCore::segment({0, 0, 0}, {0, 1, 0}, 1, 0.5f), 1},
        DistanceCase{"CapsulesParallel", ShapeCore::segment({0, 0, 0}, {0, 1, 0}, 1, 0.25f),
                     ShapeCore::segment({1, 0.5f, 0}, {0, 1, 0}, 1, 0.25f), 0.5f},
        DistanceCase{"CapsulesCrossed", ShapeCore::segment({0, 0, 0}, {1, 0, 0}, 2, 0.1f),
                     ShapeCore::segment({0, 0, 1}, {0, 1, 0}, 2, 0.1f), 0.8f},
        DistanceCase{"CapsulesEndToEnd", ShapeCore::segment({0, 0, 0}, {0, 1, 0}, 1, 0.1f),
                     ShapeCore::segment({0, 3, 0}, {0, 1, 0}, 0.5f, 0.1f), 1.3f},
        DistanceCase{"SphereOverBoxFace", ShapeCore::point({0, 2, 0}, 0.5f), ShapeCore::box({0, 0, 0}, kAxes, {0.96f, 0.96f, 0.96f}, 0.04f), 0.5f},
        DistanceCase{"SphereInsideBox", ShapeCore::point({0.2f, 0, 0}, 0.1f), ShapeCore::box({0, 0, 0}, kAxes, {1, 1, 1}, 0.04f), -0.14f},
        // The box's corner is rounded by its margin: the core's corner is at (0.96, 0.96, 0.96).
        DistanceCase{"SphereOffBoxCorner", ShapeCore::point({2, 2, 2}, 0.5f), ShapeCore::box({0, 0, 0}, kAxes, {0.96f, 0.96f, 0.96f}, 0.04f),
                     1.04f * kRoot3 - 0.54f},
        DistanceCase{"SphereOffBoxEdge", ShapeCore::point({2, 2, 0}, 0.25f), ShapeCore::box({0, 0, 0}, kAxes, {1, 1, 1}, 0), kRoot2 - 0.25f},
        DistanceCase{"CapsuleStandingOnFloor", ShapeCore::segment({0, 0.8f, 0}, {0, 1, 0}, 0.5f, 0.3f),
                     ShapeCore::box({0, -0.5f, 0}, kAxes, {9.96f, 0.46f, 9.96f}, 0.04f), 0},
        DistanceCase{"CapsuleLyingAboveFloor", ShapeCore::segment({0, 0.5f, 0}, {1, 0, 0}, 3, 0.25f),
                     ShapeCore::box({0, -0.5f, 0}, kAxes, {1, 0.5f, 1}, 0), 0.25f},
        DistanceCase{"CapsuleThroughBox", ShapeCore::segment({0, 0, 0}, {1, 0, 0}, 5, 0.25f), ShapeCore::box({0, 0, 0}, kAxes, {1, 1, 1}, 0.04f),
                     -0.29f},
        DistanceCase{"CapsulePassingABoxEdge", ShapeCore::segment({2, 2, 0}, {0, 0, 1}, 5, 0.25f),
                     ShapeCore::box({0, 0, 0}, kAxes, {1, 1, 1}, 0), kRoot2 - 0.25f},
        DistanceCase{"CapsuleAslantPastABoxCorner", ShapeCore::segment({2, 2, 2}, Vec3{1, -1, 0}.normalized(), 3, 0.1f),
                     ShapeCore::box({0, 0, 0}, kAxes, {1, 1, 1}, 0), kRoot3 - 0.1f},
        // A box turned 45 degrees about Y shows an edge to a sphere on the X axis.
        DistanceCase{"SphereAtTurnedBoxEdge", ShapeCore::point({3, 0, 0}, 0.5f), rotatedBox({0, 0, 0}, Quat::euler(0, 45, 0), {1, 1, 1}, 0),
                     3 - kRoot2 - 0.5f}),
    [](const auto& param) { return std::string(param.param.name); });

// The pair decides, not the box: the same box does have a closed form against a point.
TEST(ShapeDistance, BoxAgainstBoxIsLeftToTheLibrary) {
    const ShapeCore box = ShapeCore::box({0, 0, 0}, kAxes, {1, 1, 1}, 0.04f);
    EXPECT_FALSE(engine::physics::hasClosedForm(box, box));
    EXPECT_TRUE(engine::physics::hasClosedForm(box, ShapeCore::point({0, 0, 0}, 1)));
}

// --- A crowded world, closed form against Bullet's own narrow phase ---

struct Heard : Component {
    // Not owned, and used without a null check, so it must be set before the first frame runs.
    std::vector<std::string>* log = nullptr;
    void onTriggerEntered(const Collision& c) override { note("trigger", c); }
    void onContactStarted(const Collision& c) override { note("contact", c); }
    void note(const char* kind, const Collision& c) {
        // Gives lines such as "12 M20 contact S3". With the frame number in the text, a contact
        // reported one frame late counts as a difference.
        log->push_back(std::to_string(engine::time().frameCount) + " " + object().name() + " " + kind + " " + c.otherName);
    }
};

// Both vectors are applied whole on every physics step, not scaled by elapsed time.
struct Mover : Component {
    Vec3 velocity;
    Vec3 spin;
    void onPhysicsStep() override {
        transform().localPosition += velocity;
        transform().rotate(spin);
        // Bounce inside the arena, so that the bodies keep meeting.
        const Vec3& p = transform().localPosition;
        // Each axis flips on its own. The step back is as long as the step that crossed the limit,
        // so a body left to itself is inside again at once: 3.97 goes to 4.03 at 0.06 per step,
        // then back to 3.97.
        if (std::abs(p.x) > 4) velocity.x = -velocity.x;
        if (std::abs(p.y) > 4) velocity.y = -velocity.y;
        if (std::abs(p.z) > 4) velocity.z = -velocity.z;
    }
};

using engine::test::firstDifference;

// Events stand in the order they were heard and positions in the order of creation, so an index
// means the same body in two runs of one seed.
struct CrowdRun {
    std::vector<std::string> events;
    std::vector<Vec3> finalPositions;
};

// `seed` picks 14 static colliders (walls, markers) and 26 moving ones of every shape and kind;
// they move for 600 frames.
CrowdRun crowd(unsigned seed, bool libraryContacts) {
    registry().add<Heard>("TestHeard");
    registry().add<Mover>("TestMover");
    engine::physics::registerPhysicsComponents(registry());
    // Declared before the engine and so destroyed after it: the components hold a pointer to its
    // event list.
    CrowdRun run;
    Engine engine;
    // This flag is the only thing that differs between the two runs of a seed.
    engine.setPhysics(engine::physics::makeCollisionWorld({.libraryContacts = libraryContacts}));
    // Every random value comes from this one generator, so adding, removing or reordering a draw
    // changes all that follows it and gives each seed a different world.
    std::mt19937 rng(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Object*> objects;
    for (int i = 0; i < 40; ++i) {
        // Indices 0 to 13 stand still and 14 to 39 move; the name's letter shows which in the
        // event lines.
        const bool moving = i >= 14;
        Object& o = engine.createObject((moving ? "M" : "S") + std::to_string(i));
        o.transform().localPosition = {uniform(-4, 4), uniform(-4, 4), uniform(-4, 4)};
        o.transform().localRotation = Quat::euler(uniform(0, 360), uniform(0, 360), uniform(0, 360));
        o.transform().localScale = {uniform(0.3f, 2), uniform(0.3f, 2), uniform(0.3f, 2)};
        auto* c = o.addComponent<engine::physics::Collider>();
        const int shape = static_cast<int>(rng() % 3);
        c->shape = shape == 0 ? engine::physics::Shape::Box : shape == 1 ? engine::physics::Shape::Sphere : engine::physics::Shape::Capsule;
        c->radius = uniform(0.1f, 0.6f);
        c->height = uniform(0.5f, 2.5f);
        c->center = {uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f), uniform(-0.2f, 0.2f)};
        c->isTrigger = rng() % 4 == 0;
        // A static body draws no number here. Of the moving ones about one in three is blocked,
        // and the rest are moved freely.
        c->body = !moving ? engine::physics::Body::Static : rng() % 3 == 0 ? engine::physics::Body::Blocked : engine::physics::Body::Moved;
        o.addComponent<Heard>()->log = &run.events;
        if (moving) {
            auto* m = o.addComponent<Mover>();
            m->velocity = {uniform(-0.06f, 0.06f), uniform(-0.06f, 0.06f), uniform(-0.06f, 0.06f)};
            m->spin = {uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)};
        }
        objects.push_back(&o);
    }
    // Frames start only once all bodies are complete, so no event can come from a half-configured
    // collider.
    for (int frame = 0; frame < 600; ++frame) engine.runFrame();
    for (Object* o : objects) run.finalPositions.push_back(o->transform().position());
    return run;
}

// Runs each seed's world twice, once per contact method. Events must match exactly and in order,
// final positions to within 1e-4.
TEST(ShapeDistance, CrowdedWorldReportsWhatTheLibraryReports) {
    std::size_t events = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        const CrowdRun closed = crowd(seed, false);
        const CrowdRun library = crowd(seed, true);
        EXPECT_EQ(firstDifference(closed.events, library.events), "") << "seed " << seed << ": closed form | library";
        // Asserted rather than expected, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(closed.finalPositions.size(), library.finalPositions.size());
        for (std::size_t i = 0; i < closed.finalPositions.size(); ++i) {
            // The world pushes only blocked bodies; the others follow their own velocity alike in
            // both runs. A difference here therefore points to the push-out.
            EXPECT_NEAR(closed.finalPositions[i].x, library.finalPositions[i].x, 1e-4f) << "seed " << seed << " body " << i;
            EXPECT_NEAR(closed.finalPositions[i].y, library.finalPositions[i].y, 1e-4f) << "seed " << seed << " body " << i;
            EXPECT_NEAR(closed.finalPositions[i].z, library.finalPositions[i].z, 1e-4f) << "seed " << seed << " body " << i;
        }
        events += closed.events.size();
    }
    // Two empty logs would also compare equal, so the three seeds together must yield more than
    // 300 events, counted from the closed-form runs.
    EXPECT_GT(events, 300u) << "the bodies meet often enough to show a difference";
}

}  // namespace
