#pragma once
// The first-person player of a level: walks forward and back while the on-screen buttons are
// held, turns the view by swipes (pitch clamped to ±40 degrees, yaw to ±720), fires through its
// weapon's animation (whose clip calls Shooting and Reload), carries the health bar that enemy
// bullets lower, counts kills on a label "n/9", shows the finish after nine kills, and reports the
// win (touching the finish) and the loss (health used up) to the in-game menu. Its object is
// named "player" (bullets find it by that name) and tagged "Player"; it needs a Collider.
//
// Everything but the finish contact stands still while the in-game menu is not playing.
// The health bar and the counter are the in-game menu's "HealthBar" slider and "KillCounter"
// label unless the scene sets XP and Prots.

#include "platform/animation/Animator.h"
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
    animation::Animator* Anim = nullptr;  // the weapon's animator, with a trigger "shoot"
    engine::Object* PulaPr = nullptr;     // the bullet template
    engine::Object* Vilet = nullptr;      // the muzzle
    engine::UISlider* XP = nullptr;       // the health bar
    engine::Object* Eff = nullptr;        // the muzzle-flash template
    engine::Object* Finish = nullptr;     // hidden until nine kills
    engine::UILabel* Prots = nullptr;     // the kill counter label
    float prot = 0;                       // enemies killed so far (each counts once)
    std::vector<engine::OperationBinding> OnHit;  // called after each Damage (a camera rock, a flash)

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

    static float ClampAngle(float angle, float min, float max);

    // The health bar's value, 0..1 (kept by the player itself when the level has no bar).
    float health() const;
    // What the kill counter label shows.
    const std::string& protsText() const { return protsText_; }

private:
    void rotateView();
    void swipe(int touch);

    int i = 0;
    float health_ = 1;
    std::string protsText_;
};

// "3" for 3, "2.5" for 2.5: the shortest decimal form of a count.
std::string shortestDecimal(float value);

void registerPlayer(engine::Registry& registry);
