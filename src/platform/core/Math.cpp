/*
 * Reads Euler angles from a quaternion, blends two rotations and builds one from a direction and
 * an up vector. The functions share no state and lean on normalized() to hold rounding errors
 * down. Input where the general formula breaks down, such as a vertical pitch, nearly equal
 * rotations or parallel vectors, takes a branch of its own.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;

float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // Rounding noise just below zero must not read as a full turn: -0.0001 became 359.9999 above
    // and turns into 0 here.
    if (d >= 359.9995f) d = 0;
    return d;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex = std::asin(sinX);
    float ey, ez;
    if (std::fabs(sinX) > 0.9999f) {
        // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
        ey = std::atan2(2.0f * (q.w * q.y - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0;
    } else {
        ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {wrapDegrees(ex * kRadToDeg), wrapDegrees(ey * kRadToDeg), wrapDegrees(ez * kRadToDeg)};
}

Quat slerp(Quat a, Quat b, float t) {
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation, so flipping b keeps the blend on the shorter arc.
    if (d < 0) {
        b = {-b.w, -b.x, -b.y, -b.z};
        d = -d;
    }
    // sin(theta) nears 0 here and the weights below would divide by it. The branch also keeps a d
    // rounded above 1 away from acos.
    if (d > 0.9995f) {
        Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        return r.normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quat{a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb}.normalized();
}

Quat Quat::lookRotation(Vec3 forwardDir, Vec3 upDir) {
    Vec3 f = forwardDir.normalized();
    if (f.length() < 1e-6f) return identity();
    Vec3 r = cross(upDir, f).normalized();
    // With upDir parallel to f, Z stands in: looking straight up gives r = (-1, 0, 0) and u = (0,
    // 0, 1).
    if (r.length() < 1e-6f) r = cross(Vec3{0, 0, 1}, f).normalized();
    if (r.length() < 1e-6f) r = Vec3::right();
    Vec3 u = cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // The branches keep the divisor s away from zero. A half turn about Y has trace -1 and m11 =
    // 1, so the third one gets s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
    }
    return q.normalized();
}

}  // namespace engine
