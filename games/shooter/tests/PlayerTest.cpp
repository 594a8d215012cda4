// The player on the headless clock: walking, swipes and their clamps, the weapon's animation and
// its shots, damage and the loss, kills and the finish, and what stands still while paused.
#include "GameplayWorld.h"
#include "gameplay/PlayerControls.h"

#include <cmath>

namespace {

using engine::Vec2;
using engine::Vec3;

class PlayerTest : public GameplayWorld {};

TEST_F(PlayerTest, WalksOneUnitPerSecondAndForwardWithBackStaysInPlace) {
    Player& p = makePlayer();
    frames(1);
    p.OnForward();
    frames(60);
    EXPECT_NEAR(p.transform().position().z, 1.0f, 0.02f);
    p.OnBack();
    frames(60);
    EXPECT_NEAR(p.transform().position().z, 1.0f, 0.02f) << "both held: the moves cancel";
    p.OffForward();
    frames(30);
    EXPECT_NEAR(p.transform().position().z, 0.5f, 0.02f);
}

TEST_F(PlayerTest, WalksIntoAWallAndStops) {
    Player& p = makePlayer();
    box("Wall", {0, 1.5f, 3}, {10, 3, 1}, "Loca");
    p.OnForward();
    frames(600);
    EXPECT_NEAR(p.transform().position().z, 2.5f - 0.35f, 0.05f);
}

struct SwipeCase {
    const char* name;
    Vec2 perFrame;  // pixels moved in each frame
    int frames;
    float pitch, yaw;  // the player's x and y afterwards
};

class Swipes : public PlayerTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(Swipes, TurnTheViewWithinTheClamps) {
    const SwipeCase& c = GetParam();
    Player& p = makePlayer();
    Vec2 at{640, 360};
    int frame = 0;
    feed = [&](engine::Input& in) {
        if (frame == 0) in.touchBegin(0, at);
        else if (frame <= c.frames) in.touchMove(0, at = at + c.perFrame);
        else if (frame == c.frames + 1) in.touchEnd(0);
        ++frame;
    };
    frames(c.frames + 3);
    EXPECT_NEAR(p.x, c.pitch, 1e-3f);
    EXPECT_NEAR(p.y, c.yaw, 1e-3f);
}

// Each moved frame adds dt * 30 = 0.5 degrees per pixel.
INSTANTIATE_TEST_SUITE_P(View, Swipes,
                         ::testing::Values(SwipeCase{"RightTurnsRight", {10, 0}, 6, 0, 30},
                                           SwipeCase{"UpLooksUp", {0, 10}, 4, -20, 0},
                                           SwipeCase{"PitchStopsAt40", {0, -40}, 10, 40, 0},
                                           SwipeCase{"PitchStopsAtMinus40", {0, 40}, 10, -40, 0},
                                           // A full turn is taken off once the yaw passes 360 either way, so the
                                           // yaw stays within one turn and the +-720 clamp never bites.
                                           SwipeCase{"YawPastAFullTurnWraps", {200, 0}, 4, 0, 40},
                                           SwipeCase{"YawPastAFullTurnLeftWraps", {-200, 0}, 4, 0, -40}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlayerTest, TwoFingersEachAddTheirSwipe) {
    Player& p = makePlayer();
    int frame = 0;
    feed = [&](engine::Input& in) {
        if (frame == 0) {
            in.touchBegin(0, {100, 100});
            in.touchBegin(1, {900, 100});
        } else if (frame == 1) {
            in.touchMove(0, {110, 100});
            in.touchMove(1, {910, 100});
        }
        ++frame;
    };
    frames(3);
    EXPECT_NEAR(p.y, 10, 1e-3f);
}

TEST_F(PlayerTest, ClampAngleWrapsOnceThenClamps) {
    EXPECT_FLOAT_EQ(Player::ClampAngle(-370, -720, 720), -10);
    EXPECT_FLOAT_EQ(Player::ClampAngle(370, -720, 720), 10);
    EXPECT_FLOAT_EQ(Player::ClampAngle(50, -40, 40), 40);
    EXPECT_FLOAT_EQ(Player::ClampAngle(-800, -720, 720), -440);
}

TEST_F(PlayerTest, FireButtonShootsThroughTheWeaponAnimation) {
    Player& p = makePlayer();
    frames(1);
    p.OnShoot();
    frames(2);
    EXPECT_FALSE(p.shoot) << "handed to the animation";
    EXPECT_EQ(p.Anim->stateName(), "Fire");
    frames(30);
    EXPECT_EQ(count("GUN"), 1);
    EXPECT_EQ(count("Gun_Ammo"), 1);
    ASSERT_EQ(liveBullets(), 1);
    engine::Object* bullet = nullptr;
    for (engine::Object* o : world.allObjects())
        if (o->getComponent<Pula>()) bullet = o;
    EXPECT_GT(bullet->transform().position().z, 3.0f) << "flies forward at 10 units per second";
    EXPECT_NEAR(bullet->transform().position().y, 1.3f, 0.01f);
    EXPECT_EQ(p.health(), 1) << "the player's own bullet starts outside its collider";
}

TEST_F(PlayerTest, ShotRequestedWhilePausedIsHandedOverAfterResuming) {
    NGameMenu& menu = placeMenu();
    Player& p = makePlayer();
    frames(1);
    menu.OnPauseButton_Click();
    ASSERT_EQ(world.time().timeScale, 0);
    p.OnShoot();
    frames(20);
    EXPECT_TRUE(p.shoot);
    EXPECT_EQ(p.Anim->stateName(), "Idle");
    menu.OnPlayBackButton_Click();
    frames(1);
    EXPECT_FALSE(p.shoot) << "handed over on the first frame after resuming";
    frames(1);
    EXPECT_EQ(p.Anim->stateName(), "Fire");
}

TEST_F(PlayerTest, NothingMovesWhilePausedButTheFinishStillWins) {
    Player& p = makePlayer();
    frames(1);
    Gameplay::setLevelStateOverride(NGameMenuState::Pause);
    p.OnForward();
    p.prot = 9;
    frames(30);
    EXPECT_EQ(p.transform().position().z, 0);
    EXPECT_FALSE(finish->activeSelf()) << "the finish test is part of the frame that stands still";
    EXPECT_EQ(p.protsText(), "0/9");
    // The finish touched while not playing still counts (contact is not gated).
    finish->setActive(true);
    p.transform().localPosition = {0, 0, 19.2f};
    frames(3);
    EXPECT_EQ(count("Win"), 1);
}

TEST_F(PlayerTest, EightKillsKeepTheFinishHiddenAndTheNinthShowsIt) {
    Player& p = makePlayer();
    frames(1);
    EXPECT_FALSE(finish->activeSelf());
    p.prot = 8;
    frames(2);
    EXPECT_FALSE(finish->activeSelf());
    EXPECT_EQ(p.protsText(), "8/9");
    // The ninth kill: a player's bullet meets an enemy in the physics phase of a frame; that
    // frame's step shows the counter and the finish.
    makeEnemy({0, 0, 12}, 180);
    fire("PlayerBullet", {0, 1.3f, 10}, 0);
    int shownAt = -1, killedAt = -1;
    for (int k = 0; k < 60 && shownAt < 0; ++k) {
        frames(1);
        if (killedAt < 0 && p.prot >= 9) killedAt = k;
        if (finish->activeSelf()) shownAt = k;
    }
    ASSERT_GE(killedAt, 0);
    EXPECT_EQ(shownAt, killedAt);
    EXPECT_EQ(p.protsText(), "9/9");
}

TEST_F(PlayerTest, CounterShowsOnTheMenusLabelAndTheFinishWinsTheLevel) {
    NGameMenu& menu = placeMenu();
    Player& p = makePlayer();
    frames(1);
    ASSERT_NE(p.Prots, nullptr);
    p.prot = 3;
    frames(1);
    EXPECT_EQ(p.Prots->text, "3/9");
    p.prot = 9;
    frames(1);
    ASSERT_TRUE(finish->activeSelf());
    p.transform().localPosition = {0, 0, 19.2f};
    frames(3);
    EXPECT_EQ(menu.State(), NGameMenuState::Win);
    EXPECT_EQ(count("Win"), 1);
}

TEST_F(PlayerTest, ControlButtonsOfTheMenuDriveThePlayer) {
    placeMenu();
    Player& p = makePlayer();
    p.object().addComponent<PlayerControls>();
    frames(2);
    auto* forward = world.find("Forward")->getComponent<engine::UIButton>();
    for (const auto& b : forward->onPress) world.invoke(b);
    EXPECT_TRUE(p.forw);
    for (const auto& b : forward->onRelease) world.invoke(b);
    EXPECT_FALSE(p.forw);
    for (const auto& b : world.find("Fire")->getComponent<engine::UIButton>()->onPress) world.invoke(b);
    EXPECT_TRUE(p.shoot);
}

TEST_F(PlayerTest, CounterPrintsTheShortestDecimal) {
    EXPECT_EQ(shortestDecimal(3), "3");
    EXPECT_EQ(shortestDecimal(0), "0");
    EXPECT_EQ(shortestDecimal(2.5f), "2.5");
    EXPECT_EQ(shortestDecimal(12), "12");
}

TEST_F(PlayerTest, TwentyEnemyHitsEmptyTheHealthBarAndLoseTheLevelWithOneLossSound) {
    NGameMenu& menu = placeMenu();
    Player& p = makePlayer();
    frames(1);
    ASSERT_NE(p.XP, nullptr) << "the menu's health bar";
    EXPECT_EQ(p.XP->value, 1);
    // Twenty enemy bullets, one every 0.2 s, from 5 units in front.
    for (int k = 0; k < 20; ++k) {
        fire("EnemyBullet", {0, 1.3f, 5}, 180);
        frames(12);
        if (k < 19) {
            EXPECT_EQ(count("Lose"), 0) << "after hit " << k + 1;
        }
    }
    frames(40);
    EXPECT_EQ(p.health(), 0);
    EXPECT_EQ(p.XP->value, 0);
    EXPECT_EQ(liveBullets(), 0) << "every bullet that hit the player is gone";
    EXPECT_EQ(menu.State(), NGameMenuState::Loss);
    frames(120);
    EXPECT_EQ(count("Lose"), 1) << "the lost level stands still";
}

TEST_F(PlayerTest, LossSoundPlaysOnceWhenTheMenuLeavesPlay) {
    Player& p = makePlayer();
    frames(1);
    p.Damage(1);
    frames(1);
    EXPECT_EQ(count("Lose"), 1);
    Gameplay::setLevelStateOverride(NGameMenuState::Loss);  // what OnLost does to the menu
    frames(30);
    EXPECT_EQ(count("Lose"), 1);
}

TEST_F(PlayerTest, DamageKeepsTheBarWithinZeroAndOne) {
    Player& p = makePlayer();
    frames(1);
    p.Damage(-3);
    EXPECT_EQ(p.health(), 1);
    p.Damage(0.25f);
    EXPECT_FLOAT_EQ(p.health(), 0.75f);
    p.Damage(5);
    EXPECT_EQ(p.health(), 0);
}

TEST_F(PlayerTest, TouchingTheFinishWinsOnce) {
    Player& p = makePlayer();
    frames(1);
    finish->setActive(true);
    p.OnForward();
    frames(60 * 22);
    EXPECT_EQ(count("Win"), 1);
    EXPECT_LT(p.transform().position().z, 19.4f - 0.3f) << "the finish is solid";
}

}  // namespace
