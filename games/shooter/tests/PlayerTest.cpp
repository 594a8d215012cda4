// The player on the headless clock: walking, swipes and their clamps, the weapon's animation and
// its shots, damage and the loss, kills and the finish, and what stands still while paused.
#include "GameplayWorld.h"
#include "audio/UserSettings.h"
#include "gameplay/PlayerControls.h"
#include "platform/input/WidgetPress.h"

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
    // Back is still held, so half a second at one unit per second takes the player from 1.0 to
    // 0.5.
    p.OffForward();
    frames(30);
    EXPECT_NEAR(p.transform().position().z, 0.5f, 0.02f);
}

TEST_F(PlayerTest, WalksIntoAWallAndStops) {
    Player& p = makePlayer();
    box("Wall", {0, 1.5f, 3}, {10, 3, 1}, "Loca");
    p.OnForward();
    frames(600);
    // The wall's near face is at 3 - 0.5 = 2.5 and the player's capsule reaches 0.35 from its
    // centre, so it stops at 2.15; ten seconds of free walking would have reached 10.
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
    p.lookSpeed = 0.5f;
    Vec2 at{640, 360};
    int frame = 0;
    // Frame 0 puts the finger down, the next c.frames frames move it by perFrame each, and the one
    // after lifts it; frames(c.frames + 3) below leaves a last frame without any touch event.
    feed = [&](engine::Input& in) {
        if (frame == 0) in.touchBegin(0, at);
        else if (frame <= c.frames) in.touchMove(0, at = at + c.perFrame);
        else if (frame == c.frames + 1) in.touchEnd(0);
        ++frame;
    };
    frames(c.frames + 3);
    // Here x and y are the look angles in degrees, not a position. Six frames of 10 points at 0.5
    // give a yaw of 30; ten frames of 40 would give a pitch of 200 and stop at 40; four frames of
    // 200 give 400, read as 40.
    EXPECT_NEAR(p.x, c.pitch, 1e-3f);
    EXPECT_NEAR(p.y, c.yaw, 1e-3f);
}

// Each point of movement turns lookSpeed = 0.5 degrees.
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
    p.lookSpeed = 0.5f;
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

