#include "platform/physics/ShapeDistance.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

// Doubles inside, so that the differences of nearby points keep their digits.
struct D3 {
    double x = 0, y = 0, z = 0;
    D3 operator+(D3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(D3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
D3 d3(engine::Vec3 v) { return {v.x, v.y, v.z}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr double kTiny = 1e-18;

// The ends of a point or segment core.
void ends(const ShapeCore& s, D3& from, D3& to) {
    const D3 c = d3(s.centre);
    if (s.kind == ShapeCore::Kind::Point) {
        from = to = c;
        return;
    }
    const D3 along = d3(s.axes[1]) * static_cast<double>(s.half.y);
    from = c - along;
    to = c + along;
}

// Squared distance between segments [p1, q1] and [p2, q2] (either may be a point).
double segmentSegment2(D3 p1, D3 q1, D3 p2, D3 q2) {
    const D3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    double s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) return dot(r, r);
    if (a <= kTiny) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = dot(d1, d2);
            const double denom = a * e - b * b;
            s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const D3 gap = (p1 + d1 * s) - (p2 + d2 * t);
    return dot(gap, gap);
}

// Squared distance between the segment a + t·d (t in 0..1) and the box |x_i| <= h_i, all in the
// box's frame. Outside the box each axis adds its excess squared, and the excess of one axis is
// linear in t between the points where the segment crosses that axis's two faces; so the squared
// distance is a quadratic between those crossings (at most six), whose least value on each piece
// is found directly.
double segmentBox2(D3 a, D3 d, D3 h) {
    double cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) <= kTiny) continue;
        for (double face : {-h[i], h[i]}) {
            const double t = (face - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    for (int i = 2; i < n - 1; ++i)  // at most six cuts: insertion sort
        for (int j = i; j > 1 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    double best = INFINITY;
    for (int k = 0; k + 1 < n; ++k) {
        const double t0 = cuts[k], t1 = cuts[k + 1];
        const double mid = (t0 + t1) / 2;
        // On this piece each axis is below, inside or above its slab: excess = e0 + e1·t.
        double e0[3], e1[3];
        double sumAB = 0, sumBB = 0;
        for (int i = 0; i < 3; ++i) {
            const double p = a[i] + d[i] * mid;
            if (p > h[i]) {
                e0[i] = a[i] - h[i];
                e1[i] = d[i];
            } else if (p < -h[i]) {
                e0[i] = a[i] + h[i];
                e1[i] = d[i];
            } else {
                e0[i] = e1[i] = 0;
            }
            sumAB += e0[i] * e1[i];
            sumBB += e1[i] * e1[i];
        }
        const double t = sumBB > kTiny ? std::clamp(-sumAB / sumBB, t0, t1) : t0;
        double f = 0;
        for (int i = 0; i < 3; ++i) {
            const double x = e0[i] + e1[i] * t;
            f += x * x;
        }
        best = std::min(best, f);
        if (best <= 0) break;
    }
    return best;
}

D3 inFrame(const ShapeCore& box, D3 p) {
    const D3 r = p - d3(box.centre);
    return {dot(r, d3(box.axes[0])), dot(r, d3(box.axes[1])), dot(r, d3(box.axes[2]))};
}

}  // namespace

ShapeCore ShapeCore::point(engine::Vec3 centre, float radius) {
    ShapeCore s;
    s.kind = Kind::Point;
    s.centre = centre;
    s.margin = radius;
    return s;
}

ShapeCore ShapeCore::segment(engine::Vec3 centre, engine::Vec3 axis, float halfLength, float radius) {
    ShapeCore s;
    s.kind = Kind::Segment;
    s.centre = centre;
    s.axes[1] = axis;
    s.half = {0, halfLength, 0};
    s.margin = radius;
    return s;
}

ShapeCore ShapeCore::box(engine::Vec3 centre, const engine::Vec3 (&axes)[3], engine::Vec3 coreHalfExtents, float margin) {
    ShapeCore s;
    s.kind = Kind::Box;
    s.centre = centre;
    for (int i = 0; i < 3; ++i) s.axes[i] = axes[i];
    s.half = coreHalfExtents;
    s.margin = margin;
    return s;
}

bool hasClosedForm(const ShapeCore& a, const ShapeCore& b) {
    return a.kind != ShapeCore::Kind::Box || b.kind != ShapeCore::Kind::Box;
}

float coreDistance(const ShapeCore& a, const ShapeCore& b) {
    if (a.kind == ShapeCore::Kind::Box && b.kind != ShapeCore::Kind::Box) return coreDistance(b, a);
    if (a.kind == ShapeCore::Kind::Box) return NAN;  // no closed form (hasClosedForm)
    D3 from, to;
    ends(a, from, to);
    if (b.kind != ShapeCore::Kind::Box) {
        D3 from2, to2;
        ends(b, from2, to2);
        return static_cast<float>(std::sqrt(segmentSegment2(from, to, from2, to2)));
    }
    const D3 start = inFrame(b, from);
    const D3 end = inFrame(b, to);
    return static_cast<float>(std::sqrt(segmentBox2(start, end - start, d3(b.half))));
}

}  // namespace engine::physics
