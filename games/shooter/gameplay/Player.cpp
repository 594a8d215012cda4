/*
 * Turns touches, button flags and animation calls into the player's view, walking, shots and
 * health, and decides when the level is lost or won. Other code mostly leaves requests and numbers
 * behind (forw, back, shoot, prot, health), and onFrame acts on them once per frame while the
 * level state is Normal. A shot therefore takes two stages: the flag becomes an animator trigger,
 * and Shooting, a separate operation, makes the bullet. Loss is noticed in onFrame, the win in the
 * contact with the finish.
 */
#include "gameplay/Player.h"

#include "audio/UserSettings.h"
#include "gameplay/Enemies.h"
#include "gameplay/LevelLink.h"
#include "gameplay/RunRecord.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// Gives the fewest digits that read back as the same float, so 3.0f prints as "3" and 2.5f as
// "2.5". to_chars writes no terminating zero, hence the length taken from result.ptr.
std::string shortestDecimal(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Folds by one full turn at most, then clamps. Yaw 365 becomes 5, the same direction, while pitch
// 50 with limits -40..40 becomes 40.
float Player::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void Player::onStart() {
    // References set beforehand win; the lookup by name only fills empty ones. Both may stay null,
    // and later uses allow for that.
    if (!XP)
        if (engine::Object* bar = engine().find("HealthBar")) XP = bar->getComponent<engine::UISlider>();
    if (!Prots)
        if (engine::Object* label = engine().find("KillCounter")) Prots = label->getComponent<engine::UILabel>();
    if (Finish) Finish->setActive(false);
}

float Player::health() const { return XP ? XP->value : health_; }

void Player::onFrame() {
    // Outside Normal nothing below runs, so a pending shoot flag waits and no play time is
    // counted.
    if (Gameplay::levelState() != NGameMenuState::Normal) return;
    const float dt = engine::time().deltaTime;

    // The counter stops at its goal: kills past it (a level may hold more soldiers) add nothing to it.
    protsText_ = shortestDecimal(std::min(prot, static_cast<float>(goal))) + "/" + std::to_string(goal);
    if (Prots) Prots->text = protsText_;
    rotateView();
    // Exponential decay makes the recoil fade at the same rate at any frame rate: about 37% is
    // left after 0.1 s.
    kick_ *= std::exp(-10 * dt);
    // The kick is subtracted only here and never stored in x, so the view settles back on the
    // player's own aim. The blend covers half the remaining turn at 60 frames a second and all of
    // it at 30 or fewer; the cap at 1 prevents overshoot on long frames.
    transform().setRotation(engine::slerp(transform().rotation(), engine::Quat::euler(x - kick_, y, 0), std::min(1.0f, dt * 30)));
    if (forw) transform().translate(engine::Vec3{0, 0, 1} * (pace * dt), true);
    if (back) transform().translate(engine::Vec3{0, 0, -1} * (pace * dt), true);
    // Holding both buttons cancels the movement, so it must not produce footsteps either.
    if (forw != back) {
        stepDistance_ += pace * dt;
        if (stepDistance_ >= 0.8f) {
            // Subtracting rather than zeroing carries the remainder over, which keeps steps evenly
            // spaced: at pace 4 one sounds about every 0.2 s.
            stepDistance_ -= 0.8f;
            Gameplay::playSound("Step");
        }
    }
    RunRecord::addPlayTime(dt);
    // The flag is cleared even without an animator, so such a request is dropped rather than
    // repeated every frame.
    if (shoot) {
        if (Anim) Anim->SetTrigger("shoot");
        shoot = false;
    }
    if (health() <= 0) {
        Gameplay::playSound("Lose");
        Gameplay::reportLost();
    }
    if (prot >= static_cast<float>(goal) && Finish) Finish->setActive(true);
}

void Player::rotateView() {
    const engine::Input& in = engine::input();
    std::vector<engine::UIRoot*> roots;  // looked up only for a touch that moves
    bool rootsFound = false;
    // The counter is the member i, not a local, so nothing called from this loop may change it.
    for (i = 0; i < in.touchCount(); ++i) {
        const engine::Touch& t = in.touches()[i];
        if (t.phase != engine::TouchPhase::Moved) continue;
        if (!rootsFound) {
            roots = engine().findComponents<engine::UIRoot>();
            rootsFound = true;
        }
        // A thumb that slides on the fire or walk button is still pressing it, not looking around.
        bool taken = false;
        for (const engine::UIRoot* r : roots) taken = taken || r->tookTouch(t.fingerId);
        if (!taken) swipe(i);
    }
}

void Player::swipe(int touch) {
    // Degrees per point of movement: a drag turns as far at 30 frames a second as at 60.
    const float k = lookSpeed > 0 ? lookSpeed : UserSettings::LookDegreesPerPoint();
    const engine::Vec2 d = engine::input().touches()[touch].deltaPosition;
    // The signs differ because a larger x pitches the view down: with k = 0.2, a delta of (50,
    // -10) adds 10 to the yaw and 2 to x.
    x = x + d.y * -k;
    y = y + d.x * k;
    x = ClampAngle(x, -40, 40);
    y = ClampAngle(y, -720, 720);
}

void Player::Shooting() {
    Gameplay::playSound("GUN");
    ++shotsFired_;
    RunRecord::addShot();
    // Rapid shots stack their recoil up to 2.5 kicks: with kickDegrees 2 and no decay between
    // shots it goes 2, 4, 5, 5.
    kick_ = std::min(kick_ + kickDegrees, kickDegrees * 2.5f);
    // Without a muzzle the shot has still been heard, counted and felt; only the bullet and flash
    // are left out.
    if (!Vilet) return;
    // Shots leave the muzzle; the flash shows on the gun as drawn, which a screen may move (ViewModel).
    const engine::Quat facing = Vilet->transform().rotation();
    // Two calls, because the bullet and the flash may start at different points; each passes null
    // for the template it does not want.
    engine::Object* bullet = Gameplay::fireShot(engine(), PulaPr, nullptr, Vilet->transform().position(), facing);
    Gameplay::fireShot(engine(), nullptr, Eff, (FlashAt ? FlashAt : Vilet)->transform().position(), facing);
    // Seen leaving the drawn gun, it joins its line within a few metres.
    if (Pula* b = bullet && FlashAt ? bullet->getComponent<Pula>() : nullptr) b->DrawFrom(FlashAt->transform().position(), 0.15f);
}

void Player::Reload() { Gameplay::playSound("Gun_Ammo"); }

// Lowers the health and leaves the loss to onFrame. The OnHit operations run last, so they find
// the new health already in place.
void Player::Damage(float damag) {
    if (XP) XP->setValue(XP->value - damag);  // the slider keeps 0..1
    else health_ = std::clamp(health_ - damag, 0.0f, 1.0f);
    ++hitsTaken_;
    Gameplay::playSound("Hit");
    for (const engine::OperationBinding& b : OnHit) engine().invoke(b);
}

void Player::HitFrom(engine::Vec3 from) {
    const engine::Vec3 at = transform().position();
    // Taking x before z measures the angle from +Z toward +X, to match yaw. A hit from +X gives
    // 90; at yaw 300 that is -210, which the loops below bring to 150.
    const float bearing = std::atan2(from.x - at.x, from.z - at.z) * 180 / 3.14159265f;
    float rel = bearing - transform().eulerAngles().y;
    while (rel > 180) rel -= 360;
    while (rel < -180) rel += 360;
    lastHitBearing_ = rel;
}

void Player::LandedHit(bool killed) {
    ++hitsLanded_;
    RunRecord::addHit(killed);
    Gameplay::playSound("Marker");
}

// The kill goal is not tested here: keeping Finish inactive until onFrame sees the goal met is
// what holds the win back.
void Player::onContactStarted(const engine::Collision& c) {
    if (c.otherTag != "Finish") return;
    Gameplay::playSound("Win");
    Gameplay::reportWon();
}

void registerPlayer(engine::Registry& r) {
    r.add<Player>("Player", "The first-person player: walks, turns, fires, carries the health bar")
        .field("forw", &Player::forw, "The forward button is held (set by the controls)")
        .field("back", &Player::back, "The back button is held (set by the controls)")
        .field("shoot", &Player::shoot, "A shot was asked for and not yet handed to the weapon's animation")
        .field("x", &Player::x, "View pitch in degrees (the start value; limited to 40 up or down)")
        .field("y", &Player::y, "View yaw in degrees (the start value)")
        .field("Anim", &Player::Anim, "The weapon's animator; its trigger \"shoot\" fires")
        .field("PulaPr", &Player::PulaPr, "Template of the player's bullet")
        .field("Vilet", &Player::Vilet, "The muzzle: where and which way every shot leaves")
        .field("XP", &Player::XP, "The health bar slider (default: the in-game menu's \"HealthBar\")")
        .field("Eff", &Player::Eff, "Template of the muzzle flash")
        .field("FlashAt", &Player::FlashAt, "Where the muzzle flash shows: the drawn gun's muzzle (default: Vilet)")
        .field("Finish", &Player::Finish, "The finish, hidden until the kill goal is met; touching it wins")
        .field("Prots", &Player::Prots, "The kill counter label (default: the in-game menu's \"KillCounter\")")
        .field("prot", &Player::prot, "Enemies killed so far")
        .field("goal", &Player::goal, "Kills that open the finish; the counter reads \"kills/goal\" and stops at it")
        .field("OnHit", &Player::OnHit, "Operations called each time a bullet hurts the player (a camera rock, a red flash)")
        .field("pace", &Player::pace, "Walking speed in units a second")
        .field("lookSpeed", &Player::lookSpeed, "Degrees of turn per point of finger movement; 0: the player's setting")
        .field("kickDegrees", &Player::kickDegrees, "How far the view kicks up on each shot, in degrees")
        .operation("OnForward", &Player::OnForward)
        .operation("OffForward", &Player::OffForward)
        .operation("OnBack", &Player::OnBack)
        .operation("OffBack", &Player::OffBack)
        .operation("OnShoot", &Player::OnShoot)
        .operation("Shooting", &Player::Shooting)
        .operation("Reload", &Player::Reload)
        .check([](const Player& p) {
            if (!p.object().getComponent<engine::physics::Collider>())
                throw engine::CheckError("Collider", "the player's object needs a Collider (it touches the finish)");
            // Pointers of different types become const void* just for the null test, and the first
            // one missing is reported. Eff, FlashAt, XP and Prots are not required, since the code
            // above copes without them.
            for (const auto& [name, ref] : {std::pair<const char*, const void*>{"Anim", p.Anim}, {"PulaPr", p.PulaPr},
                                            {"Vilet", p.Vilet}, {"Finish", p.Finish}})
                if (!ref) throw engine::CheckError(name, "not set");
        });
}