// The turn follows the finger, not the clock: the same 100-point drag turns as far at 30, 60 and
// 144 frames a second, and as far as the look sensitivity says (25 degrees at the default).
TEST(PlayerAiming, ADragTurnsByItsLengthWhateverTheFrameRate) {
    struct Case {
        const char* what;
        double frameStep;
        int moves;  // the drag split into this many frames
        // 0 leaves the turn to the look sensitivity; a value above 0 is itself the degrees per
        // point, so 0.1 turns 100 points into 10.
        float lookSpeed;
        float yaw;
    };
    const Case cases[] = {
        {"60 fps", 1.0 / 60, 10, 0, 25},  {"30 fps", 1.0 / 30, 5, 0, 25},       {"144 fps", 1.0 / 144, 20, 0, 25},
        {"one frame", 1.0 / 60, 1, 0, 25}, {"own speed", 1.0 / 60, 10, 0.1f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds an engine with its own frameStep, so registration, resources, input and
        // physics are set up by hand here instead of by the GameplayWorld fixture.
        game::registerAllComponents(game::linkedGame());
        engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
        engine::setInput(nullptr);
        engine::Engine world({.contentDir = GAME_CONTENT_DIR, .frameStep = c.frameStep});
        world.setPhysics(engine::physics::makeCollisionWorld());
        engine::Object& o = world.createObject("player");
        auto* col = o.addComponent<engine::physics::Collider>();
        col->shape = engine::physics::Shape::Capsule;
        col->body = engine::physics::Body::Blocked;
        auto* p = o.addComponent<Player>();
        p->lookSpeed = c.lookSpeed;
        int frame = 0;
        engine::Vec2 at{640, 360};
        // Does the work that `feed` does in the fixture's tests: the finger goes down on frame 0,
        // then covers the 100 points in c.moves equal parts. It is never lifted, and holding it
        // still must add no further turn.
        world.addFrameStartHook([&] {
            engine::Input& in = engine::input();
            in.beginFrame();
            if (frame == 0) in.touchBegin(0, at);
            else if (frame <= c.moves) in.touchMove(0, at = at + Vec2{100.0f / c.moves, 0});
            ++frame;
        });
        for (int k = 0; k < c.moves + 3; ++k) world.runFrame();
        EXPECT_NEAR(p->y, c.yaw, 1e-3f);
        // The view itself gets there too: it eases toward the look every frame.
        for (int k = 0; k < 60; ++k) world.runFrame();
        // p->y is the angle asked for and the transform the one reached, so this check comes 60
        // frames later and allows a wider error.
        EXPECT_NEAR(o.transform().eulerAngles().y, c.yaw, 0.05f);
        engine::setResources(nullptr);
        engine::setInput(nullptr);
    }
}

TEST_F(PlayerTest, ALookSensitivityOfTheSettingsTurnsFasterOrSlower) {
    Player& p = makePlayer();
    Vec2 at{640, 360};
    int frame = 0;
    feed = [&](engine::Input& in) {
        if (frame == 0) in.touchBegin(0, at);
        else if (frame == 1) in.touchMove(0, at = at + Vec2{100, 0});
        ++frame;
    };
    struct Case {
        float sensitivity;
        float degreesFor100;
    };
    float before = 0;
    for (const Case& c : {Case{0, 8}, Case{0.5f, 25}, Case{1, 60}}) {
        UserSettings::SetLookSensitivity(c.sensitivity);
        // Restarting the script makes the next touch begin where the last one ended, so each case
        // drags a fresh 100 points.
        frame = 0;
        before = p.y;
        frames(3);
        EXPECT_NEAR(p.y - before, c.degreesFor100, 1e-2f) << "sensitivity " << c.sensitivity;
    }
    // The setting is not part of this test's world; left at 1 it could make a later test's
    // 100-point drag turn 60 degrees instead of 25.
    UserSettings::SetLookSensitivity(UserSettings::DEFAULT_LOOK_SENSITIVITY);
}

// A thumb that slides on the fire or walk button keeps pressing it and turns nothing; a finger
// that began on the open scene turns the view as before.
TEST_F(PlayerTest, ATouchThatBeganOnAButtonNeverTurnsTheView) {
    placeMenu();
    Player& p = makePlayer();
    // At this speed the 20-point slide below would turn 10 degrees if it counted, which the case
    // on the scene confirms.
    p.lookSpeed = 0.5f;
    frames(2);
    struct Case {
        const char* what;
        const char* widget;  // where the touch begins; none: the middle of the screen
        float yaw;
    };
    for (const Case& c : {Case{"on Fire", "Fire", 0}, Case{"on Forward", "Forward", 0}, Case{"on the scene", nullptr, 10}}) {
        SCOPED_TRACE(c.what);
        p.y = 0;
        Vec2 at{640, 500};
        if (c.widget) {
            const engine::WidgetPlace place = engine::locateWidget(c.widget);
            ASSERT_TRUE(place.problem.empty()) << place.problem;
            at = place.centre;
        }
        int frame = 0;
        feed = [&](engine::Input& in) {
            if (frame == 0) in.touchBegin(3, at);
            else if (frame == 1) in.touchMove(3, at = at + Vec2{20, 0});
            else if (frame == 2) in.touchEnd(3);
            ++frame;
        };
        frames(4);
        // The script refers to `at` and `frame` of this pass of the loop, so it must be dropped
        // before they go out of scope; a later frame would otherwise run it on dead variables.
        feed = nullptr;
        EXPECT_NEAR(p.y, c.yaw, 1e-3f);
        p.OffForward();
    }
}

// One full turn is added or taken off when the angle lies beyond 360 either way, and only then is
// it clamped. -800 becomes -440 and not -80, because the turn is corrected just once.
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
    // OnShoot raises p.shoot; one frame passes it to the animation and lowers it, and the next
    // finds the animation in Fire. The shot itself comes out of the animation, so the bullet is
    // looked for after 30 more frames.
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

// The flash shows on the gun as drawn (FlashAt, which a screen may move); the bullet leaves the
// muzzle all the same, drawn from the gun for its first moment, and without FlashAt the flash
// shows at the muzzle too.
TEST_F(PlayerTest, TheFlashShowsWhereTheGunIsDrawnAndTheShotLeavesTheMuzzle) {
    Player& p = makePlayer();
    engine::Object& drawn = world.createObject("FlashPoint");
    drawn.setParent(&p.object(), false);
    drawn.transform().localPosition = {0.3f, 0.6f, 0.8f};
    frames(1);
    // Calls Shooting directly, without the animation, and picks the new bullet and flash out of
    // the world. It uses EXPECT because ASSERT needs a function returning void; the test asserts
    // on each pair before using it.
    const auto shoot = [&](engine::Object* flashAt) {
        p.FlashAt = flashAt;
        p.Shooting();
        engine::Object *bullet = nullptr, *flash = nullptr;
        for (engine::Object* o : world.allObjects()) {
            // Templates and objects already destroyed may still be listed and would be taken for
            // the new shot.
            if (o->isTemplate() || o->isDestroyed()) continue;
            if (o->getComponent<Pula>()) bullet = o;
            if (o->name().rfind("MuzzleFlash", 0) == 0) flash = o;
        }
        EXPECT_NE(bullet, nullptr);
        EXPECT_NE(flash, nullptr);
        return std::pair{bullet, flash};
    };
    const auto [bullet, flash] = shoot(&drawn);
    ASSERT_TRUE(bullet && flash);
    EXPECT_NEAR(engine::distance(bullet->transform().position(), p.Vilet->transform().position()), 0, 1e-5f);
    EXPECT_NEAR(engine::distance(flash->transform().position(), drawn.transform().position()), 0, 1e-5f);
    engine::Object* head = bullet->findChild("Head");
    ASSERT_NE(head, nullptr);
    EXPECT_NEAR(engine::distance(head->transform().position(), drawn.transform().position()), 0, 1e-4f) << "drawn from the gun";
    const Vec3 from = bullet->transform().position();
    frames(3);
    // The head starts at the gun; 3 frames later it is still apart from the bullet but closer, and
    // after 13 it sits on it.
    const float halfway = engine::distance(head->transform().position(), bullet->transform().position());
    EXPECT_GT(halfway, 0.05f);
    EXPECT_LT(halfway, engine::distance(drawn.transform().position(), from)) << "joining its line";
    frames(10);
    EXPECT_NEAR(engine::distance(head->transform().position(), bullet->transform().position()), 0, 1e-5f) << "on its line";
    const Vec3 path = bullet->transform().position() - from;
    EXPECT_NEAR(path.x, 0, 1e-4f) << "it flies from the muzzle, straight on";
    EXPECT_NEAR(path.y, 0, 1e-4f);
    // The flash may have ended by itself by now (its object is then gone): remove what is left.
    const auto alive = [&](const engine::Object* o) {
        // Compares addresses only: `o` may point to an object that is gone and must not be read.
        for (const engine::Object* each : world.allObjects())
            if (each == o) return true;
        return false;
    };
    // With the first pair gone, the second shoot can only find its own bullet and flash.
    for (engine::Object* o : {bullet, flash})
        if (alive(o)) world.destroy(*o);
    frames(1);
    const auto [bullet2, flash2] = shoot(nullptr);
    ASSERT_TRUE(bullet2 && flash2);
    EXPECT_NEAR(engine::distance(flash2->transform().position(), p.Vilet->transform().position()), 0, 1e-5f);
}

TEST_F(PlayerTest, ShotRequestedWhilePausedIsHandedOverAfterResuming) {
    NGameMenu& menu = placeMenu();
    Player& p = makePlayer();
    frames(1);
    menu.OnPauseButton_Click();
    ASSERT_EQ(world.time().timeScale, 0);
    p.OnShoot();
    frames(20);
    // The request outlasts the pause: 20 frames at time scale 0 neither drop it nor start the
    // animation.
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
    // Nine kills reach the goal, so in a playing level the next frame would show the finish and
    // 9/9; paused, neither changes.
    p.prot = 9;
    frames(30);
    EXPECT_EQ(p.transform().position().z, 0);
    EXPECT_FALSE(finish->activeSelf()) << "the finish test is part of the frame that stands still";
    EXPECT_EQ(p.protsText(), "0/9");
    // The finish touched while not playing still counts (contact is not gated).
    finish->setActive(true);
    // z 19.2 is beyond the 19.1 that TouchingTheFinishWinsOnce sets as the limit for a walking
    // player, so the two touch at once without any walking.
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
    // The bullet starts 2 units in front of the enemy and flies 10 units a second, about 12
    // frames, well inside the loop's 60.
    fire("PlayerBullet", {0, 1.3f, 10}, 0);
    int shownAt = -1, killedAt = -1;
    for (int k = 0; k < 60 && shownAt < 0; ++k) {
        frames(1);
        if (killedAt < 0 && p.prot >= 9) killedAt = k;
        if (finish->activeSelf()) shownAt = k;
    }
    // Needed before the comparison: with no kill and no finish both would be -1 and count as
    // equal.
    ASSERT_GE(killedAt, 0);
    EXPECT_EQ(shownAt, killedAt);
    EXPECT_EQ(p.protsText(), "9/9");
}

// The level's goal sets both the counter's "/n" and the kills that open the finish.
class PlayerGoal : public GameplayWorld, public ::testing::WithParamInterface<int> {};

TEST_P(PlayerGoal, TheFinishOpensAtTheLevelsGoalAndTheCounterReadsAgainstIt) {
    const int goal = GetParam();
    Player& p = makePlayer();
    p.goal = goal;
    frames(1);
    EXPECT_EQ(p.protsText(), "0/" + std::to_string(goal));
    // One kill short of the goal must leave the finish hidden. For a goal of 1 this is 0 kills,
    // and for 11 both numbers of the counter have two digits.
    p.prot = static_cast<float>(goal - 1);
    frames(1);
    EXPECT_FALSE(finish->activeSelf());
    EXPECT_EQ(p.protsText(), std::to_string(goal - 1) + "/" + std::to_string(goal));
    p.prot = static_cast<float>(goal);
    frames(1);
    EXPECT_TRUE(finish->activeSelf());
    EXPECT_EQ(p.protsText(), std::to_string(goal) + "/" + std::to_string(goal));
}

INSTANTIATE_TEST_SUITE_P(Goals, PlayerGoal, ::testing::Values(1, 3, 9, 11));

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
    // Runs the actions bound to the button directly, with no touch, so this checks what the menu's
    // buttons are wired to, not how presses are found.
    for (const auto& b : forward->onPress) world.invoke(b);
    EXPECT_TRUE(p.forw);
    for (const auto& b : forward->onRelease) world.invoke(b);
    EXPECT_FALSE(p.forw);
    for (const auto& b : world.find("Fire")->getComponent<engine::UIButton>()->onPress) world.invoke(b);
    // No frame runs after the press, so the flag is still up; the next frame would hand it to the
    // animation.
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
        // The first nineteen hits must not lose the level and the twentieth must, so a hit costs
        // about 1 / 20 = 0.05 of the bar.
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
    // One frame is enough for the sound, and 30 more in the lost state must not repeat it.
    frames(1);
    EXPECT_EQ(count("Lose"), 1);
    Gameplay::setLevelStateOverride(NGameMenuState::Loss);  // what OnLost does to the menu
    frames(30);
    EXPECT_EQ(count("Lose"), 1);
}

TEST_F(PlayerTest, DamageKeepsTheBarWithinZeroAndOne) {
    Player& p = makePlayer();
    frames(1);
    // Negative damage cannot raise the bar above 1, and damage beyond what is left stops at 0; in
    // between it is taken off as given, 1 - 0.25 = 0.75.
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
    // 22 seconds at one unit per second would end at z 22, so the player reaches the finish after
    // about 19 and presses against it for nearly three more; that long touch must still win only
    // once.
    frames(60 * 22);
    EXPECT_EQ(count("Win"), 1);
    EXPECT_LT(p.transform().position().z, 19.4f - 0.3f) << "the finish is solid";
}

}  // namespace
