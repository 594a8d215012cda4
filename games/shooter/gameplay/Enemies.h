#pragma once
// The enemies and the bullets of a level.
//
// Prot, an enemy soldier: walks straight ahead at 0.3 units per second, turns about (a half turn
// over a little more than 100 frames) when it enters a trigger tagged "Povorot", and once the
// player ("player") is within 7 units stops, faces it and alternates its two shooting poses
// ("shoot1", "shoot2"), whose clips call Shoot1 to fire. After that first contact it never walks
// again. Its object is tagged "Prot" and needs a Collider, an Animator, a muzzle and a bullet.
//
// Pula, a bullet: flies 10 units per second along its own forward axis while the level is
// playing; in its trigger volume it hurts the player by 0.05, is absorbed by "Loca" objects, and
// kills enemies ("dead2" when hit in the second shooting pose, else "dead1"), counting each enemy
// once as a kill for the player, whoever fired: a bullet that reaches an enemy still falling is
// used up and counts nothing.
//
// A killed soldier stands down at once (it no longer walks, turns or aims), falls for
// fallSeconds (its body stops bullets until then), lies still for lieSeconds, fades out over
// fadeSeconds (the alpha of every mesh of its model goes from what it was to 0) and is then
// removed. The times are game time: a paused level keeps its bodies as they are.

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

#include <vector>

class Prot : public engine::Component {
public:
    engine::animation::Animator* Anim = nullptr;  // bools "walk", "shoot1", "shoot2"; triggers "dead1", "dead2"
    float dist = 0;
    float speed = 0;
    float f = 0;
    engine::Object* Player = nullptr;  // the player; found by the name "player" when not set
    bool trPov = false;
    bool trPov2 = false;
    bool trUbivat = false;
    engine::Object* PulaPr = nullptr;
    engine::Object* Vilet = nullptr;
    engine::Object* Eff = nullptr;
    int i = 0;
    float fallSeconds = 1.0f;  // the fall, from the fatal hit; bullets still stop on the body
    float lieSeconds = 2.0f;   // then the body lies still this long
    float fadeSeconds = 1.0f;  // then fades out over this long, and is removed

    void onStart() override;
    void onFrame() override;
    void onTriggerEntered(const engine::Collision& c) override;

    void Shoot1();
    // How loud an enemy's shot is heard from `distance` units (1 up close, fading with distance).
    static float shotVolume(float distance);
    // Where it is heard: -0.8 straight to the listener's left .. 0.8 to its right (never one ear only).
    static float shotPan(const engine::Transform& listener, engine::Vec3 from);

    // A bullet's hit: falls from its pose ("dead2" from the second shooting pose, else "dead1").
    // True for the hit that killed it; a hit on an enemy already dying changes nothing.
    bool Die();
    bool dying() const { return dying_; }
    // Game time since the fatal hit (0 while alive).
    float deadFor() const { return deadFor_; }

private:
    static engine::Quat halfTurnOf(engine::Quat q);
    void lieAndFade(float dt);
    engine::Quat pos1;
    engine::Quat pos2;
    bool dying_ = false;
    float deadFor_ = 0;
    // The alpha of each mesh of the model (in hierarchy order) when the fade began.
    std::vector<float> opaqueAlpha_;
};

// A bullet may also say it is the player's (`byPlayer`: its hits on enemies are the player's hits,
// with their marker and sound) and name a puff (`Puff`, a template made where it strikes a "Loca"
// object).
//
// A bullet may also be drawn leaving another point than where it flies from (the gun as an upright
// screen draws it, lower than the muzzle): DrawFrom shifts its drawn parts (its children) there,
// and the shift wears off over `seconds` of its flight. Where it flies and what it hits stay.
class Pula : public engine::Component {
public:
    bool byPlayer = false;
    engine::Object* Puff = nullptr;

    void onFrame() override;
    void onTriggerEntered(const engine::Collision& c) override;

    void DrawFrom(engine::Vec3 worldPoint, float seconds);

private:
    void placeDrawnParts();
    engine::Vec3 drawnShift_;  // in the bullet's own frame, at the shot
    float drawnFor_ = 0, drawnLeft_ = 0;
    std::vector<engine::Vec3> partsAt_;  // the children's own positions
};

// Normalised linear interpolation of two rotations along the shorter way, t clamped to 0..1.
engine::Quat nlerp(engine::Quat a, engine::Quat b, float t);

void registerEnemies(engine::Registry& registry);
