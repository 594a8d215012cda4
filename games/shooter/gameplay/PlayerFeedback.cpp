/*
 * Polls the player's hit counters every frame instead of being called on a hit: a counter that
 * differs from the last value seen restarts a countdown, and the countdowns decide when the
 * marker, flash and arrow are active. onStart must run first, since it finds the player and the
 * widgets that onFrame uses. MortarWarning stands apart and switches its object's arc preview by
 * distance.
 */
#include "gameplay/PlayerFeedback.h"

#include "gameplay/LevelLink.h"
#include "gameplay/Player.h"
#include "gameplay/RunRecord.h"
#include "gameplay/SplineMove.h"
#include "localization/LocalizedLabel.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

#include <algorithm>
#include <cmath>

engine::UIWidget* PlayerFeedback::widget(const char* name) const {
    engine::Object* o = engine().find(name);
    return o ? o->getComponent<engine::UIWidget>() : nullptr;
}

void PlayerFeedback::onStart() {
    player_ = object().getComponent<Player>();
    marker_ = widget("HitMarker");
    flash_ = widget("DamageFlash");
    arrow_ = widget("DamageArrow");
    objective_ = widget("NotifyText");
    for (engine::UIWidget* w : {marker_, flash_, arrow_})
        if (w) w->object().setActive(false);
    // Starting from the counters' present values keeps hits made before this point from showing as
    // new ones.
    if (player_) {
        seenTaken_ = player_->hitsTaken();
        seenLanded_ = player_->hitsLanded();
    }
    // The first level of the build list starts a run.
    const auto& list = engine().buildList();
    // With fewer than three entries no level is known as the first, and -1 stands in for its
    // index.
    const int first = list.size() > 2 ? list[2].index : -1;
    if (engine().activeSceneIndex() == first) RunRecord::startRun();
}

void PlayerFeedback::place(engine::UIWidget& w, float bearingDegrees) const {
    // A bearing of 0 is straight up and 90 is to the right: with the radius at 150, 90 degrees
    // gives cx 150 and cy 0, so the 44-unit square spans 128 to 172 across.
    const float a = bearingDegrees * 3.14159265f / 180;
    const int cx = static_cast<int>(std::lround(std::sin(a) * arrowRadius));
    const int cy = static_cast<int>(std::lround(std::cos(a) * arrowRadius));
    const int half = 22;
    w.left = {0.5f, cx - half};
    w.right = {0.5f, cx + half};
    w.bottom = {0.5f, cy - half};
    w.top = {0.5f, cy + half};
}

void PlayerFeedback::onFrame() {
    if (!player_) return;
    const float dt = engine::time().deltaTime;
    if (player_->hitsLanded() != seenLanded_) {
        seenLanded_ = player_->hitsLanded();
        markerLeft_ = markerSeconds;
    }
    if (player_->hitsTaken() != seenTaken_) {
        seenTaken_ = player_->hitsTaken();
        flashLeft_ = flashSeconds;
        if (arrow_) place(*arrow_, player_->lastHitBearing());
    }
    markerLeft_ = std::max(0.0f, markerLeft_ - dt);
    flashLeft_ = std::max(0.0f, flashLeft_ - dt);
    if (marker_) marker_->object().setActive(markerLeft_ > 0);
    // Falls from 1 to 0 over the flash; the test avoids dividing by a flashSeconds of 0.
    const float fade = flashSeconds > 0 ? flashLeft_ / flashSeconds : 0;
    if (flash_) {
        flash_->object().setActive(flashLeft_ > 0);
        flash_->color.a = flashAlpha * fade;
    }
    if (arrow_) {
        arrow_->object().setActive(flashLeft_ > 0);
        // Stays at full strength while fade is at least 2/3, so with 0.45 s the arrow starts to
        // fade only after 0.15 s.
        arrow_->color.a = std::min(1.0f, fade * 1.5f);
    }
    // The latch makes this a one-time change, so text set on the label later is not overwritten
    // from here.
    if (!finishShown_ && player_->Finish && player_->Finish->activeSelf()) {
        finishShown_ = true;
        if (auto* label = dynamic_cast<LocalizedLabel*>(objective_)) {
            label->keyString = "[find_exit]";
            label->text = label->Localize("[find_exit]");
            label->color = {0.55f, 1.0f, 0.6f, 1.0f};
        }
    }
}

void MortarWarning::onFrame() {
    engine::Object* p = engine().find("player");
    auto* arc = object().getComponent<SplineMove>();
    if (!p || !arc) return;
    const bool inRange = engine::distance(p->transform().position(), transform().position()) <= range;
    // Acts on a change only; showing_ starts false, so HidePreview is first called once the player
    // has been in range and left.
    if (inRange == showing_) return;
    showing_ = inRange;
    if (inRange) arc->ShowPreview();
    else arc->HidePreview();
}

void registerPlayerFeedback(engine::Registry& r) {
    r.add<PlayerFeedback>("PlayerFeedback", "What the player sees of a hit: a hit marker, a red flash and an arrow to the shooter")
        .field("markerSeconds", &PlayerFeedback::markerSeconds, "How long the hit marker shows, in seconds")
        .field("flashSeconds", &PlayerFeedback::flashSeconds, "How long the red flash takes to fade, in seconds")
        .field("flashAlpha", &PlayerFeedback::flashAlpha, "The flash's strength at the hit, 0..1")
        .field("arrowRadius", &PlayerFeedback::arrowRadius, "Distance from the screen's centre to the damage arrow, in UI units");
    r.add<MortarWarning>("MortarWarning", "Shows the arc preview of the object's SplineMove while the player is within range")
        .field("range", &MortarWarning::range, "Distance from the player within which the arc shows, in units");
}
