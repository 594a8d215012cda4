// Enemies and bullets on the headless clock with the shipped soldier and bullets: engagement at 7
// units, the half turn at markers, the death poses and the body's fade, kills counted once per
// enemy, and what a pause freezes.
#include "GameplayWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

using engine::Vec3;

// Adds nothing to the shared fixture but a suite name of its own, and is the base that Deaths
// extends with parameters.
class EnemiesTest : public GameplayWorld {};

// Degrees about the vertical axis: 0 faces +z and 90 faces +x. Angles to the left read as 270
// rather than -90, which is what the first test expects.
float yawOf(const engine::Object& o) { return o.transform().eulerAngles().y; }

TEST_F(EnemiesTest, EnemyExactlySevenUnitsAwayIsEngaged) {
    makePlayer({0, 0, 0});
    // The two enemies sit on either side of the limit, at 7 and 7.01 units, so the limit itself
    // must count as within reach.
    Prot& near = makeEnemy({7, 0, 0}, 0);
    Prot& far = makeEnemy({0, 0, -7.01f}, 0);
    frames(2);
    EXPECT_EQ(near.speed, 0);
    EXPECT_TRUE(near.trUbivat);
    EXPECT_FALSE(near.Anim->GetBool("walk"));
    EXPECT_NE(near.Anim->GetBool("shoot1"), near.Anim->GetBool("shoot2")) << "exactly one shooting pose";
    EXPECT_NEAR(yawOf(near.object()), 270, 0.01f) << "faces the player";
    EXPECT_FLOAT_EQ(far.speed, 0.3f);
    EXPECT_FALSE(far.trUbivat);
    EXPECT_TRUE(far.Anim->GetBool("walk"));
}

TEST_F(EnemiesTest, PatrolWalksAtPointThreeAndHalfTurnAtAMarkerTakesJustOverAHundredFrames) {
    // Thirty units off, the player is far beyond the engagement distance of 7, so the enemy keeps
    // to its patrol.
    makePlayer({0, 0, -30});
    Prot& e = makeEnemy({0, 0, 0}, 0);
    box("Turn", {0, 1, 1.2f}, {1.6f, 2, 0.6f}, "Povorot", true);
    frames(1);
    const float z0 = e.transform().position().z;
    int started = -1, ended = -1;
    // Records the first frame on which the turn is seen and the first on which it is over. Either
    // stays -1 if it never comes within 600 frames, and the ASSERTs below catch that.
    for (int k = 0; k < 600 && ended < 0; ++k) {
        frames(1);
        if (started < 0 && e.trPov2) started = k;
        if (started >= 0 && !e.trPov2) ended = k;
    }
    ASSERT_GE(started, 0) << "never reached the marker";
    ASSERT_GE(ended, 0);
    // Sixty frames at 0.3 units a second cover only 0.3 units, so an enemy turning sooner would
    // have walked too fast.
    EXPECT_GT(started, 60) << "walked at 0.3 units per second from z " << z0;
    // The turn advances by 0.01 a frame, as the pause test below also measures, so it needs 100
    // frames; the few extra leave room for rounding and for the frame that ends it.
    EXPECT_GE(ended - started, 100);
    EXPECT_LE(ended - started, 103);
    EXPECT_NEAR(yawOf(e.object()), 180, 0.01f);
    EXPECT_FLOAT_EQ(e.speed, 0.3f);
    const float zTurned = e.transform().position().z;
    frames(60);
    EXPECT_NEAR(e.transform().position().z, zTurned - 0.3f, 0.01f) << "walks back the other way";
}

TEST_F(EnemiesTest, OnceEngagedAnEnemyStandsWhenThePlayerLeaves) {
    Player& p = makePlayer({0, 0, 0});
    Prot& e = makeEnemy({0, 0, 6}, 180);
    frames(2);
    ASSERT_TRUE(e.trUbivat);
    // Now 36 units away, far outside the engagement distance, yet the enemy must not take up its
    // patrol again.
    p.transform().localPosition = {0, 0, -30};
    frames(2);
    const Vec3 at = e.transform().position();
    frames(120);
    EXPECT_EQ(e.speed, 0);
    EXPECT_NEAR(engine::distance(e.transform().position(), at), 0, 1e-4f);
    EXPECT_TRUE(e.Anim->GetBool("walk")) << "stands with the walking animation";
}

