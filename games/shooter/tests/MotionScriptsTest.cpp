// The designers' motion components on the headless clock.
#include "GameplayWorld.h"
#include "gameplay/MotionScripts.h"
#include "platform/device/Device.h"

namespace {

using engine::Vec3;

// Each test gets its own Device, taken away again afterwards, so the vibration count read by the
// camera test starts at zero.
class MotionScriptsTest : public GameplayWorld {
protected:
    MotionScriptsTest() { engine::setDevice(std::make_shared<engine::Device>()); }
    ~MotionScriptsTest() override { engine::setDevice(nullptr); }
};

TEST_F(MotionScriptsTest, LifetimeZeroRemovesItsObjectOnItsSecondFrame) {
    engine::Object& o = world.createObject("Spark");
    o.addComponent<LifetimeDestroyer>();
    frames(1);
    EXPECT_NE(world.find("Spark"), nullptr) << "the first frame only starts the timer";
    frames(1);
    EXPECT_EQ(world.find("Spark"), nullptr);
}

TEST_F(MotionScriptsTest, LifetimeCountsGameTime) {
    engine::Object& o = world.createObject("Spark");
    o.addComponent<LifetimeDestroyer>()->LifeTime = 0.5f;
    // Thirty frames at 60 a second make the full 0.5 s, but the first only starts the timer, so
    // the object is still there; two more frames are enough to remove it.
    frames(30);
    EXPECT_NE(world.find("Spark"), nullptr);
    frames(2);
    EXPECT_EQ(world.find("Spark"), nullptr);
}

TEST_F(MotionScriptsTest, CameraRotatorWaitsForRotateThenRocksOnceAndStopsLevel) {
    engine::Object& cam = world.createObject("Camera");
    // A pitch and yaw other than zero let the end of the test show that rocking changes the roll
    // alone.
    cam.transform().localRotation = engine::Quat::euler(10, 30, 0);
    auto* r = cam.addComponent<CameraRotator>();
    r->Speed = 30;
    r->Angle = 2;
    frames(60);
    EXPECT_FALSE(r->isRocking());
    EXPECT_NEAR(cam.transform().eulerAngles().z, 0, 1e-4f);
    EXPECT_EQ(engine::device().vibrationCount(), 0);

    r->Rotate();
    EXPECT_EQ(engine::device().vibrationCount(), 1);
    float lowest = 0, highest = 0;
    int framesTaken = 0;
    // The limit of 600 frames, ten seconds, ends the loop if the rocking never stops; the check
    // after it then fails instead of the test hanging.
    while (r->isRocking() && framesTaken < 600) {
        frames(1);
        ++framesTaken;
        float roll = cam.transform().eulerAngles().z;
        // Angles are brought from 0..360 to -180..180, so that a roll of 358 counts as -2 and can
        // be the lowest.
        if (roll > 180) roll -= 360;
        lowest = std::min(lowest, roll);
        highest = std::max(highest, roll);
    }
    EXPECT_FALSE(r->isRocking()) << "stops by itself";
    EXPECT_NEAR(lowest, -2, 0.6f);
    EXPECT_NEAR(highest, 2, 0.6f);
    float roll = cam.transform().eulerAngles().z;
    if (roll > 180) roll -= 360;
    EXPECT_NEAR(roll, 0, 0.6f) << "back to level";
    EXPECT_NEAR(cam.transform().eulerAngles().x, 10, 1e-2f);
    EXPECT_NEAR(cam.transform().eulerAngles().y, 30, 1e-2f);
    // 2 + 4 + 2 degrees at half a degree a frame, each leg overshooting its turn by up to a frame,
    // and the frame that stops it.
    EXPECT_GE(framesTaken, 17);
    // 8 degrees at 0.5 a frame are 16 frames, and the stopping one makes 17; the upper bound
    // leaves six more for the overshoots.
    EXPECT_LE(framesTaken, 23);
    r->Rotate();
    frames(1);
    EXPECT_TRUE(r->isRocking()) << "Rotate starts it again";
}

TEST_F(MotionScriptsTest, RotatorSpinsInPlaceAboutItsOwnPosition) {
    engine::Object& o = world.createObject("Pickup");
    // Away from the origin, so a turn about the world's origin instead of the object's own would
    // move it and fail the distance check.
    o.transform().localPosition = {3, 1, 2};
    auto* r = o.addComponent<RotatorScript>();
    r->Speed = 90;
    frames(60);
    EXPECT_NEAR(engine::distance(o.transform().position(), {3, 1, 2}), 0, 1e-4f);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90, 0.05f);
}

TEST_F(MotionScriptsTest, RotatorAboutAWorldAxisThroughTheBoundsCentre) {
    engine::Object& o = world.createObject("Door");
    o.transform().localPosition = {2, 0, 0};
    auto* r = o.addComponent<RotatorScript>();
    r->BoundsCenterMode = true;
    r->Speed = 90;
    r->RotateVector = {0, 0, 1};
    frames(60);
    // Nothing drawn: the bounds centre is its position, so it still spins in place, about Z.
    EXPECT_NEAR(engine::distance(o.transform().position(), {2, 0, 0}), 0, 1e-4f);
    EXPECT_NEAR(o.transform().eulerAngles().z, 90, 0.05f);
}

