#pragma once
// The unit primitives as flat-shaded triangle lists (every triangle has its own face normal, the
// low-poly look). Triangles wind counter-clockwise seen from outside in the object's axes.
//
//   for (const engine::MeshVertex& v : engine::primitiveMesh(engine::MeshShape::Sphere)) ...

#include "platform/render/RenderComponents.h"

#include <vector>

namespace engine {

// uSpan and vSpan: how far one unit of u and of v reaches along the object's axes in units of its
// size, so that a texture tiled by the metre scales u by dot(uSpan, size) (MeshRenderer::tileByMetre).
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float uSpan[3];
    float vSpan[3];
};

// Box, sphere and cylinder fill [-0.5, 0.5] on every axis; the capsule is 1 wide and 2 high;
// the plane is 1 x 1 in X and Z facing +Y; the quad is 1 x 1 in X and Y facing -Z. On the box's
// side faces v runs down Y (an image stands upright); on its top and bottom u runs along X, v along Z.
const std::vector<MeshVertex>& primitiveMesh(MeshShape shape);

}  // namespace engine
