// The arc builder: the curve itself, the control point, rebuilding on target moves, markers.
#include "GameplayWorld.h"
#include "gameplay/SplineMove.h"

namespace {

using engine::Vec3;

// Compares axis by axis, so each coordinate may be off by eps, rather than the distance between
// the points. A failure is reported at the lines in here, with no caller named.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Bezier3Test, EndsAndMiddle) {
    Bezier3 c({1, 2, 3}, {5, 9, -1}, {-4, 0, 8});
    expectNear(c.GetPoint(0), {1, 2, 3});
    expectNear(c.GetPoint(1), {-4, 0, 8});
    // At t = 0.5 the weights (1-t)^2, 2t(1-t) and t^2 are 0.25, 0.5 and 0.25.
    expectNear(c.GetPoint(0.5f), Vec3{1, 2, 3} * 0.25f + Vec3{5, 9, -1} * 0.5f + Vec3{-4, 0, 8} * 0.25f);
    // At t = 2 the same weights are 1, -4 and 4, which still add up to 1, so the curve runs on
    // past its end.
    expectNear(c.GetPoint(2), Vec3{1, 2, 3} * 1 + Vec3{5, 9, -1} * -4 + Vec3{-4, 0, 8} * 4);  // t is not clamped
}

class SplineMoveTest : public GameplayWorld {
protected:
    // Sets the fields before any frame has run, so a test must call frames(1) before it reads the
    // curve. The start is left unset; a test that wants one assigns it between this call and the
    // first frame.
    SplineMove& make(Vec3 own, Vec3 targetAt, bool preview, int count = 10) {
        target = &world.createObject("Target");
        target->transform().localPosition = targetAt;
        engine::Object& o = world.createObject("Arc");
        o.transform().localPosition = own;
        auto* s = o.addComponent<SplineMove>();
        s->target = target;
        s->displayPreview = preview;
        s->SpheresCount = count;
        s->sphereTemplate = &world.templateObject("ArcMarker");
        return *s;
    }
    // Null until make() has run; kept so that a test can move the target between frames.
    engine::Object* target = nullptr;
};

TEST_F(SplineMoveTest, ControlPointRisesHalfTheDistanceAboveTheMiddle) {
    SplineMove& s = make({0, 0, 0}, {10, 0, 0}, false);
    frames(1);
    // The middle is (5, 0, 0) and the distance 10, so the point rises by 5.
    expectNear(s.controlPoint(), {5, 5, 0});
    expectNear(s.curve->a, {0, 0, 0});
    expectNear(s.curve->c, {10, 0, 0});
}

TEST_F(SplineMoveTest, StartDefaultsToItsOwnPositionButTheArcRisesFromItsOwnPosition) {
    engine::Object& start = world.createObject("Hand");
    start.transform().localPosition = {0, 2, 0};
    SplineMove& s = make({0, 0, 0}, {0, 0, 8}, false);
    s.start = &start;
    frames(1);
    expectNear(s.curve->a, {0, 2, 0});
    // The middle of (0, 0, 0) and (0, 0, 8) is (0, 0, 4), raised by half of 8. Measured from the
    // hand at height 2, the point would be near (0, 5.1, 4).
    expectNear(s.controlPoint(), {0, 4, 4});  // half way from the own position, not from the start
}

// A reader that keeps the curve of a moment (a throw in flight) keeps that arc while the target
// moves on; the component's own curve follows the target.
TEST_F(SplineMoveTest, AKeptCurveStaysAsItWasWhenTheTargetMoves) {
    SplineMove& s = make({0, 0, 0}, {10, 0, 0}, false);
    frames(1);
    target->transform().localPosition = {20, 0, 0};
    frames(1);
    expectNear(s.curve->c, {20, 0, 0});
    // Shares the curve object itself, with no copy made. The test holds only if a rebuild puts a
    // new Bezier3 in s.curve; writing into the old one would move kept->c to 30 as well.
    const std::shared_ptr<Bezier3> kept = s.curve;
    target->transform().localPosition = {30, 0, 0};
    frames(1);
    expectNear(kept->c, {20, 0, 0});
    expectNear(s.curve->c, {30, 0, 0});
    expectNear(s.controlPoint(), {15, 15, 0});
}

TEST_F(SplineMoveTest, StillTargetBuildsOnceAndMarkersStayParked) {
    SplineMove& s = make({0, 0, 0}, {10, 0, 0}, true);
    frames(30);
    // Thirty frames with a still target cost one build, the first.
    EXPECT_EQ(s.arcBuilds(), 1);
    ASSERT_EQ(s.markers().size(), 10u);
    // Showing the preview does not place the markers by itself: with no rebuild after it they
    // remain at kParking.
    s.ShowPreview();
    frames(10);
    for (engine::Object* m : s.markers()) expectNear(m->transform().position(), SplineMove::kParking);
    EXPECT_EQ(s.arcBuilds(), 1);
}

