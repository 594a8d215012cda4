/*
 * Follows a target in two stages: onStart settles both end points and builds the curve once, then
 * onFrame compares the target with its last recorded position and rebuilds on a change. The
 * markers are a separate layer, moved along the curve only while the preview is on and parked when
 * it is hidden. changeBezier reads startPos and targetPos, so both are refreshed before it is
 * called.
 */
#include "gameplay/SplineMove.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"

#include <typeinfo>

namespace {

// Two points count as one when they are closer than 1e-5 (squared distance below 1e-10).
bool same(engine::Vec3 p, engine::Vec3 q) {
    const engine::Vec3 d = p - q;
    return engine::dot(d, d) < 1e-10f;
}

}  // namespace

engine::Vec3 Bezier3::GetPoint(float t) const {
    const float u = 1 - t;
    return a * (u * u) + b * (2 * t * u) + c * (t * t);
}

engine::Vec3 SplineMove::targetNow() const { return target ? target->transform().position() : targetPos; }

// From (0, 0, 0) to (0, 0, 10), with the object at the start, the control point is (0, 5, 5) and
// the arc peaks at 2.5, half as high. The typeid check keeps a curve of a derived class from being
// assigned over as a plain Bezier3.
void SplineMove::changeBezier() {
    const engine::Vec3 own = transform().position();
    const engine::Vec3 d = targetPos - own;
    const float length = d.length();
    const engine::Vec3 p = own + d.normalized() * (length * 0.5f);
    center = p + engine::Vec3::up() * (length / 2);
    // A curve nobody else holds is rewritten in place (a moving target rebuilds it every frame);
    // one that a reader keeps stays as it was, and this component takes a new one.
    if (curve && curve.use_count() == 1 && typeid(*curve) == typeid(Bezier3))
        *curve = Bezier3(startPos, center, targetPos);
    else
        curve = std::make_shared<Bezier3>(startPos, center, targetPos);
    ++builds_;
}

void SplineMove::createMarkers() {
    if (!sphereTemplate) return;
    for (int k = 0; k < SpheresCount; ++k)
        spheres.push_back(&engine().instantiate(*sphereTemplate, kParking, engine::Quat::identity()));
}

void SplineMove::onStart() {
    if (engine().activeSceneIndex() >= 5) SpheresCount = 40;
    // A start object wins; without one, a startPos at the origin counts as unset and the object's
    // own position is used.
    if (start) startPos = start->transform().position();
    else if (same(startPos, {})) startPos = transform().position();
    if (target) targetPos = target->transform().position();
    changeBezier();
    if (displayPreview) createMarkers();
    else isPreviewEnabled = false;
    targetLastPosition = targetNow();
}

void SplineMove::onFrame() {
    if (target) targetPos = target->transform().position();
    if (start && !same(start->transform().position(), startPos)) startPos = start->transform().position();
    const bool moved = !same(targetPos, targetLastPosition);
    if (moved) changeBezier();
    // Leaving here skips the update of targetLastPosition, so a target that moved while the
    // preview was off still counts as moved, and the first frame after ShowPreview places the
    // markers.
    if (!isPreviewEnabled) return;
    if (moved) {
        const int n = static_cast<int>(spheres.size());
        const int tenths = n / 10;
        if (tenths == 0) {
            // Fewer than ten markers leave no spacing to place them by; they stay where they are.
            if (!warnedCount_) engine::log::warning("SplineMove on \"" + object().name() + "\": needs 10 or more markers");
            warnedCount_ = true;
        } else {
            // With 20 markers tenths is 2 and t steps by 0.05, from 0 to 0.95; a count of 15 would
            // step by 0.1 and run past the end, to 1.4.
            for (int k = 0; k < n; ++k) spheres[k]->transform().setPosition(curve->GetPoint(k * 0.1f / tenths));
        }
    }
    targetLastPosition = targetNow();
}

void SplineMove::ShowPreview() {
    // HidePreview parks the markers rather than destroying them, so later calls reuse the same
    // ones.
    if (spheres.empty()) createMarkers();
    isPreviewEnabled = true;
}

void SplineMove::HidePreview() {
    isPreviewEnabled = false;
    for (engine::Object* s : spheres) s->transform().setPosition(kParking);
}

void registerSplineMove(engine::Registry& r) {
    r.add<SplineMove>("SplineMove", "Keeps an arc from a start to a target, optionally shown by markers")
        .field("start", &SplineMove::start, "Object whose position starts the arc (optional: startPos otherwise)")
        .field("startPos", &SplineMove::startPos, "Start of the arc when no start object is set")
        .field("target", &SplineMove::target, "Object whose position ends the arc (optional: targetPos otherwise)")
        .field("targetPos", &SplineMove::targetPos, "End of the arc when no target object is set")
        .field("SpheresCount", &SplineMove::SpheresCount, engine::Limit{10000}, "Number of preview markers, a multiple of 10")
        .field("sphereTemplate", &SplineMove::sphereTemplate, "Template of a preview marker")
        .field("displayPreview", &SplineMove::displayPreview, "Make the markers at start and keep them on the arc")
        .operation("ShowPreview", &SplineMove::ShowPreview)
        .operation("HidePreview", &SplineMove::HidePreview);
}
