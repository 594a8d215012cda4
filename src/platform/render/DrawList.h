#pragma once
// What one frame draws of the 3D scene, built on the CPU from the engine's objects before any
// OpenGL call: the view (main camera, light, fog) and the meshes in render order.
//
//   engine::DrawListBuilder builder;        // keep it: it numbers the materials it has seen
//   engine::DrawList list;
//   builder.build(engine, width, height, list);
//   for (const engine::DrawItem& item : list.items) ...   // opaque in runs of one shape and
//                                                          // material, the run nearest the eye first
//                                                          // and near to far inside a run (what is
//                                                          // out of view after the rest); then
//                                                          // translucent, far to near
//
// The camera drawn is the first active main camera, else the first active camera; without one,
// hasCamera is false and nothing of the scene is drawn. Without a light a default one is used.
// Matrices are column-major, OpenGL conventions (the view looks down -Z of eye space).

#include "platform/core/Math.h"
#include "platform/render/RenderComponents.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

class Engine;

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The point transformed, divided by w.
    Vec3 transformPoint(Vec3 p) const;
};

struct DrawItem {
    MeshShape shape = MeshShape::Box;
    int material = 0;    // 0: colour only; else DrawListBuilder::texturePath(material)
    bool translucent = false;
    bool castsShadow = true;
    bool tileByMetre = false;
    // Its world box reaches into the camera's view; the main pass skips the rest (which may still
    // cast shadows into it). Inside a run the visible items come first.
    bool visible = true;
    float depth = 0;     // distance along the camera's forward axis
    float nearest = 0;   // distance from the eye to the mesh's bounding box (0 inside it)
    // The mesh component drawn, the same from frame to frame while it lives (the renderer keeps
    // what did not move between frames); null: not the same as any other frame's.
    const void* source = nullptr;
    Mat4 model;
    Color color;
    Vec2 uvScale{1, 1}, uvOffset{0, 0};
};

struct DrawView {
    bool hasCamera = false;
    int width = 1, height = 1;
    // Window rows at the bottom that the 2D layer covers with opaque fills this frame (a banner
    // strip): the scene is not drawn there. Set by whoever draws both (GlCanvas::opaqueBottomRows).
    int coveredBottomRows = 0;
    Mat4 view, projection;
    Vec3 eye;
    Mat4 inverseViewProjection;           // clip space back to the world (the sky's directions)
    Color clearColor{0.08f, 0.09f, 0.11f, 1};
    Color skyColor{0, 0, 0, 0};            // overhead; alpha 0: no gradient
    float fogStart = 30, fogEnd = 120;
    Vec3 lightDirection{-0.4f, -1, 0.3f};  // normalised, where the light travels
    Color lightColor{1, 1, 1, 1};          // colour times intensity
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    // The light's view of the shadow casters near the eye: world to its clip space. Only set when
    // the light casts shadows and some opaque mesh casts one.
    bool shadows = false;
    Mat4 shadowMatrix;
    float shadowTexelWorld = 0;            // the world size of one texel of a 1024 map (bias)
};

struct DrawList {
    DrawView view;
    std::vector<DrawItem> items;
};

class DrawListBuilder {
public:
    // How far from the eye shadows reach, at most (the fog hides what lies further).
    float shadowDistance = 60;

    void build(const Engine& engine, int width, int height, DrawList& out);
    // The texture resource of a material number (empty for 0).
    const std::string& texturePath(int material) const;

private:
    int materialOf(const std::string& texture);
    std::map<std::string, int, std::less<>> materials_;
    std::vector<std::string> paths_{std::string()};
};

}  // namespace engine
