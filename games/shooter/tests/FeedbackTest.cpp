// What answers the player: hit sounds and the marker, the red flash pointing at the shot, puffs
// where bullets strike walls, footsteps, the view's kick, the objective once the finish opens, the
// mortar's arc shown in its reach, and the run's summary line.
#include "GameplayWorld.h"
#include "gameplay/PlayerFeedback.h"
#include "gameplay/RunRecord.h"
#include "gameplay/SplineMove.h"
#include "localization/LocalizedLabel.h"

#include <gmock/gmock.h>

namespace {

using engine::Vec3;

// Tests that check the on-screen feedback place the menu first, then the player, then attach the
// feedback to the player's own object, and run a frame or two before acting.
class FeedbackTest : public GameplayWorld {
protected:
    PlayerFeedback& feedbackOn(Player& p) { return *p.object().addComponent<PlayerFeedback>(); }
    int puffs() const {
        int n = 0;
        // Matches by name prefix and adds each true result as 1; the template and puffs already
        // destroyed don't count, so the result is the puffs alive now.
        for (engine::Object* o : world.allObjects()) n += o->name().rfind("ImpactPuff", 0) == 0 && !o->isTemplate() && !o->isDestroyed();
        return n;
    }
};

// A shot from each side: the hit sound plays, the flash shows, and the arrow's bearing points at
// the shooter (0 ahead, + to the right).
TEST_F(FeedbackTest, AHitPlaysAHitSoundAndPointsTheFlashAtTheShot) {
    placeMenu();
    // Both pointers are taken while the objects can still be found: a lookup by name gives null
    // for a hidden object, and the flash is hidden again later in the test.
    engine::Object* flash = world.find("DamageFlash");
    engine::Object* arrow = world.find("DamageArrow");
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(arrow, nullptr);
    Player& p = makePlayer({0, 0, 0});
    PlayerFeedback& f = feedbackOn(p);
    frames(2);
    struct Case {
        const char* what;
        Vec3 from;
        float yaw;  // the bullet's heading, toward the player
        float bearing;
    };
    // Each bullet starts 4 units out at height 1.2, within the player's capsule (0.1 to 1.8). From
    // the right, x = 4, a yaw of 270 heads toward -x, and the expected bearing is +90.
    for (const Case& c : {Case{"ahead", {0, 1.2f, 4}, 180, 0}, Case{"right", {4, 1.2f, 0}, 270, 90},
                          Case{"left", {-4, 1.2f, 0}, 90, -90}, Case{"behind", {0, 1.2f, -4}, 0, 180}}) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        // The hit count keeps growing over the four cases, so each one compares with its own
        // starting value.
        const int before = p.hitsTaken();
        fire("EnemyBullet", c.from, c.yaw);
        for (int k = 0; k < 60 && p.hitsTaken() == before; ++k) frames(1);
        ASSERT_EQ(p.hitsTaken(), before + 1);
        EXPECT_THAT(sounds, ::testing::Contains("Hit"));
        // Straight behind may read as 180 or -180, which are the same direction, so the magnitude
        // is compared first and the sign only for the other cases.
        EXPECT_NEAR(std::fabs(p.lastHitBearing()), std::fabs(c.bearing), 3);
        if (std::fabs(c.bearing) < 179) EXPECT_NEAR(p.lastHitBearing(), c.bearing, 3);
        frames(1);
        EXPECT_GT(f.flashLeft(), 0);
        EXPECT_TRUE(flash->activeSelf());
        EXPECT_TRUE(arrow->activeSelf());
        // Forty frames are two thirds of a second; ending hidden also means the next case's
        // visible flash must come from its own hit.
        frames(40);  // the flash fades out
        EXPECT_EQ(f.flashLeft(), 0);
        EXPECT_FALSE(flash->activeSelf());
    }
}

TEST_F(FeedbackTest, ThePlayersBulletOnAnEnemyShowsTheMarkerAndAnEnemysDoesNot) {
    placeMenu();
    engine::Object* marker = world.find("HitMarker");
    ASSERT_NE(marker, nullptr);
    // Standing 20 units back keeps the player clear of both bullets, which are fired 1.5 units
    // from their targets.
    Player& p = makePlayer({0, 0, -20});
    PlayerFeedback& f = feedbackOn(p);
    makeEnemy({0, 0, 0}, 0);
    makeEnemy({5, 0, 0}, 0).setEnabled(false);
    frames(1);
    // The run's figures are reached through static calls, so the run is started here for the
    // single kill and hit below to be this test's own.
    RunRecord::startRun();
    fire("EnemyBullet", {5, 1.3f, 1.5f}, 180);
    frames(20);
    EXPECT_EQ(p.hitsLanded(), 0) << "an enemy's bullet is not the player's hit";
    EXPECT_THAT(sounds, ::testing::Not(::testing::Contains("Marker")));
    fire("PlayerBullet", {0, 1.3f, -1.5f}, 0);
    for (int k = 0; k < 30 && p.hitsLanded() == 0; ++k) frames(1);
    EXPECT_EQ(p.hitsLanded(), 1);
    EXPECT_THAT(sounds, ::testing::Contains("Marker"));
    frames(1);
    EXPECT_GT(f.markerLeft(), 0);
    EXPECT_TRUE(marker->activeSelf());
    frames(20);
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(RunRecord::figures().kills, 1);
    EXPECT_EQ(RunRecord::figures().hits, 1);
}