TEST_F(SplineMoveTest, MovingTargetRebuildsAndMarkersFollowTheArc) {
    SplineMove& s = make({0, 0, 0}, {10, 0, 0}, true, 20);
    frames(1);
    s.ShowPreview();
    // This move, made after ShowPreview, causes the second build, and that build lays the markers
    // on the arc.
    target->transform().localPosition = {20, 0, 0};
    frames(1);
    EXPECT_EQ(s.arcBuilds(), 2);
    expectNear(s.controlPoint(), {10, 10, 0});
    ASSERT_EQ(s.markers().size(), 20u);
    // 20 markers: t = i * 0.1 / 2, so 0, 0.05, ..., 0.95.
    for (int i = 0; i < 20; ++i) expectNear(s.markers()[i]->transform().position(), s.curve->GetPoint(i * 0.05f));
    // Parks the markers at once: they are checked before another frame runs.
    s.HidePreview();
    for (engine::Object* m : s.markers()) expectNear(m->transform().position(), SplineMove::kParking);
    target->transform().localPosition = {30, 0, 0};
    frames(1);
    EXPECT_EQ(s.arcBuilds(), 3) << "the arc follows while the preview is hidden";
    for (engine::Object* m : s.markers()) expectNear(m->transform().position(), SplineMove::kParking);
}

TEST_F(SplineMoveTest, MovedStartAloneDoesNotRebuild) {
    engine::Object& start = world.createObject("Hand");
    SplineMove& s = make({0, 0, 0}, {4, 0, 0}, false);
    s.start = &start;
    frames(1);
    start.transform().localPosition = {1, 1, 1};
    frames(5);
    EXPECT_EQ(s.arcBuilds(), 1);
    // startPos keeps following the start object, while the curve holds the start as it was at the
    // last build. Only a move of the target brings the two together again.
    expectNear(s.startPos, {1, 1, 1});
    expectNear(s.curve->a, {0, 0, 0});
}

TEST_F(SplineMoveTest, ShowPreviewCreatesMarkersWhenNoneWereMade) {
    SplineMove& s = make({0, 0, 0}, {4, 0, 0}, false, 10);
    frames(1);
    EXPECT_TRUE(s.markers().empty());
    // With displayPreview false the first frame made no markers, so this call has to create all of
    // them itself, without waiting for a frame.
    s.ShowPreview();
    EXPECT_EQ(s.markers().size(), 10u);
}

TEST_F(SplineMoveTest, FewerThanTenMarkersStayWhereTheyAre) {
    SplineMove& s = make({0, 0, 0}, {4, 0, 0}, true, 5);
    frames(1);
    s.ShowPreview();
    // The same steps that spread 20 markers along the arc, a shown preview and then a target move,
    // leave these 5 parked.
    target->transform().localPosition = {8, 0, 0};
    frames(2);
    for (engine::Object* m : s.markers()) expectNear(m->transform().position(), SplineMove::kParking);
}

// A scene's place in the build list and the SpheresCount expected there once the component has
// run.
struct IndexCase {
    int buildIndex;
    int expected;
};

class MarkerCount : public GameplayWorld, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(MarkerCount, FromBuildIndexFiveOnItIsForty) {
    std::vector<engine::SceneInfo> list;
    // The loop includes buildIndex itself, so index 5 needs six entries, scene0 to scene5, and the
    // scene under test is the last.
    for (int i = 0; i <= GetParam().buildIndex; ++i) list.push_back({i, "scene" + std::to_string(i), ""});
    world.setBuildList(list);
    const std::string name = "scene" + std::to_string(GetParam().buildIndex);
    world.setSceneBuilder(name, [](engine::Engine& e) {
        engine::Object& o = e.createObject("Arc");
        // Starts from 20, so an untouched count can be told from one the component has raised to
        // 40.
        o.addComponent<SplineMove>()->SpheresCount = 20;
    });
    world.loadScene(GetParam().buildIndex);
    frames(2);
    EXPECT_EQ(world.find("Arc")->getComponent<SplineMove>()->SpheresCount, GetParam().expected);
}

// The two indexes on either side of the threshold: 4 keeps the count it was given, 5 is the first
// to get 40.
INSTANTIATE_TEST_SUITE_P(Scenes, MarkerCount, ::testing::Values(IndexCase{4, 20}, IndexCase{5, 40}));

}  // namespace
