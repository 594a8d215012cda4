/*
 * Moves, spins, scrolls or removes objects a little at a time from frame and physics-step
 * callbacks. Components that need memory between callbacks (a rocking phase, spring velocities, a
 * texture offset, an elapsed time) each keep their own, so instances do not affect one another.
 * The renderer lookup serves both the bounds centre that RotatorScript can turn about and
 * WaterSimpleScript, which does it once at start.
 */
#include "gameplay/MotionScripts.h"

#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"

#include <algorithm>
#include <cmath>

namespace {

// Component types that draw a unit primitive on their object.
bool drawsPrimitive(const engine::Component& c) { return c.typeName() == "MeshRenderer"; }

engine::Component* rendererOf(const engine::Object& o) {
    for (const auto& c : o.components())
        if (drawsPrimitive(*c)) return c.get();
    return nullptr;
}

// Widens lo..hi in place by the object's box. Until `any` is true the two hold no meaningful
// value, so the first corner seeds both; an inactive object adds nothing.
void growBounds(const engine::Object& o, engine::Vec3& lo, engine::Vec3& hi, bool& any) {
    if (!o.activeInHierarchy()) return;
    if (rendererOf(o)) {
        const engine::Transform& t = o.transform();
        const engine::Vec3 s = t.lossyScale();
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner pick the sign on each axis: corner 5 (binary 101) gives
            // (0.5, -0.5, 0.5).
            const engine::Vec3 local{(corner & 1 ? 0.5f : -0.5f), (corner & 2 ? 0.5f : -0.5f), (corner & 4 ? 0.5f : -0.5f)};
            const engine::Vec3 p = t.position() + t.rotation() * engine::scale(s, local);
            if (!any) lo = hi = p;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            any = true;
        }
    }
}

}  // namespace

engine::Vec3 drawnBoundsCenter(const engine::Object& object) {
    engine::Vec3 lo, hi;
    bool any = false;
    growBounds(object, lo, hi, any);
    return any ? (lo + hi) * 0.5f : object.transform().position();
}

void CameraRotator::Rotate() {
    enable = true;
    mode = 1;
    engine::device().vibrate();
}

void CameraRotator::onFrame() {
    if (!enable) return;
    const float dt = engine::time().deltaTime;
    engine::Transform& t = transform();
    const engine::Vec3 axis{0, 0, 1};
    // The rocking angle about the axis it turns on: the roll, 0..360.
    auto angle = [&] { return t.eulerAngles().z; };
    // With Angle 2, mode 1 ends once the roll, which wraps from 0 to just under 360, drops below
    // 358. Mode 2 ends once it exceeds 2; the test for under 180 keeps the 358..360 stretch from
    // counting as past that limit.
    switch (mode) {
    case 1:
        t.setRotation(t.rotation() * engine::Quat::angleAxis(-Speed * dt, axis));
        if (angle() < 360 - Angle) mode = 2;
        break;
    case 2:
        t.setRotation(t.rotation() * engine::Quat::angleAxis(Speed * dt, axis));
        if (angle() < 180 && angle() > Angle) mode = 3;
        break;
    case 3:
        if (angle() > 0 && angle() < 180) t.setRotation(t.rotation() * engine::Quat::angleAxis(-Speed * dt, axis));
        else mode = 4;
        break;
    case 4: enable = false; break;
    default: break;
    }
}

void RotatorScript::onFrame() {
    const engine::Vec3 pivot = BoundsCenterMode ? drawnBoundsCenter(object()) : transform().position();
    // The turn is applied from the left below, which makes RotateVector a world axis. When the
    // pivot is the object's own position the offset is zero, so only the rotation changes.
    const engine::Quat turn = engine::Quat::angleAxis(Speed * engine::time().deltaTime, RotateVector);
    engine::Transform& t = transform();
    t.setPosition(pivot + turn * (t.position() - pivot));
    t.setRotation((turn * t.rotation()).normalized());
}

