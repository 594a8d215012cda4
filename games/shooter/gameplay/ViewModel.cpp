#include "gameplay/ViewModel.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/render/RenderComponents.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegrees = 3.14159265358979f / 180;

// Half the height of the view at one unit of distance, as the renderer draws the camera on a
// screen of this width:height.
float halfHeightAt(const engine::Camera& c, float aspect) {
    float t = std::tan(std::clamp(c.fieldOfView, 1.0f, 179.0f) * kDegrees / 2);
    if (c.keepWidthBelowAspect > 0 && aspect < c.keepWidthBelowAspect)
        t = std::min(std::tan(179.0f * kDegrees / 2), t * c.keepWidthBelowAspect / aspect);
    return t;
}

const engine::Camera* cameraOf(const engine::Engine& e, const engine::Object* o) {
    if (o) return o->getComponent<engine::Camera>();
    const auto all = e.findComponents<engine::Camera>();
    for (const engine::Camera* c : all)
        if (c->main) return c;
    return all.empty() ? nullptr : all.front();
}

}  // namespace

void ViewModel::onStart() {
    authoredPosition_ = transform().localPosition;
    authoredScale_ = transform().localScale;
    started_ = true;
}

void ViewModel::onFrame() { place(engine::device().screenWidth(), engine::device().screenHeight()); }

void ViewModel::place(int width, int height) {
    if (!started_) onStart();
    engine::Transform& t = transform();
    const engine::Camera* cam = cameraOf(engine(), camera);
    const engine::Object* parent = object().parent();
    if (!cam || !parent || width <= 0 || height <= 0 || authoredAspect <= 0) return;
    // Everything in the parent's frame, from the camera's eye.
    const engine::Vec3 eye = parent->transform().inverseTransformPoint(cam->transform().position());
    const engine::Vec3 a0 = authoredPosition_ - eye + engine::Vec3{authoredScale_.x * anchor.x, authoredScale_.y * anchor.y,
                                                                   authoredScale_.z * anchor.z};
    if (a0.z <= 1e-3f) return;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float h0 = halfHeightAt(*cam, authoredAspect), h = halfHeightAt(*cam, aspect);
    // The anchor on the authored screen, in screen heights from the centre, then in shorter sides:
    // to the right of the centre, and above the bottom edge.
    const float s0 = std::min(authoredAspect, 1.0f), s = std::min(aspect, 1.0f);
    const float right = a0.x / (2 * a0.z * h0) / s0;
    const float above = (a0.y / (2 * a0.z * h0) + 0.5f) / s0;
    // The same on this screen, at the same distance ahead.
    const engine::Vec3 a{right * s * 2 * a0.z * h, (above * s - 0.5f) * 2 * a0.z * h, a0.z};
    const float k = (s * h) / (s0 * h0);  // the size in shorter sides kept
    t.localScale = authoredScale_ * k;
    t.localPosition = eye + a - engine::Vec3{t.localScale.x * anchor.x, t.localScale.y * anchor.y, t.localScale.z * anchor.z};
}

void registerViewModel(engine::Registry& r) {
    r.add<ViewModel>("ViewModel", "Keeps the first-person gun the same size and place on landscape and portrait screens")
        .field("camera", &ViewModel::camera, "The camera the model is seen through (default: the scene's main camera)")
        .field("authoredAspect", &ViewModel::authoredAspect, "Screen width:height at which the model looks as placed in the file")
        .field("anchor", &ViewModel::anchor, "Point of the model, in its own frame, that keeps its place on screen (the barrel's end)");
}
