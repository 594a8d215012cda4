#pragma once
// An arc for throws and previews: SplineMove keeps a quadratic Bezier curve from a start point to
// a target point, raised above the middle by half the distance, rebuilds it when the target moves,
// and can show it as a row of marker copies. It moves nothing itself; others read `curve`.
//
//   {"type": "SplineMove", "fields": {"target": "Crate", "SpheresCount": 20,
//                                     "sphereTemplate": {"template": "ArcMarker"}, "displayPreview": true}}
//
// Hidden markers wait at (-9999, -9999, -9999). The marker count should be a multiple of 10 (at
// least 10); from build index 5 on it is always 40.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <cstdint>
#include <memory>
#include <vector>

class Bezier3 {
public:
    engine::Vec3 a, b, c;  // start, control, end

    Bezier3() = default;
    Bezier3(engine::Vec3 start, engine::Vec3 control, engine::Vec3 end) : a(start), b(control), c(end) {}
    virtual ~Bezier3() = default;

    // (1 - t)^2 a + 2t(1 - t) b + t^2 c; t is not clamped.
    virtual engine::Vec3 GetPoint(float t) const;
};

class SplineMove : public engine::Component {
public:
    engine::Object* start = nullptr;
    engine::Vec3 startPos;
    engine::Object* target = nullptr;
    engine::Vec3 targetPos;
    std::int32_t SpheresCount = 10;
    std::shared_ptr<Bezier3> curve;
    engine::Object* sphereTemplate = nullptr;
    bool displayPreview = false;

    static constexpr engine::Vec3 kParking{-9999, -9999, -9999};

    void onStart() override;
    void onFrame() override;

    void ShowPreview();
    void HidePreview();

    engine::Vec3 controlPoint() const { return center; }
    const std::vector<engine::Object*>& markers() const { return spheres; }
    int arcBuilds() const { return builds_; }

private:
    void changeBezier();
    void createMarkers();
    engine::Vec3 targetNow() const;

    engine::Vec3 targetLastPosition;
    engine::Vec3 center;
    float timer = 0;
    bool isPreviewEnabled = false;
    std::vector<engine::Object*> spheres;
    int builds_ = 0;
    bool warnedCount_ = false;
};

void registerSplineMove(engine::Registry& registry);
