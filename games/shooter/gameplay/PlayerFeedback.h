#pragma once
// What the player sees answer its actions, on the in-game menu's HUD: a hit marker at the
// crosshair when one of its bullets strikes an enemy, a red flash and an arrow toward the shot
// when it is hit, and the objective's text once the finish has opened ("[find_exit]"). It also
// starts the run's record (RunRecord.h) in the first level. Sits on the player's object; finds its
// widgets by name (they come with the in-game menu's template) and leaves out what the level lacks.
//
//   {"type": "PlayerFeedback"}   // widgets "HitMarker", "DamageFlash", "DamageArrow", "NotifyText"

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Widgets.h"

#include <string>

class Player;

class PlayerFeedback : public engine::Component {
public:
    float markerSeconds = 0.18f;  // how long the hit marker shows
    float flashSeconds = 0.45f;   // how long the red flash takes to fade
    float flashAlpha = 0.38f;     // the flash's strength at the hit
    int arrowRadius = 150;        // units from the screen's centre to the damage arrow

    void onStart() override;
    void onFrame() override;

    // Seconds left of the marker and the flash (0: not showing).
    float markerLeft() const { return markerLeft_; }
    float flashLeft() const { return flashLeft_; }

private:
    engine::UIWidget* widget(const char* name) const;
    void place(engine::UIWidget& w, float bearingDegrees) const;

    Player* player_ = nullptr;
    engine::UIWidget* marker_ = nullptr;
    engine::UIWidget* flash_ = nullptr;
    engine::UIWidget* arrow_ = nullptr;
    engine::UIWidget* objective_ = nullptr;
    int seenTaken_ = 0, seenLanded_ = 0;
    float markerLeft_ = 0, flashLeft_ = 0;
    bool finishShown_ = false;
};

// Shows the arc preview of the SplineMove on its object while the player is within `range`
// units of it, and hides it otherwise.
class MortarWarning : public engine::Component {
public:
    float range = 9;

    void onFrame() override;
    bool showing() const { return showing_; }

private:
    bool showing_ = false;
};

void registerPlayerFeedback(engine::Registry& registry);