TEST_F(EnemiesTest, EngagedEnemyFiresLevelBulletsThatHurtThePlayer) {
    Player& p = makePlayer({0, 0, 0});
    // Placed with its back to the player, so it has to turn round before its bullets can hit.
    Prot& e = makeEnemy({0, 0, 6}, 0);
    frames(180);
    // One bullet costs 0.05 of health, so 0.95 means at least one hit within these three seconds.
    EXPECT_LE(p.health(), 0.95f + 1e-5f);
    (void)e;
}

// The alpha of every mesh of an object's model: the least and the most.
struct AlphaRange {
    // Starting values the wrong way round, so the first mesh sets both. With no mesh they stay at
    // 1 and 0, which is why callers should look at `meshes` too.
    float least = 1, most = 0;
    int meshes = 0;
};

AlphaRange alphaOf(const engine::Object& o) {
    AlphaRange r;
    // A std::function, because the lambda calls itself by name to go down through the children.
    const std::function<void(const engine::Object&)> walk = [&](const engine::Object& x) {
        for (const engine::MeshRenderer* m : x.getComponents<engine::MeshRenderer>()) {
            r.least = std::min(r.least, m->color.a);
            r.most = std::max(r.most, m->color.a);
            ++r.meshes;
        }
        for (const engine::Object* c : x.children()) walk(*c);
    };
    walk(o);
    return r;
}

// The test clock runs at 60 frames a second. Rounding, not truncating, keeps a product such as
// 41.9999 at 42 frames.
int framesOf(float seconds) { return static_cast<int>(std::lround(seconds * 60)); }

