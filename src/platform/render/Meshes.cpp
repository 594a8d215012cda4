/*
 * Builds the triangle list of each primitive once, on the first request, and hands out the same
 * stored lists from then on. Round shapes pass a profile to lathe(), which cuts it into triangles;
 * the box passes its corners to triangle(), which settles which way they face; the flat sheets go
 * straight to emit(). Since emit() stamps the builder's current uSpan and vSpan on each vertex, a
 * shape must set its spans before it adds triangles.
 */
#include "platform/render/Meshes.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

struct MeshBuilder {
    std::vector<MeshVertex> vertices;
    Vec3 uSpan{1, 0, 0}, vSpan{0, 1, 0};

    // A triangle of a convex shape around the origin, turned to face away from it.
    void triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
        Vec3 n = cross(b - a, c - a);
        if (n.length() < 1e-7f) return;  // a sliver at a pole
        // The sum of the corners points outwards, so a negative dot means the triangle faces
        // inwards. Swapping two corners together with their uvs reverses the winding, and the
        // normal is negated to match.
        if (dot(n, a + b + c) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
            n = -n;
        }
        emit(a, b, c, ua, ub, uc, n.normalized());
    }
    void emit(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc, Vec3 n) {
        for (auto [p, uv] : std::array<std::pair<Vec3, Vec2>, 3>{{{a, ua}, {b, ub}, {c, uc}}})
            vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {uSpan.x, uSpan.y, uSpan.z}, {vSpan.x, vSpan.y, vSpan.z}});
    }
    // A surface of revolution about Y through the profile points (radius, height), bottom to top.
    void lathe(const std::vector<Vec2>& profile, int segments) {
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            const float u0 = static_cast<float>(i) / static_cast<float>(segments);
            // The last segment ends at u = 1 instead of wrapping to 0, which would squeeze the
            // whole texture backwards into it.
            const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
            for (std::size_t j = 0; j + 1 < profile.size(); ++j) {
                const Vec2 p0 = profile[j], p1 = profile[j + 1];
                const Vec3 a{p0.x * std::cos(a0), p0.y, p0.x * std::sin(a0)};
                const Vec3 b{p0.x * std::cos(a1), p0.y, p0.x * std::sin(a1)};
                const Vec3 c{p1.x * std::cos(a1), p1.y, p1.x * std::sin(a1)};
                const Vec3 d{p1.x * std::cos(a0), p1.y, p1.x * std::sin(a0)};
                // v counts profile points, not length: the cylinder's four points give the bottom
                // cap 0 to 1/3, the side 1/3 to 2/3 and the top cap 2/3 to 1.
                const float v0 = static_cast<float>(j) / static_cast<float>(profile.size() - 1);
                const float v1 = static_cast<float>(j + 1) / static_cast<float>(profile.size() - 1);
                // Where p0 lies on the axis, a and b coincide and triangle() drops this half;
                // where p1 does, c and d coincide and it drops the other.
                triangle(a, b, c, {u0, v0}, {u1, v0}, {u1, v1});
                triangle(a, c, d, {u0, v0}, {u1, v1}, {u0, v1});
            }
        }
    }
};

// Both ends are included, so steps + 1 points come out; steps must be above 0 because it divides.
// (0.5, 0, -90, 90, 8) gives 9 points, 22.5 degrees apart, from (0, -0.5) through (0.5, 0) to (0,
// 0.5).
std::vector<Vec2> arc(float radius, float centreY, float fromDeg, float toDeg, int steps) {
    std::vector<Vec2> out;
    for (int i = 0; i <= steps; ++i) {
        const float t = (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps)) * kPi / 180;
        out.push_back({radius * std::cos(t), centreY + radius * std::sin(t)});
    }
    return out;
}

std::vector<MeshVertex> build(MeshShape shape) {
    MeshBuilder m;
    switch (shape) {
        case MeshShape::Box: {
            // Per face: the axis it faces and the axes its u and v run along.
            constexpr int faces[3][3] = {{0, 2, 1}, {1, 0, 2}, {2, 0, 1}};
            for (const auto& face : faces) {
                const int axis = face[0], ua = face[1], va = face[2];
                float us[3] = {0, 0, 0}, vs[3] = {0, 0, 0};
                us[ua] = 1;
                vs[va] = 1;
                m.uSpan = {us[0], us[1], us[2]};
                m.vSpan = {vs[0], vs[1], vs[2]};
                // One corner order serves both sides because triangle() turns what faces inwards:
                // for axis X the cross product points to -X, so side -0.5 is kept and side 0.5 is
                // swapped.
                for (float side : {-0.5f, 0.5f}) {
                    const auto corner = [&](float s, float t) {
                        float v[3];
                        v[axis] = side;
                        v[ua] = s;
                        v[va] = t;
                        return Vec3{v[0], v[1], v[2]};
                    };
                    const auto uv = [](float s, float t) { return Vec2{s + 0.5f, 0.5f - t}; };
                    const Vec3 a = corner(-0.5f, -0.5f), b = corner(0.5f, -0.5f), c = corner(0.5f, 0.5f),
                               d = corner(-0.5f, 0.5f);
                    m.triangle(a, b, c, uv(-0.5f, -0.5f), uv(0.5f, -0.5f), uv(0.5f, 0.5f));
                    m.triangle(a, c, d, uv(-0.5f, -0.5f), uv(0.5f, 0.5f), uv(-0.5f, 0.5f));
                }
            }
            break;
        }
        case MeshShape::Sphere:
            // One u goes once round a shape of diameter 1, a length of pi.
            m.uSpan = {kPi, 0, 0};
            m.lathe(arc(0.5f, 0, -90, 90, 8), 14);
            break;
        case MeshShape::Cylinder:
            m.uSpan = {kPi, 0, 0};
            m.lathe({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, 14);
            break;
        case MeshShape::Capsule: {
            // The lower arc ends at (0.5, -0.5) and the upper one starts at (0.5, 0.5); lathe()
            // joins the two points into the straight side.
            std::vector<Vec2> profile = arc(0.5f, -0.5f, -90, 0, 4);
            for (Vec2 p : arc(0.5f, 0.5f, 0, 90, 4)) profile.push_back(p);
            m.uSpan = {kPi, 0, 0};
            m.vSpan = {0, 2, 0};
            m.lathe(profile, 14);
            break;
        }
        case MeshShape::Plane:
            // The sheet passes through the origin, where the outward test of triangle() would
            // always give 0, so the winding and normal are written out by hand.
            m.vSpan = {0, 0, 1};
            m.emit({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0, 0}, {0, 1}, {1, 1}, {0, 1, 0});
            m.emit({-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 0}, {1, 1}, {1, 0}, {0, 1, 0});
            break;
        case MeshShape::Quad:
            // Seen from -Z with +X to the right and +Y up; image rows run top to bottom.
            m.emit({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 0, -1});
            m.emit({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0, -1});
            break;
    }
    return m.vertices;
}

}  // namespace

const std::vector<MeshVertex>& primitiveMesh(MeshShape shape) {
    // The list is indexed by the enum's value, so its order must match MeshShape, and a new shape
    // needs an entry here and a larger array size.
    static const std::array<std::vector<MeshVertex>, 6> meshes{build(MeshShape::Box),      build(MeshShape::Sphere),
                                                               build(MeshShape::Capsule),  build(MeshShape::Cylinder),
                                                               build(MeshShape::Plane),    build(MeshShape::Quad)};
    return meshes[static_cast<std::size_t>(shape)];
}

}  // namespace engine
