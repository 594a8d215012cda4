#pragma once
// The scene components the renderer draws. They hold plain data that a scene file sets; the
// renderer reads them after each frame (DrawList.h). A level designer writes, for example:
//
//   {"name": "Wall", "position": [0, 1.5, 10], "scale": [20, 3, 0.5], "components": [
//     {"type": "MeshRenderer", "fields": {"shape": "box", "color": [0.45, 0.5, 0.6], "texture": "Textures/wall",
//                                         "textureScale": [0.5, 0.5], "tileByMetre": true}}]}
//   {"name": "Camera", "position": [0, 1.7, 0], "components": [
//     {"type": "Camera", "fields": {"fieldOfView": 60, "clearColor": [0.6, 0.75, 0.9], "skyColor": [0.3, 0.5, 0.85],
//                                   "fogEnd": 80}}]}
//   {"name": "Sun", "components": [
//     {"type": "DirectionalLight", "fields": {"direction": [-0.4, -1, 0.3], "ambient": [0.35, 0.38, 0.45]}}]}
//
// A mesh is a unit-size primitive centred on its object and sized by the object's world scale;
// children of an object make composite models. The camera looks along its object's forward axis
// (+Z); fog fades what lies between fogStart and fogEnd to the sky behind it. The sky is the clear
// colour at the horizon, turning to skyColor overhead (a sky colour of alpha 0: one flat colour).
// The directional light casts shadows from every mesh that has castShadows on.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {

// For a component's advise step (Reflection.h): a note on `field` when `path` names no image
// resource, with the closest image of that folder when the name looks misspelt.
void adviseImage(const std::string& path, const char* field, std::vector<CheckError>& out);

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, Quad };

template <>
struct EnumNames<MeshShape> {
    static constexpr std::pair<const char*, MeshShape> values[] = {
        {"box", MeshShape::Box},           {"sphere", MeshShape::Sphere}, {"capsule", MeshShape::Capsule},
        {"cylinder", MeshShape::Cylinder}, {"plane", MeshShape::Plane},   {"quad", MeshShape::Quad},
    };
};

const char* meshShapeName(MeshShape shape);

// A primitive drawn in a colour, or with an image resource ("Image/crate") multiplied by it.
// Plane: 1 x 1 in X and Z, facing up. Quad: 1 x 1 in X and Y, facing -Z (towards a camera that
// looks along +Z). Box, sphere, capsule and cylinder fill the unit cube (the capsule is 2 high).
// The texture repeats: its coordinates are multiplied by textureScale and moved by textureOffset
// (a script that moves the offset scrolls the surface). With tileByMetre the scale counts repeats
// per metre of each face, so a long wall shows more bricks than a short one, not longer ones.
class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    Color color{1, 1, 1, 1};
    std::string texture;  // empty: colour only
    Vec2 textureScale{1, 1};
    Vec2 textureOffset{0, 0};
    bool tileByMetre = false;
    bool castShadows = true;
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    // A screen narrower than this width:height widens the vertical field so that the width seen
    // stays what it is at this aspect (a phone turned upright sees as far left and right as held
    // sideways); 0: the vertical field is kept.
    float keepWidthBelowAspect = 0;
    float nearPlane = 0.1f;
    float farPlane = 200;
    Color clearColor{0.62f, 0.74f, 0.86f, 1};  // the sky at the horizon, and the fog
    Color skyColor{0, 0, 0, 0};                // the sky overhead; alpha 0: the clear colour everywhere
    bool main = true;        // the main camera is drawn; else the first camera
    float fogStart = 30;
    float fogEnd = 120;
};

class DirectionalLight : public Component {
public:
    Vec3 direction{-0.4f, -1, 0.3f};  // where the light travels, in world axes
    Color color{1, 1, 1, 1};
    float intensity = 1;
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    bool shadows = true;
};

// Registers "MeshRenderer", "Camera" and "DirectionalLight" with their fields.
void registerRenderComponents(Registry& registry);

}  // namespace engine
