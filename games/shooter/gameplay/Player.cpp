#include "gameplay/Player.h"

#include "gameplay/LevelLink.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string shortestDecimal(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

float Player::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void Player::onStart() {
    if (!XP)
        if (engine::Object* bar = engine().find("HealthBar")) XP = bar->getComponent<engine::UISlider>();
    if (!Prots)
        if (engine::Object* label = engine().find("KillCounter")) Prots = label->getComponent<engine::UILabel>();
    if (Finish) Finish->setActive(false);
}

float Player::health() const { return XP ? XP->value : health_; }

void Player::onFrame() {
    if (Gameplay::levelState() != NGameMenuState::Normal) return;
    const float dt = engine::time().deltaTime;

    protsText_ = shortestDecimal(prot) + "/9";
    if (Prots) Prots->text = protsText_;
    rotateView();
    if (forw) transform().translate(engine::Vec3{0, 0, 1} * dt, true);
    if (back) transform().translate(engine::Vec3{0, 0, -1} * dt, true);
    if (shoot) {
        if (Anim) Anim->SetTrigger("shoot");
        shoot = false;
    }
    if (health() <= 0) {
        Gameplay::playSound("Lose");
        Gameplay::reportLost();
    }
    if (prot >= 9 && Finish) Finish->setActive(true);
}

void Player::rotateView() {
    const engine::Input& in = engine::input();
    for (i = 0; i < in.touchCount(); ++i)
        if (in.touchCount() > 0 && in.touches()[i].phase == engine::TouchPhase::Moved) swipe(i);
}

void Player::swipe(int touch) {
    const float dt = engine::time().deltaTime;
    const engine::Vec2 d = engine::input().touches()[touch].deltaPosition;
    x = x + dt * (d.y * -30);
    y = y + dt * (d.x * 30);
    x = ClampAngle(x, -40, 40);
    y = ClampAngle(y, -720, 720);
    const float t = std::min(1.0f, dt * 30);
    transform().setRotation(engine::slerp(transform().rotation(), engine::Quat::euler(x, y, 0), t));
}

void Player::Shooting() {
    Gameplay::playSound("GUN");
    if (!Vilet) return;
    const engine::Vec3 p = Vilet->transform().position();
    const engine::Quat r = Vilet->transform().rotation();
    if (PulaPr) engine().instantiate(*PulaPr, p, r);
    if (Eff) engine().destroy(engine().instantiate(*Eff, p, r), 1.0f);
}

void Player::Reload() { Gameplay::playSound("Gun_Ammo"); }

void Player::Damage(float damag) {
    if (XP) XP->setValue(XP->value - damag);  // the slider keeps 0..1
    else health_ = std::clamp(health_ - damag, 0.0f, 1.0f);
    for (const engine::OperationBinding& b : OnHit) engine().invoke(b);
}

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
        .field("Finish", &Player::Finish, "The finish, hidden until nine kills; touching it wins")
        .field("Prots", &Player::Prots, "The kill counter label (default: the in-game menu's \"KillCounter\")")
        .field("prot", &Player::prot, "Enemies killed so far")
        .field("OnHit", &Player::OnHit, "Operations called each time a bullet hurts the player (a camera rock, a red flash)")
        .operation("OnForward", &Player::OnForward)
        .operation("OffForward", &Player::OffForward)
        .operation("OnBack", &Player::OnBack)
        .operation("OffBack", &Player::OffBack)
        .operation("OnShoot", &Player::OnShoot)
        .operation("Shooting", &Player::Shooting)
        .operation("Reload", &Player::Reload)
        .check([](const Player& p) {
            if (!p.object().getComponent<physics::Collider>())
                throw engine::CheckError("Collider", "the player's object needs a Collider (it touches the finish)");
            for (const auto& [name, ref] : {std::pair<const char*, const void*>{"Anim", p.Anim}, {"PulaPr", p.PulaPr},
                                            {"Vilet", p.Vilet}, {"Finish", p.Finish}})
                if (!ref) throw engine::CheckError(name, "not set");
        });
}
