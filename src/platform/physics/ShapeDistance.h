#pragma once
// Distances between the convex shapes of the collision world, in closed form: the touch test of
// every pair in every physics step, without the iterative search of a general convex solver.
//
// Each shape is a core grown by a margin, as the collision library models it: a sphere is a point
// grown by its radius, a capsule a segment grown by its radius, a box a smaller box grown by the
// box's margin (so its edges and corners are rounded by that margin). The distance of two shapes
// is the distance of their cores less both margins; below 0 they overlap.
//
//   const engine::physics::ShapeCore a = engine::physics::ShapeCore::segment(centre, axisY, halfLength, radius);
//   const engine::physics::ShapeCore b = engine::physics::ShapeCore::box(centre, axes, coreHalfExtents, margin);
//   if (engine::physics::hasClosedForm(a, b) && engine::physics::shapeDistance(a, b) < 0.01f) ...  // touching
//
// Box against box has no closed form here (hasClosedForm is false): ask the library for those.

#include "platform/core/Math.h"

namespace engine::physics {

struct ShapeCore {
    enum class Kind { Point, Segment, Box };
    Kind kind = Kind::Point;
    engine::Vec3 centre;
    // The shape's own axes in the world, unit length. A segment lies along axes[1].
    engine::Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Box: the core's half extents along the axes. Segment: half its length, in y.
    engine::Vec3 half;
    float margin = 0;

    static ShapeCore point(engine::Vec3 centre, float radius);
    static ShapeCore segment(engine::Vec3 centre, engine::Vec3 axis, float halfLength, float radius);
    static ShapeCore box(engine::Vec3 centre, const engine::Vec3 (&axes)[3], engine::Vec3 coreHalfExtents, float margin);
};

bool hasClosedForm(const ShapeCore& a, const ShapeCore& b);

// The distance between the cores (0 when they overlap). Requires hasClosedForm(a, b).
float coreDistance(const ShapeCore& a, const ShapeCore& b);

// The distance between the shapes: negative when they overlap (no depth: -(a.margin + b.margin)
// at most, reached when the cores meet).
inline float shapeDistance(const ShapeCore& a, const ShapeCore& b) { return coreDistance(a, b) - a.margin - b.margin; }

}  // namespace engine::physics
