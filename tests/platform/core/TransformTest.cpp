/*
 * Checks how a transform combines with its parent's and how rotations convert to and from Euler
 * angles. Poses are written through local fields or world setters and read back from the other
 * side, so both directions of the conversion are exercised.
 */
#include "platform/core/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, ChildFollowsParentPositionRotationAndScale) {
    Engine engine;
    Object& parent = engine.createObject("p");
    Object& child = engine.createObject("c");
    child.setParent(&parent, false);
    child.transform().localPosition = {0, 0, 2};
    parent.transform().localPosition = {1, 0, 0};
    parent.transform().localRotation = Quat::euler(0, 90, 0);  // forward turns to +x
    parent.transform().localScale = {2, 2, 2};
    // The local offset is scaled, then rotated, then moved: (0,0,2) doubles to (0,0,4), turns to
    // (4,0,0), and the parent's (1,0,0) gives (5,0,0).
    expectNear(child.transform().position(), {5, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    child.transform().setPosition({1, 0, 0});
    expectNear(child.transform().localPosition, {0, 0, 0});
}

TEST(Transform, ReparentingKeepsWorldPose) {
    Engine engine;
    Object& a = engine.createObject("a");
    Object& b = engine.createObject("b");
    a.transform().localPosition = {3, 0, 0};
    b.transform().localPosition = {0, 1, 0};
    b.setParent(&a);
    expectNear(b.transform().position(), {0, 1, 0});
    // Parenting without the second argument keeps the world position, so the local one becomes
    // (0,1,0) - (3,0,0).
    expectNear(b.transform().localPosition, {-3, 1, 0});
}

TEST(Transform, EulerAnglesRoundTrip) {
    for (Vec3 e : {Vec3{0, 0, 0}, Vec3{30, 0, 0}, Vec3{0, 45, 0}, Vec3{0, 0, 60}, Vec3{10, 200, 30}, Vec3{350, 10, 5}}) {
        Vec3 back = Quat::euler(e).eulerAngles();
        Quat again = Quat::euler(back);
        Quat q = Quat::euler(e);
        // A quaternion and its negation are the same rotation, hence the absolute value of the dot
        // product.
        float d = std::fabs(q.w * again.w + q.x * again.x + q.y * again.y + q.z * again.z);
        EXPECT_NEAR(d, 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
    expectNear(Quat::euler(0, 90, 0).eulerAngles(), {0, 90, 0});
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    Engine engine;
    Object& o = engine.createObject("o");
    o.transform().setPosition({1, 2, 3});
    o.transform().lookAt({1, 2, 10});
    expectNear(o.transform().forward(), {0, 0, 1});
    o.transform().lookAt({-4, 2, 3});
    expectNear(o.transform().forward(), {-1, 0, 0});
}

}  // namespace