TEST_F(MotionScriptsTest, SmoothFollowApproachesWithoutOvershootAndKeepsZ) {
    engine::Object& target = world.createObject("Target");
    target.transform().localPosition = {10, -4, 50};
    engine::Object& o = world.createObject("Follower");
    o.transform().localPosition = {0, 0, 3};
    auto* f = o.addComponent<SmoothFollow2D>();
    f->target = &target;
    f->damperX = 0.3f;
    f->damperY = 0.3f;
    float lastX = 0;
    for (int k = 0; k < 120; ++k) {
        frames(1);
        const float x = o.transform().position().x;
        // Checked every frame, since an overshoot that swings back would be missed by looking at
        // the final position only.
        EXPECT_GE(x, lastX - 1e-5f);
        EXPECT_LE(x, 10 + 1e-5f);
        lastX = x;
    }
    EXPECT_NEAR(o.transform().position().x, 10, 0.01f);
    EXPECT_NEAR(o.transform().position().y, -4, 0.01f);
    EXPECT_EQ(o.transform().position().z, 3);
}

TEST_F(MotionScriptsTest, SmoothDampMatchesTheSpringStep) {
    float v = 0;
    // s = 1: omega 2, k = 0.04, e = 1 / (1 + 0.04 + 0.000768 + 0.00001504)
    const float r = SmoothFollow2D::smoothDamp(0, 10, v, 1, 0.02f);
    const float e = 1 / (1 + 0.04f + 0.48f * 0.0016f + 0.235f * 0.000064f);
    const float m = (0 + 2 * -10) * 0.02f;
    // With m = -0.4 and e about 0.9608 the step goes from 0 to 10 - 10.4 * 0.9608, about 0.0075,
    // and leaves a velocity of 0.8 * 0.9608, about 0.769.
    EXPECT_NEAR(r, 10 + (-10 + m) * e, 1e-5f);
    EXPECT_NEAR(v, (0 - 2 * m) * e, 1e-5f);
    float v2 = 0;
    EXPECT_NEAR(SmoothFollow2D::smoothDamp(9.99f, 10, v2, 0, 0.02f), 10, 1e-5f) << "smoothing time 0: lands at once";
    // Overshooting the target lands on it and stops.
    float v3 = 100;
    // Unclamped, a velocity of 100 would carry this step from 9 to about 10.4; the result must be
    // exactly the target, with the velocity cleared so the next step does not run on.
    EXPECT_EQ(SmoothFollow2D::smoothDamp(9, 10, v3, 0.1f, 0.02f), 10);
    EXPECT_EQ(v3, 0);
}

TEST_F(MotionScriptsTest, WaterScrollsPerPhysicsStepSoTwiceAsFastAtTwiceTheRate) {
    engine::Object& o = world.createObject("Water");
    auto* w = o.addComponent<WaterSimpleScript>();
    w->offestValue = {0.01f, 0};
    frames(60);  // one second: 50 steps of 0.02 s
    const float normal = w->textureOffset().x;
    EXPECT_NEAR(normal, 0.5f, 0.011f);

    engine::Object& o2 = world.createObject("Water2");
    auto* w2 = o2.addComponent<WaterSimpleScript>();
    w2->offestValue = {0.01f, 0};
    // Halving the step fits 100 steps into the same 60 frames, so the offset grows by about 1.0
    // instead of 0.5.
    world.time().fixedDeltaTime = 0.01f;
    frames(1);
    const float before = w2->textureOffset().x;
    frames(60);
    EXPECT_NEAR(w2->textureOffset().x - before, 2 * normal, 0.021f);
}

TEST_F(MotionScriptsTest, WaterMovesItsMeshesTextureOffsetAndLetsGoOfARemovedMesh) {
    engine::Object& o = world.createObject("Water");
    auto* mesh = o.addComponent<engine::MeshRenderer>();
    mesh->textureOffset = {0.25f, 0};
    auto* w = o.addComponent<WaterSimpleScript>();
    w->offestValue = {0.01f, -0.02f};
    frames(60);  // 50 physics steps
    // The scroll adds to the starting offset: 0.25 + 50 * 0.01 = 0.75 across, and 0 - 50 * 0.02 =
    // -1 in y.
    EXPECT_NEAR(mesh->textureOffset.x, 0.75f, 0.011f) << "the drawn offset moves, from where the scene put it";
    EXPECT_NEAR(mesh->textureOffset.y, -1.0f, 0.021f);
    EXPECT_EQ(w->textureOffset(), mesh->textureOffset);
    world.destroy(*mesh);
    frames(10);  // the script goes on with its own count, not through the removed mesh
    EXPECT_EQ(o.getComponent<engine::MeshRenderer>(), nullptr);
    // Ten frames last a sixth of a second, room for eight steps of 0.02 s: 8 * 0.01 = 0.08. The
    // script's own count thus runs from zero, not on from the mesh's 0.75.
    EXPECT_NEAR(w->textureOffset().x, 0.08f, 0.011f) << "eight steps in ten frames";
}

}  // namespace