// `shoot2` picks which of the two shooting poses the enemy is hit in, and `state` is the fallen
// animation that pose must lead to.
struct DeathCase {
    const char* name;
    bool shoot2;
    const char* state;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class Deaths : public EnemiesTest, public ::testing::WithParamInterface<DeathCase> {
protected:
    // Shoots the enemy at the origin from behind, in the pose of the case; returns once the hit
    // has counted, with the enemy's own frame running again.
    Prot& killed() {
        // Twenty units away, so the enemy does not engage and the pose set below is the one it is
        // hit in.
        Player& p = makePlayer({0, 0, -20});
        Prot& e = makeEnemy({0, 0, 0}, 0);
        frames(1);
        e.Anim->SetBool("shoot1", !GetParam().shoot2);
        e.Anim->SetBool("shoot2", GetParam().shoot2);
        // The bullet arrives in the physics phase, before the enemy's own frame redraws its pose.
        e.setEnabled(false);
        // At 10 units a second, the 1.5 units to the enemy take about 9 frames, well inside the 30
        // allowed below.
        fire("PlayerBullet", {0, 1.3f, -1.5f}, 0);
        for (int k = 0; k < 30 && p.prot == 0; ++k) frames(1);
        EXPECT_EQ(p.prot, 1);
        e.setEnabled(true);
        return e;
    }
};

TEST_P(Deaths, HitEnemyFallsFromItsPoseLiesStillOpaqueThenFadesOutAndGoes) {
    Prot& e = killed();
    frames(1);
    EXPECT_EQ(e.Anim->stateName(), GetParam().state);
    EXPECT_EQ(liveBullets(), 0) << "the bullet is used up";
    EXPECT_GE(e.lieSeconds, 2) << "the soldier template lets the body lie a moment";
    EXPECT_GE(e.fadeSeconds, 0.5f);
    // Kept to watch the object until just before its removal; the loops below end one frame short
    // of that, and afterwards the body is looked up by tag instead.
    engine::Object* body = &e.object();
    const Vec3 at = body->transform().position();
    const float yaw = yawOf(*body);
    // With 1 s of falling, 2 s of lying and 0.5 s of fading, say, the fade would start at frame
    // 180 and the body go at 210.
    const int fadeAt = framesOf(e.fallSeconds + e.lieSeconds), gone = framesOf(e.fallSeconds + e.lieSeconds + e.fadeSeconds);
    // Part of the fall has already run since the hit, so the count starts from the enemy's own
    // time and not from zero.
    int frame = framesOf(e.deadFor());
    // Falling and lying: all there, opaque, in place (the player is far off: alive, it would walk).
    for (; frame < fadeAt - 1; ++frame) {
        frames(1);
        ASSERT_FALSE(body->isDestroyed()) << "frame " << frame;
        const AlphaRange a = alphaOf(*body);
        // Proves that the model's meshes were found; an empty range also has a least alpha of 1
        // and would pass as opaque.
        ASSERT_GT(a.meshes, 5);
        ASSERT_EQ(a.least, 1) << "opaque while it lies, frame " << frame;
        ASSERT_NEAR(engine::distance(body->transform().position(), at), 0, 1e-5f) << "a body does not walk";
        ASSERT_NEAR(yawOf(*body), yaw, 1e-3f) << "nor turn";
    }
    // Fading: every mesh alike, lower each frame, half gone half-way.
    float last = 1;
    bool sawHalf = false;
    for (; frame < gone - 1; ++frame) {
        frames(1);
        ASSERT_FALSE(body->isDestroyed()) << "frame " << frame;
        const AlphaRange a = alphaOf(*body);
        EXPECT_NEAR(a.least, a.most, 1e-5f) << "one fade for the whole model";
        // The first frames around the start of the fade are not compared, since rounding may leave
        // them still fully opaque.
        if (frame > fadeAt) {
            EXPECT_LT(a.most, last) << "frame " << frame;
        }
        last = a.most;
        // The window is 0.06 wide. Even the shortest fade allowed above, 30 frames, drops only
        // about 0.033 a frame if it is even, so it cannot step over the half.
        sawHalf = sawHalf || std::fabs(a.most - 0.5f) < 0.03f;
    }
    EXPECT_TRUE(sawHalf);
    EXPECT_LT(last, 0.1f);
    frames(3);
    EXPECT_EQ(world.findWithTag("Prot"), nullptr) << "removed once faded";
}

// Fallen, the body lets bullets by; a paused level holds it as it is.
TEST_P(Deaths, TheFallenBodyLetsBulletsByAndAPauseHoldsItsFade) {
    Prot& e = killed();
    // Two frames past the end of the fall, because until then the body still takes bullets, as the
    // test of single counting below shows.
    frames(framesOf(e.fallSeconds) + 2);
    fire("PlayerBullet", {0, 1.3f, -1.5f}, 0);
    frames(30);
    EXPECT_EQ(liveBullets(), 1) << "flies on through where the soldier stood";
    EXPECT_EQ(world.find("player")->getComponent<Player>()->prot, 1);

    // Ends about half-way through the fade: the 32 taken off are the 2 and 30 frames already run
    // since the fall ended.
    frames(framesOf(e.lieSeconds + e.fadeSeconds / 2) - 32);
    const float alpha = alphaOf(e.object()).most;
    ASSERT_LT(alpha, 0.9f);
    ASSERT_GT(alpha, 0.1f);
    NGameMenu& menu = placeMenu();
    frames(1);
    menu.OnPauseButton_Click();
    // Two seconds of frames while paused, so a fade that ignored the pause would have moved well
    // past the tolerance below.
    frames(120);
    EXPECT_FALSE(e.object().isDestroyed());
    EXPECT_NEAR(alphaOf(e.object()).most, alpha, 0.03f) << "the fade stands still while paused";
    menu.OnPlayBackButton_Click();
    // Only about half the fade is left, so its full length plus two frames is more than enough for
    // the body to go.
    frames(framesOf(e.fadeSeconds) + 2);
    EXPECT_EQ(world.findWithTag("Prot"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Poses, Deaths,
                         ::testing::Values(DeathCase{"FirstPoseFallsDead1", false, "Dead1"}, DeathCase{"SecondPoseFallsDead2", true, "Dead2"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(EnemiesTest, EachEnemyCountsOnceWhenKilledWhoeverFiredTheBullet) {
    Player& p = makePlayer({0, 0, -20});
    Prot& first = makeEnemy({0, 0, 0}, 0);
    frames(1);
    fire("PlayerBullet", {0, 1.3f, -1.5f}, 0);
    // Twenty frames carry the bullet a little over 3 units, enough to reach the enemy 1.5 units
    // away.
    frames(20);
    EXPECT_EQ(p.prot, 1);
    EXPECT_TRUE(first.dying());
    const std::string fallen(first.Anim->stateName());
    fire("PlayerBullet", {0, 1.3f, -1.5f}, 0);
    frames(20);
    EXPECT_EQ(p.prot, 1) << "a second bullet into a dying enemy counts nothing";
    EXPECT_EQ(liveBullets(), 0) << "and is used up on the body";
    EXPECT_EQ(first.Anim->stateName(), fallen) << "the enemy falls once";
    Prot& other = makeEnemy({5, 0, 0}, 0);
    // Comes from the other side, flying towards -z, and is the template that enemies fire, so the
    // count must not depend on who shot.
    fire("EnemyBullet", {5, 1.3f, 1.5f}, 180);
    frames(20);
    EXPECT_EQ(p.prot, 2) << "an enemy's bullet counts for the player";
    EXPECT_TRUE(other.dying());
    // `other` died last, so its time to fade covers both bodies. The sum is worked out before the
    // frames run, while the enemy still exists.
    frames(framesOf(other.fallSeconds + other.lieSeconds + other.fadeSeconds) + 2);  // both bodies gone
    EXPECT_EQ(world.findWithTag("Prot"), nullptr);
    EXPECT_EQ(p.prot, 2);
}

TEST_F(EnemiesTest, NineEnemiesDownRevealTheFinishAndManyBulletsNeverCountMore) {
    Player& p = makePlayer({0, 0, -20});
    placeMenu();
    std::vector<Prot*> enemies;
    for (int k = 0; k < 8; ++k) enemies.push_back(&makeEnemy({2.0f * k, 0, 0}, 0));
    frames(1);
    // Three bullets at each of the eight enemies: eight kills, the finish stays hidden.
    for (int volley = 0; volley < 3; ++volley) {
        // Each volley starts one unit further back, at -1.5, -2.5 and -3.5, and two frames later,
        // so the later bullets reach enemies that are already dying. Were each hit counted, 24
        // would be scored instead of 8.
        for (int k = 0; k < 8; ++k) fire("PlayerBullet", {2.0f * k, 1.3f, -1.5f - volley}, 0);
        frames(2);
    }
    frames(40);
    EXPECT_EQ(p.prot, 8);
    EXPECT_FALSE(finish->activeSelf());
    EXPECT_EQ(p.protsText(), "8/9");
    // The ninth stands clear of the row, which runs from x 0 to 14, so only its own bullet can hit
    // it.
    makeEnemy({-4, 0, 0}, 0);
    fire("PlayerBullet", {-4, 1.3f, -1.5f}, 0);
    frames(20);
    EXPECT_EQ(p.prot, 9);
    EXPECT_TRUE(finish->activeSelf()) << "nine enemies down";
    EXPECT_EQ(p.protsText(), "9/9");
}

TEST_F(EnemiesTest, LocaAbsorbsBulletsAndOtherWallsDoNot) {
    makePlayer({0, 0, -30});
    box("Wall", {0, 1.5f, 3}, {10, 3, 1}, "Loca");
    box("Glass", {8, 1.5f, 3}, {1, 3, 1});
    fire("PlayerBullet", {0, 1.3f, 0}, 0);
    fire("PlayerBullet", {8, 1.3f, 0}, 0);
    // Sixty frames are 10 units of flight, which takes a bullet that is not stopped well beyond
    // both walls.
    frames(60);
    ASSERT_EQ(liveBullets(), 1);
    for (engine::Object* o : world.allObjects())
        if (o->getComponent<Pula>()) {
            EXPECT_GT(o->transform().position().z, 8) << "no lifetime: flies on";
        }
}

// A bullet fired after another has gone takes the gone one's storage (the engine keeps removed
// copies of a template): it must start where it is fired, unshifted, fly at 10 units a second
// and hit as a new bullet does, whatever the gone one did.
TEST_F(EnemiesTest, ABulletInAGoneBulletsStorageFliesAndHitsAsANewOne) {
    // The player stands in the path of the second bullet, at x 0, while the first one flies at x
    // 20 and cannot touch it.
    Player& p = makePlayer({0, 0, 6});
    box("Wall", {20, 1.5f, 3}, {4, 3, 1}, "Loca");
    engine::Object& gone = fire("EnemyBullet", {20, 1.3f, 0}, 0);
    gone.getComponent<Pula>()->DrawFrom({20, 0.3f, 0}, 5.0f);  // its parts shifted for 5 s
    // Half a second only, so the 5 s shift is still under way when the bullet strikes the wall and
    // anything left of it would show in the next one.
    frames(30);
    ASSERT_EQ(liveBullets(), 0) << "it struck the wall";
    const float healthBefore = p.health();

    engine::Object& reused = fire("EnemyBullet", {0, 1.3f, 0}, 0);
    // Without the same storage, the checks that follow would pass on a brand new bullet and prove
    // nothing about reuse.
    ASSERT_EQ(&reused, &gone) << "the gone bullet's storage is taken";
    const engine::Object& prototype = world.templateObject("EnemyBullet");
    // Compares each part with the template's own by index. It is called before the first frame and
    // again after six, so neither a leftover offset nor a leftover shift that resumes can slip by.
    auto partsAsMade = [&] {
        for (std::size_t k = 0; k < prototype.children().size(); ++k)
            EXPECT_EQ(reused.children()[k]->transform().localPosition, prototype.children()[k]->transform().localPosition) << k;
    };
    EXPECT_EQ(reused.name(), "EnemyBullet(Clone)");
    EXPECT_EQ(reused.transform().position(), (Vec3{0, 1.3f, 0}));
    partsAsMade();
    // Six frames at 60 a second are 0.1 s, so the bullet must be at z 1.0, still well short of the
    // player at 6.
    frames(6);
    EXPECT_NEAR(reused.transform().position().z, 1.0f, 1e-4f) << "10 units a second";
    EXPECT_NEAR(reused.transform().position().x, 0, 1e-5f);
    partsAsMade();
    EXPECT_EQ(p.health(), healthBefore) << "not yet at the player";
    for (int k = 0; k < 60 && liveBullets() > 0; ++k) frames(1);
    EXPECT_EQ(liveBullets(), 0) << "used up on the player";
    EXPECT_NEAR(p.health(), healthBefore - 0.05f, 1e-5f);

    // Fired again (the storage once more), at an enemy: it kills, and the kill counts.
    Prot& e = makeEnemy({-6, 0, 8}, 180);
    e.setEnabled(false);  // standing still, not firing back
    // Four units from the enemy, about 24 frames of flight, within the 60 allowed.
    engine::Object& again = fire("EnemyBullet", {-6, 1.3f, 4}, 0);
    EXPECT_EQ(&again, &gone);
    for (int k = 0; k < 60 && p.prot == 0; ++k) frames(1);
    EXPECT_EQ(p.prot, 1);
    EXPECT_TRUE(e.dying());
}

TEST_F(EnemiesTest, PauseFreezesBulletsAndEnemyMovesButNotTheirPosesOrTurns) {
    makePlayer({0, 0, -30});
    Prot& walker = makeEnemy({0, 0, 0}, 0);
    // Close enough in front of the enemy that it is already turning after 20 frames; the ASSERT
    // below confirms it before the pause.
    box("Turn", {0, 1, 0.5f}, {1.6f, 2, 0.6f}, "Povorot", true);
    frames(20);
    ASSERT_TRUE(walker.trPov2) << "turning at the marker";
    engine::Object& bullet = fire("EnemyBullet", {10, 1.3f, 0}, 0);
    NGameMenu& menu = placeMenu();
    frames(1);
    menu.OnPauseButton_Click();
    ASSERT_EQ(world.time().timeScale, 0);
    const Vec3 bulletAt = bullet.transform().position();
    const Vec3 walkerAt = walker.transform().position();
    const float f0 = walker.f;
    frames(30);
    EXPECT_EQ(bullet.transform().position().z, bulletAt.z);
    EXPECT_NEAR(engine::distance(walker.transform().position(), walkerAt), 0, 1e-6f);
    // Thirty frames add 0.3 although timeScale is 0, that is 0.01 a frame whatever the clock does.
    EXPECT_NEAR(walker.f, f0 + 0.3f, 1e-4f) << "the half turn goes on per frame";

    Player& p = *world.find("player")->getComponent<Player>();
    // Brings the player within 7 units while the level is still paused, so the enemy engages and
    // draws its shooting poses.
    p.transform().localPosition = {0, 0, -3};
    // A set keeps each value once, so a size of 2 after 30 frames means that both values were seen
    // and no third.
    std::set<int> poses;
    for (int k = 0; k < 30; ++k) {
        frames(1);
        poses.insert(walker.i);
    }
    EXPECT_EQ(poses.size(), 2u) << "poses are still drawn while paused";
}

TEST_F(EnemiesTest, ShootFiresLevelWhateverTheMuzzlePitch) {
    makePlayer({0, 0, -30});
    Prot& e = makeEnemy({0, 0, 0}, 90);
    // Tilted by 30 degrees, so a bullet that copied the muzzle's rotation as it is would fly off
    // level.
    e.Vilet->transform().localRotation = engine::Quat::euler(30, 0, 0);
    e.Shoot1();
    frames(1);
    for (engine::Object* o : world.allObjects())
        if (o->getComponent<Pula>()) {
            EXPECT_NEAR(o->transform().eulerAngles().x, 0, 1e-3f);
            EXPECT_NEAR(o->transform().eulerAngles().y, 90, 1e-2f);
        }
    // Needed beside the loop, which would pass without checking anything if no bullet had been
    // fired.
    EXPECT_EQ(liveBullets(), 1);
}

// An enemy's shot is heard from where it was fired: louder near, quieter far, on the side of the
// listener it came from.
TEST_F(EnemiesTest, EnemyShotsAreHeardByDistanceAndSide) {
    struct Heard {
        std::string name;
        float volume, pan;
    };
    std::vector<Heard> heard;
    // Collects each sound's name, volume and pan as it is played, so the test needs no audio
    // output.
    Gameplay::setVolumeObserver([&](const std::string& n, float v, float pan) { heard.push_back({n, v, pan}); });
    Player& p = makePlayer({0, 0, 0});  // facing +z: +x is its right
    struct Case {
        const char* what;
        Vec3 at;
        float minVolume, maxVolume;
        float pan;
    };
    // The volume ranges of the near and the far shot do not overlap, so loudness must really fall
    // with distance. Pan is positive to the listener's right and negative to the left.
    const Case cases[] = {
        {"close, to the right", {2, 0, 0}, 0.5f, 1.0f, 0.8f},
        {"far, to the left", {-20, 0, 0}, 0.05f, 0.2f, -0.8f},
        {"straight ahead", {0, 0, 6}, 0.25f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        Prot& e = makeEnemy(c.at, 0);
        // Set by hand, because the shot is fired before the new enemy has had a frame of its own.
        e.Player = &p.object();
        e.Shoot1();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].name, "EnemyShot");
        EXPECT_GE(heard[0].volume, c.minVolume);
        EXPECT_LE(heard[0].volume, c.maxVolume);
        EXPECT_NEAR(heard[0].pan, c.pan, 0.05f);
        // Removed, with a frame run, before the next case places its own enemy, so each case hears
        // a single shooter.
        world.destroy(e.object());
        frames(1);
    }
    // Taken off here because the observer refers to the local `heard`, which ends with this test.
    Gameplay::setVolumeObserver(nullptr);
}

}  // namespace
