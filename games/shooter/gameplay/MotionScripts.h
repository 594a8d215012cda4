#pragma once
// Small motion components for level designers; none talks to another component.
//
//   CameraRotator      Rotate() rocks the object about its own Z axis by Angle degrees one way,
//                      then the other, then back to level, at Speed degrees per second, and
//                      vibrates the device once.
//   RotatorScript      spins the object about a world axis through its position (or the centre
//                      of its drawn bounds) at Speed degrees per second.
//   SmoothFollow2D     follows a target in X and Y with a critically damped spring, each physics
//                      step; Z stays.
//   WaterSimpleScript  adds offestValue to its mesh's texture offset each physics step (a
//                      scrolling surface); faster physics steps scroll faster.
//   LifetimeDestroyer  removes its object once it has lived LifeTime seconds.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/render/RenderComponents.h"

#include <cstdint>
#include <memory>

class CameraRotator : public engine::Component {
public:
    float Speed = 0.5f;    // degrees per second
    float Angle = 2;       // degrees
    float Treshold = 1;    // not used by the motion

    void onFrame() override;
    void Rotate();

    bool isRocking() const { return enable; }
    std::int32_t currentMode() const { return mode; }

private:
    bool enable = false;
    std::int32_t mode = 0;
};

class RotatorScript : public engine::Component {
public:
    bool BoundsCenterMode = false;
    float Speed = 1;  // degrees per second
    engine::Vec3 RotateVector{0, 1, 0};

    void onFrame() override;
};

class SmoothFollow2D : public engine::Component {
public:
    engine::Object* target = nullptr;
    float damperX = 0;
    float damperY = 0;

    void onPhysicsStep() override;

    // One step of the critically damped spring from `current` toward `target`.
    static float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

private:
    float curVelX = 0;
    float curVelY = 0;
};

class WaterSimpleScript : public engine::Component {
public:
    engine::Vec2 offestValue;  // added to the texture offset per physics step

    void onStart() override;
    void onPhysicsStep() override;

    // The offset the surface is drawn with: its renderer's (or, on an object that draws nothing,
    // the script's own count).
    engine::Vec2 textureOffset() const { return renderer() ? rend->textureOffset : offset_; }

private:
    // The renderer while it lives (a renderer removed after the start is let go).
    engine::MeshRenderer* renderer() const { return rend && !rendLifetime.expired() ? rend : nullptr; }

    engine::MeshRenderer* rend = nullptr;  // the object's renderer, when it has one
    std::weak_ptr<const void> rendLifetime;
    engine::Vec2 offset_;
};

class LifetimeDestroyer : public engine::Component {
public:
    float LifeTime = 0;  // seconds

    void onFrame() override;

private:
    float timer = 0;
};

// The centre of what the object draws: its renderers' boxes, unit primitives centred on their
// objects and sized by scale; the object's position when it draws nothing.
engine::Vec3 drawnBoundsCenter(const engine::Object& object);

void registerMotionScripts(engine::Registry& registry);