TEST_F(FeedbackTest, ABulletThatStrikesAWallLeavesAPuffForAMoment) {
    makePlayer({0, 0, -20});
    box("Wall", {0, 1.5f, 5}, {6, 3, 1}, "Loca");
    frames(1);
    fire("PlayerBullet", {0, 1.3f, 0}, 0);
    int seen = 0;
    // Stops at the first frame with a puff, before it can expire, and gives up after a second.
    for (int k = 0; k < 60 && !seen; ++k) {
        frames(1);
        seen = puffs();
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(liveBullets(), 0);
    frames(30);
    EXPECT_EQ(puffs(), 0) << "gone in a fraction of a second";
}

TEST_F(FeedbackTest, WalkingSoundsAStepEveryStrideAndShotsKickTheViewUpThenSettle) {
    Player& p = makePlayer();
    p.pace = 2;
    frames(1);
    p.OnForward();
    // At pace 2, 60 frames cover 2 units; 2 / 0.8 = 2.5, so two whole strides sound.
    frames(60);  // two units: a step each 0.8
    p.OffForward();
    EXPECT_EQ(count("Step"), 2);
    p.OnShoot();
    // The shot is not expected in the same call as the button press, so wait up to half a second
    // for its sound before measuring the kick.
    for (int k = 0; k < 30 && count("GUN") == 0; ++k) frames(1);
    ASSERT_EQ(count("GUN"), 1);
    frames(2);
    EXPECT_GT(p.kick(), 0.5f);
    // Angles may read in 0 to 360, so a view tilted up by one degree can come back as 359;
    // subtracting 360 gives -1, and negative means up.
    EXPECT_LT(p.transform().eulerAngles().x > 180 ? p.transform().eulerAngles().x - 360 : p.transform().eulerAngles().x, -0.3f)
        << "the view looks up a little";
    frames(90);
    EXPECT_LT(p.kick(), 0.01f);
    EXPECT_EQ(p.x, 0) << "the aim itself is where it was";
}

TEST_F(FeedbackTest, TheObjectiveTurnsToFindingTheExitOnceTheFinishOpens) {
    placeMenu();
    Player& p = makePlayer();
    feedbackOn(p);
    frames(2);
    auto* label = world.find("NotifyText")->getComponent<LocalizedLabel>();
    const std::string before = label->text;
    // Nine kills meet the goal the player has by default, which opens the finish.
    p.prot = 9;
    frames(2);
    EXPECT_NE(label->text, before);
    EXPECT_EQ(label->keyString.value_or(""), "[find_exit]");
}

TEST_F(FeedbackTest, TheMortarsArcShowsWhileThePlayerIsInItsReach) {
    Player& p = makePlayer({0, 0, 20});
    engine::Object& pad = world.createObject("Pad");
    // The mortar itself stays at the origin, so the player's distances of 20, 5 and 12 fall
    // outside, inside and outside the range of 8.
    pad.transform().localPosition = {4, 0, 0};
    engine::Object& mortar = world.createObject("Mortar");
    auto* arc = mortar.addComponent<SplineMove>();
    arc->target = &pad;
    arc->SpheresCount = 10;
    arc->displayPreview = true;
    arc->sphereTemplate = &world.templateObject("ArcMarker");
    auto* warning = mortar.addComponent<MortarWarning>();
    warning->range = 8;
    frames(2);
    struct Case {
        const char* what;
        Vec3 at;
        bool shows;
    };
    for (const Case& c : {Case{"far", {0, 0, 20}, false}, Case{"in reach", {0, 0, 5}, true}, Case{"gone again", {0, 0, 12}, false}}) {
        SCOPED_TRACE(c.what);
        p.transform().localPosition = c.at;
        pad.transform().localPosition = pad.transform().localPosition + Vec3{0.1f, 0, 0};  // the pad slides
        frames(2);
        EXPECT_EQ(warning->showing(), c.shows);
        ASSERT_FALSE(arc->markers().empty());
        // Markers out of use are moved to the parking position, so a middle marker's position
        // tells whether the arc shows.
        EXPECT_EQ(arc->markers()[5]->transform().position() != SplineMove::kParking, c.shows);
    }
}

TEST(RunRecordTest, TheSummaryGivesTimeKillsAndAccuracy) {
    struct Case {
        RunRecord::Figures f;
        const char* line;
    };
    // The figures are seconds, kills, shots and hits: 27 / 44 gives 61%, no shots gives 0%, and 5
    // hits from 2 shots is capped at 100%. Seconds are rounded before being split, so 59.6 reads
    // 1:00.
    for (const Case& c : {Case{{125.4f, 27, 44, 27}, "[run_time] 2:05   [kills] 27   [accuracy] 61%"},
                          Case{{0, 0, 0, 0}, "[run_time] 0:00   [kills] 0   [accuracy] 0%"},
                          Case{{59.6f, 3, 2, 5}, "[run_time] 1:00   [kills] 3   [accuracy] 100%"}})
        EXPECT_EQ(RunRecord::summary(c.f), c.line);
}

}  // namespace
