#pragma once
// The first-person player of a level: walks forward and back while the on-screen buttons are
// held, turns the view by swipes (pitch clamped to ±40 degrees, yaw to ±720), fires through its
// weapon's animation (whose clip calls Shooting and Reload), carries the health bar that enemy
// bullets lower, counts kills on a label "n/goal" ("3/9"), shows the finish once the kills reach
// the level's goal (the field goal, 9 unless the level says otherwise), and reports the
// win (touching the finish) and the loss (health used up) to the in-game menu. Its object is
// named "player" (bullets find it by that name) and tagged "Player"; it needs a Collider.
//
// Turning follows the finger: a movement of one point turns the view by lookSpeed degrees (the
// look sensitivity of the settings when lookSpeed is 0), whatever the frame rate; a touch that
// began on a widget (the fire or walk buttons) is the widget's and turns nothing. The view eases
// toward where the player looks every frame and kicks up a little on each shot. Walking goes at
// `pace` units per second, with a footstep sound every 0.8 units. A hit plays one of the "Hit"
// sounds and remembers where the shot came from; the feedback component shows it.
//
// Everything but the finish contact stands still while the in-game menu is not playing.
// The health bar and the counter are the in-game menu's "HealthBar" slider and "KillCounter"
// label unless the scene sets XP and Prots.

#include "platform/animation/Animator.h"
#include "platform/core/Math.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Widgets.h"

#include <string>
#include <vector>

class Player : public engine::Component {
public:
    bool forw = false;    // the forward button is held
    bool back = false;    // the back button is held
    bool shoot = false;   // a shot was requested and not yet handed to the animation
    float x = 0;          // view pitch, degrees
    float y = 0;          // view yaw, degrees
    engine::animation::Animator* Anim = nullptr;  // the weapon's animator, with a trigger "shoot"
    engine::Object* PulaPr = nullptr;     // the bullet template
    engine::Object* Vilet = nullptr;      // the muzzle
    engine::UISlider* XP = nullptr;       // the health bar
    engine::Object* Eff = nullptr;        // the muzzle-flash template
    engine::Object* FlashAt = nullptr;    // where the flash shows (the drawn gun's muzzle); none: at Vilet
    engine::Object* Finish = nullptr;     // hidden until the goal is met
    engine::UILabel* Prots = nullptr;     // the kill counter label
    float prot = 0;                       // enemies killed so far (each counts once)
    static constexpr int kDefaultGoal = 9;
    int goal = kDefaultGoal;              // kills that open the finish; --check-content wants as many enemies
    std::vector<engine::OperationBinding> OnHit;  // called after each Damage (a camera rock, a flash)
    float pace = 1;                       // walking speed, units per second
    float lookSpeed = 0;                  // degrees per point of finger movement; 0: the settings'
    float kickDegrees = 1.6f;             // how far a shot kicks the view up

    void onStart() override;
    void onFrame() override;
    void onContactStarted(const engine::Collision& c) override;

    void OnForward() { forw = true; }
    void OffForward() { forw = false; }
    void OnBack() { back = true; }
    void OffBack() { back = false; }
    void OnShoot() { shoot = true; }
    void Shooting();
    void Reload();
    void Damage(float damag);
    // A bullet fired from `from` hit the player (before its Damage): where the red flash points.
    void HitFrom(engine::Vec3 from);
    // A bullet of the player's struck an enemy.
    void LandedHit(bool killed);

    static float ClampAngle(float angle, float min, float max);

    // The health bar's value, 0..1 (kept by the player itself when the level has no bar).
    float health() const;
    // What the kill counter label shows.
    const std::string& protsText() const { return protsText_; }
    // Feedback: hits taken and the yaw (degrees, relative to the view, + to the right) of the
    // last one; hits landed; shots fired.
    int hitsTaken() const { return hitsTaken_; }
    float lastHitBearing() const { return lastHitBearing_; }
    int hitsLanded() const { return hitsLanded_; }
    int shotsFired() const { return shotsFired_; }
    float kick() const { return kick_; }

private:
    void rotateView();
    void swipe(int touch);

    int i = 0;
    float health_ = 1;
    std::string protsText_;
    int hitsTaken_ = 0, hitsLanded_ = 0, shotsFired_ = 0;
    float lastHitBearing_ = 0;
    float kick_ = 0;
    float stepDistance_ = 0;
};

// "3" for 3, "2.5" for 2.5: the shortest decimal form of a count.
std::string shortestDecimal(float value);

void registerPlayer(engine::Registry& registry);