float SmoothFollow2D::smoothDamp(float c, float t, float& v, float s, float dt) {
    // A smoothing time of 0 would divide by zero below; the floor turns it into a nearly instant
    // catch-up.
    s = std::max(0.0001f, s);
    const float omega = 2 / s;
    const float k = omega * dt;
    // Approximates exp(-k) and stays within 0..1 for any dt from 0 up, so a long step cannot make
    // the spring explode. Starting at rest at 0 toward 10 with s = 1 and dt = 0.02: k = 0.04, e is
    // about 0.961, the result about 0.0075 and v about 0.77.
    const float e = 1 / (1 + k + 0.48f * k * k + 0.235f * k * k * k);
    const float d = c - t;
    const float m = (v + omega * d) * dt;
    v = (v - omega * m) * e;
    float result = t + (d + m) * e;
    // True when the result has passed the target as seen from the starting side; it then lands on
    // the target and drops its velocity instead of swinging beyond.
    if ((t - c > 0) == (result > t)) {
        result = t;
        v = 0;
    }
    return result;
}

void SmoothFollow2D::onPhysicsStep() {
    if (!target) return;
    const float dt = engine::time().deltaTime;  // the physics interval inside physics steps
    engine::Transform& t = transform();
    const engine::Vec3 here = t.position();
    const engine::Vec3 goal = target->transform().position();
    t.setPosition({smoothDamp(here.x, goal.x, curVelX, damperX, dt), smoothDamp(here.y, goal.y, curVelY, damperY, dt), here.z});
}

void WaterSimpleScript::onStart() {
    rend = dynamic_cast<engine::MeshRenderer*>(rendererOf(object()));
    // The raw pointer cannot tell that its renderer is gone; renderer() tests this token before
    // handing the pointer out.
    if (rend) rendLifetime = engine::lifetimeOf(*rend);
}

void WaterSimpleScript::onPhysicsStep() {
    if (engine::MeshRenderer* r = renderer()) r->textureOffset = r->textureOffset + offestValue;
    else offset_ = offset_ + offestValue;
}

void LifetimeDestroyer::onFrame() {
    // Tested before time is added, and strictly: with LifeTime 0 the first frame compares 0 < 0
    // and the object survives it.
    if (LifeTime < timer) engine().destroy(object());
    else timer += engine::time().deltaTime;
}

void registerMotionScripts(engine::Registry& r) {
    r.add<CameraRotator>("CameraRotator", "Sways the camera gently")
        .field("Speed", &CameraRotator::Speed, "Sway speed, degrees a second")
        .field("Angle", &CameraRotator::Angle, "Sway amplitude, degrees")
        .field("Treshold", &CameraRotator::Treshold, "Kept for older scenes; the sway does not read it")
        .operation("Rotate", &CameraRotator::Rotate);
    r.add<RotatorScript>("RotatorScript", "Turns its object about an axis")
        .field("BoundsCenterMode", &RotatorScript::BoundsCenterMode, "Turn about the centre of the object's bounds instead of its origin")
        .field("Speed", &RotatorScript::Speed, "Turning speed, degrees a second")
        .field("RotateVector", &RotatorScript::RotateVector, "Axis turned about");
    r.add<SmoothFollow2D>("SmoothFollow2D", "Follows a target in X and Y with damping")
        .field("target", &SmoothFollow2D::target, "Object followed in X and Y")
        .field("damperX", &SmoothFollow2D::damperX, "Seconds to catch up sideways (0: at once)")
        .field("damperY", &SmoothFollow2D::damperY, "Seconds to catch up vertically (0: at once)");
    r.add<WaterSimpleScript>("WaterSimpleScript", "Scrolls its renderer's texture (flowing water)").field("offestValue", &WaterSimpleScript::offestValue, "Texture offset added each physics step, so the surface seems to flow");
    r.add<LifetimeDestroyer>("LifetimeDestroyer", "Removes its object after some seconds").field("LifeTime", &LifetimeDestroyer::LifeTime, "Seconds the object lives before it is removed");
}
