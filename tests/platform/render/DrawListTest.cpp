// The frame's draw list: which camera, which light, and the order in which meshes are drawn.
#include "RenderSceneFixture.h"

#include "platform/render/DrawList.h"
#include "platform/render/Meshes.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
using namespace engine;
using engine::test::RenderScene;

// Loads small JSON scenes through the RenderScene fixture and checks what DrawListBuilder::build
// makes of them: the view (camera, fog, light, shadow matrix) and the items in drawing order.
// mesh() and kCamera give single objects that the tests join with commas; names and fields are
// pasted in unescaped, so they must already be valid JSON. Items hold a material number, which the
// builder that made the list turns back into a texture path. The last two tests need no scene and
// check the vertices of the built-in shapes.
std::string mesh(const std::string& name, Vec3 p, const std::string& fields) {
    return "{\"name\": \"" + name + "\", \"position\": [" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
           std::to_string(p.z) + "], \"components\": [{\"type\": \"MeshRenderer\", \"fields\": {" + fields + "}}]}";
}

// One metre up and unrotated, so it looks along +Z and a mesh's z is its distance ahead. There is
// no trailing comma; a scene with more objects adds its own.
const char* kCamera = R"({"name": "Cam", "position": [0, 1, 0], "components": [{"type": "Camera"}]})";

TEST_F(RenderScene, WithoutACameraNothingOfTheSceneIsDrawn) {
    // The mesh stands where a camera at the origin would see it, so the empty list comes from the
    // missing camera and not from culling.
    Engine& e = load(mesh("A", {0, 0, 5}, ""));
    DrawListBuilder builder;
    DrawList list;
    builder.build(e, 640, 480, list);
    EXPECT_FALSE(list.view.hasCamera);
    EXPECT_TRUE(list.items.empty());
}

TEST_F(RenderScene, TheMainCameraIsDrawnElseTheFirstAndItsClearColourAndFogCarryOver) {
    // "Main" is listed second and does not set "main", yet it is chosen: a camera counts as main
    // unless it says otherwise.
    Engine& e = load(R"(
      {"name": "Side", "components": [{"type": "Camera", "fields": {"main": false, "clearColor": [1, 0, 0]}}]},
      {"name": "Main", "components": [{"type": "Camera", "fields": {"clearColor": [0, 0, 1], "fogStart": 5, "fogEnd": 50}}]})");
    DrawListBuilder builder;
    DrawList list;
    builder.build(e, 640, 480, list);
    ASSERT_TRUE(list.view.hasCamera);
    EXPECT_EQ(list.view.clearColor, (Color{0, 0, 1, 1}));
    EXPECT_EQ(list.view.fogStart, 5);
    EXPECT_EQ(list.view.fogEnd, 50);
    e.find("Main")->setActive(false);
    // Builds into the same list again, so the values of the first camera must be replaced, not
    // kept.
    builder.build(e, 640, 480, list);
    EXPECT_EQ(list.view.clearColor, (Color{1, 0, 0, 1})) << "the only active camera is drawn though not main";
}

TEST_F(RenderScene, WhatLiesAheadOfTheCameraProjectsIntoTheViewAndWhatLiesBehindDoesNot) {
    // The camera at (0, 1, 0) turned 90 degrees about Y looks along +X.
    Engine& e = load(R"({"name": "Cam", "position": [0, 1, 0], "rotation": [0, 90, 0], "components": [{"type": "Camera"}]})");
    DrawListBuilder builder;
    DrawList list;
    builder.build(e, 800, 400, list);
    // World to eye space, then through the projection, where the visible range is -1 to 1 on each
    // axis.
    const auto clip = [&](Vec3 world) { return list.view.projection.transformPoint(list.view.view.transformPoint(world)); };
    const Vec3 ahead = clip({10, 1, 0});
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_NEAR(ahead.y, 0, 1e-4);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(clip({10, 1, -2}).x, 0.05f) << "-Z is to the right of a camera looking along +X (left-handed, Y up)";
    EXPECT_GT(clip({10, 3, 0}).y, 0.05f) << "up is up";
    // Checked in eye space because a perspective divide by a negative depth can mirror a point
    // behind the camera back onto the screen.
    EXPECT_GT(list.view.view.transformPoint({-10, 1, 0}).z, 0) << "behind the camera is behind eye space's -Z";
}

TEST_F(RenderScene, MeshesOutsideTheViewAreMarkedAndComeAfterTheVisibleOnesOfTheirRun) {
    // The camera at (0, 1, 0) looks along +Z; unit boxes unless scaled.
    struct Case {
        const char* name;
        Vec3 position;
        float scale;
        bool visible;
    };
    // The cases aim at the box's extent, not its centre. At scale 20 and x = 16 a box spans x from
    // 6 to 26, so it reaches into the view although its centre lies outside; a test of centres
    // alone would drop it. The unit box at x = -12 ends at -11.5 and must be culled.
    const std::vector<Case> cases = {
        {"Ahead", {0, 1, 10}, 1, true},
        {"Behind", {0, 1, -10}, 1, false},
        {"FarToTheRight", {100, 1, 10}, 1, false},
        {"Overhead", {0, 60, 10}, 1, false},
        {"CentreOutsideButReachingIn", {16, 1, 10}, 20, true},
        {"JustOutsideTheLeftEdge", {-12, 1, 10}, 1, false},
        {"BeyondTheFarPlane", {0, 1, 5000}, 1, false},
    };
    std::string objects = kCamera;
    for (const Case& c : cases)
        objects += ",{\"name\": \"" + std::string(c.name) + "\", \"position\": [" + std::to_string(c.position.x) + ", " +
                   std::to_string(c.position.y) + ", " + std::to_string(c.position.z) + "], \"scale\": [" + std::to_string(c.scale) +
                   ", " + std::to_string(c.scale) + ", " + std::to_string(c.scale) + "], \"components\": [{\"type\": \"MeshRenderer\"}]}";
    Engine& e = load(objects);
    DrawListBuilder builder;
    DrawList list;
    builder.build(e, 640, 480, list);
    // Culled meshes stay in the list with visible set to false, so the count is that of all the
    // cases.
    ASSERT_EQ(list.items.size(), cases.size());
    for (const Case& c : cases) {
        const auto& t = e.find(c.name)->transform();
        // Items carry no name here, so each is found by the translation in its model matrix,
        // elements 12, 13 and 14 of the column-major array. This works because no two cases share
        // a position.
        const auto it = std::find_if(list.items.begin(), list.items.end(), [&](const DrawItem& i) {
            return std::abs(i.model.m[12] - t.position().x) < 1e-3f && std::abs(i.model.m[14] - t.position().z) < 1e-3f &&
                   std::abs(i.model.m[13] - t.position().y) < 1e-3f;
        });
        ASSERT_NE(it, list.items.end()) << c.name;
        EXPECT_EQ(it->visible, c.visible) << c.name;
    }
    // One run of plain boxes: the two visible first, whatever their distance.
    EXPECT_TRUE(list.items[0].visible);
    // These two are "Ahead" and "CentreOutsideButReachingIn"; the test leaves their order open and
    // checks just that they precede the culled ones.
    EXPECT_TRUE(list.items[1].visible);
    for (std::size_t i = 2; i < list.items.size(); ++i) EXPECT_FALSE(list.items[i].visible) << i;
}

// Turned upright, a phone sees as far to the sides as held sideways when the camera keeps its
// width; without that the vertical field stays and the sides close in.
TEST_F(RenderScene, ACameraThatKeepsItsWidthSeesAsFarToTheSidesOnATallScreen) {
    struct Case {
        const char* what;
        const char* fields;
        int width, height;
        float edgeX;  // where a point 30 degrees right of ahead lands, -1..1 across the screen
    };
    // Vertical 60 degrees at 16:9 is about 91.5 degrees across: 30 degrees right sits at 0.59.
    const float sideways = std::tan((30.0f * 3.14159265f / 180)) / (std::tan((30.0f * 3.14159265f / 180)) * 16 / 9);
    // The tangents in sideways cancel, which leaves 9 / 16 = 0.5625. The 2.0 of the last case is
    // no exact position: a value above 1 makes the loop check merely that the point is off the
    // screen. With the vertical field kept at 1080 by 2340 it lands at 2340 / 1080, about 2.17.
    const Case cases[] = {
        {"landscape, kept", R"("keepWidthBelowAspect": 1.7778)", 1280, 720, sideways},
        {"portrait, kept", R"("keepWidthBelowAspect": 1.7778)", 1080, 2340, sideways},
        {"portrait, vertical field kept", R"("keepWidthBelowAspect": 0)", 1080, 2340, 2.0f},  // off the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine& e = load(std::string(R"({"name": "Cam", "components": [{"type": "Camera", "fields": {"fieldOfView": 60, )") + c.fields + "}}]}");
        DrawListBuilder builder;
        DrawList list;
        builder.build(e, c.width, c.height, list);
        // At 10 ahead, 30 degrees to the side is tan(30) * 10, about 5.77. The camera has no
        // position or rotation of its own, so world coordinates serve directly.
        const Vec3 p = list.view.projection.transformPoint(list.view.view.transformPoint({std::tan((30.0f * 3.14159265f / 180)) * 10, 0, 10}));
        if (c.edgeX > 1) EXPECT_GT(std::fabs(p.x), 1);
        else EXPECT_NEAR(std::fabs(p.x), c.edgeX, 2e-3f);
    }
}

TEST_F(RenderScene, OpaqueRunsOfOneMaterialGoNearestFirstNearToFarInsideThenTranslucentOnesFarToNear) {
    // FarPlain at 30 is drawn before Brick at 10 because a run of one shape and material stays
    // together and is placed by its nearest mesh, here NearPlain at 3. The glass is translucent
    // through its alpha of 0.5 and follows the opaque runs, farthest first, so that nearer glass
    // blends over what lies behind it.
    Engine& e = load(std::string(kCamera) + "," + mesh("FarPlain", {0, 0, 30}, "") + "," +
                     mesh("NearPlain", {0, 0, 3}, "") + "," + mesh("Brick", {0, 0, 10}, R"("texture": "Image/brick")") +
                     "," + mesh("GlassNear", {0, 0, 4}, R"("color": [1, 1, 1, 0.5])") + "," +
                     mesh("GlassFar", {0, 0, 20}, R"("color": [1, 1, 1, 0.5])") + "," +
                     mesh("Ball", {0, 0, 1}, R"("shape": "sphere")"));
    DrawListBuilder builder;
    DrawList list;
    builder.build(e, 640, 480, list);
    ASSERT_EQ(list.items.size(), 6u);
    // The meshes stand at six different distances, so the depths alone identify them.
    std::vector<float> depths;
    for (const DrawItem& item : list.items) depths.push_back(item.depth);
    // the plain sphere (it reaches nearest), the plain boxes near to far, the textured box, then
    // the glass far to near
    EXPECT_THAT(depths, ::testing::ElementsAre(1, 3, 30, 10, 20, 4));
    // The number is an index the builder gives out: 1 leads back to the brick texture, while 0 has
    // an empty path and serves meshes without a texture.
    EXPECT_EQ(list.items[3].material, 1);
    EXPECT_EQ(builder.texturePath(1), "Image/brick");
    EXPECT_EQ(builder.texturePath(0), "");
    EXPECT_TRUE(list.items[4].translucent);
}

TEST_F(RenderScene, AChildMeshIsPlacedAndSizedByItsWorldTransform) {
    Engine& e = load(std::string(kCamera) + R"(,
      {"name": "Soldier", "position": [2, 0, 10], "rotation": [0, 90, 0], "scale": [2, 2, 2], "children": [
        {"name": "Head", "position": [0, 1, 1], "scale": [0.5, 0.5, 0.5],
         "components": [{"type": "MeshRenderer", "fields": {"shape": "sphere"}}]}]})");
    DrawListBuilder builder;
    DrawList list;
    builder.build(e, 640, 480, list);
    // Soldier has no renderer and adds no item; it contributes just its transform to Head.
    ASSERT_EQ(list.items.size(), 1u);
    const Mat4& m = list.items[0].model;
    // local (0, 1, 1) scaled by 2 and turned to face +X lies at (2 + 2, 2, 10).
    const Vec3 centre = m.transformPoint({0, 0, 0});
    // Step by step: (0, 1, 1) times 2 is (0, 2, 2), the 90 degree turn takes +Z to +X and gives
    // (2, 2, 0), and adding (2, 0, 10) gives (4, 2, 10).
    EXPECT_NEAR(centre.x, 4, 1e-4);
    EXPECT_NEAR(centre.y, 2, 1e-4);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    EXPECT_NEAR(distance(m.transformPoint({0.5f, 0, 0}), centre), 0.5f, 1e-4) << "unit size times world scale 1";
}

TEST_F(RenderScene, ALightSetsDirectionColourTimesIntensityAndAmbient) {
    Engine& e = load(std::string(kCamera) + R"(, {"name": "Sun", "components": [{"type": "DirectionalLight",
        "fields": {"direction": [0, -2, 0], "color": [1, 0.5, 0], "intensity": 2, "ambient": [0.1, 0.2, 0.3]}}]})");
    DrawListBuilder builder;
    DrawList list;
    builder.build(e, 640, 480, list);
    // The direction comes out at unit length: (0, -2, 0) becomes (0, -1, 0).
    EXPECT_EQ(list.view.lightDirection, (Vec3{0, -1, 0}));
    // Intensity 2 doubles red, green and blue, and 2 is not clamped to 1; alpha stays 1. The
    // ambient colour below is not scaled by the intensity.
    EXPECT_EQ(list.view.lightColor, (Color{2, 1, 0, 1}));
    EXPECT_EQ(list.view.ambient, (Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(RenderScene, TheShadowMapTakesTheCastersNearTheEyeAndOnlyWhenTheLightAndAMeshCastShadows) {
    // casterFields goes into all three meshes, so one text can switch off every caster in the
    // scene.
    const auto scene = [&](const std::string& light, const std::string& casterFields) -> Engine& {
        return load(std::string(kCamera) + R"(, {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {)" + light +
                    R"(}}]},
          {"name": "Near", "position": [3, 1, 8], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer", "fields": {)" +
                    casterFields + R"(}}]},
          {"name": "Wall", "position": [-4, 1.5, 12], "scale": [6, 3, 1], "components": [{"type": "MeshRenderer", "fields": {)" +
                    casterFields + R"(}}]},
          {"name": "FarAway", "position": [0, 0, 900], "components": [{"type": "MeshRenderer", "fields": {)" + casterFields +
                    "}}]}");
    };
    DrawListBuilder builder;
    DrawList list;
    builder.build(scene(R"("direction": [-0.4, -1, 0.5])", ""), 640, 480, list);
    ASSERT_TRUE(list.view.shadows);
    // Every corner of the two casters near the eye lies inside the light's view.
    for (auto [centre, half] : {std::pair{Vec3{3, 1, 8}, Vec3{1, 1, 1}}, std::pair{Vec3{-4, 1.5f, 12}, Vec3{3, 1.5f, 0.5f}}})
        for (int c = 0; c < 8; ++c) {
            // The three low bits of c pick the side on x, y and z: c = 5 is +x, -y, +z. The half
            // sizes in the outer loop are half the scales above, as the mesh is a unit box: (6, 3,
            // 1) gives (3, 1.5, 0.5).
            const Vec3 corner{centre.x + (c & 1 ? half.x : -half.x), centre.y + (c & 2 ? half.y : -half.y),
                              centre.z + (c & 4 ? half.z : -half.z)};
            // The shadow matrix takes world space to the light's cube, where a point is covered if
            // each coordinate is within -1 to 1.
            const Vec3 q = list.view.shadowMatrix.transformPoint(corner);
            EXPECT_TRUE(std::abs(q.x) <= 1 && std::abs(q.y) <= 1 && std::abs(q.z) <= 1)
                << corner.x << ", " << corner.y << ", " << corner.z << " falls outside the shadow map";
        }
    // The caster 900 m away does not spread the map over a kilometre: a texel stays small.
    EXPECT_LT(list.view.shadowTexelWorld * 1024, 2 * builder.shadowDistance + 1);
    EXPECT_LT(list.view.shadowTexelWorld, 0.05f) << "the map spans the near casters, not the far one";

    // The first scene set neither switch and had shadows, so both default to on; here they are
    // turned off one at a time. The list is reused, so build must also clear the flag left by the
    // build before.
    builder.build(scene(R"("shadows": false)", ""), 640, 480, list);
    EXPECT_FALSE(list.view.shadows) << "a light without shadows";
    builder.build(scene("", R"("castShadows": false)"), 640, 480, list);
    EXPECT_FALSE(list.view.shadows) << "no mesh casts one";
}

TEST_F(RenderScene, TheTexturesScaleOffsetAndTilingReachTheDrawList) {
    // The x and y of scale and offset differ, so swapped components would show.
    Engine& e = load(std::string(kCamera) + "," +
                     mesh("Water", {0, 0, 5}, R"("texture": "Textures/water", "textureScale": [0.25, 0.5], "textureOffset": [0.1, -0.2], "tileByMetre": true, "castShadows": false)"));
    DrawListBuilder builder;
    DrawList list;
    builder.build(e, 640, 480, list);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].uvScale, (Vec2{0.25f, 0.5f}));
    EXPECT_EQ(list.items[0].uvOffset, (Vec2{0.1f, -0.2f}));
    EXPECT_TRUE(list.items[0].tileByMetre);
    EXPECT_FALSE(list.items[0].castsShadow);
}

TEST_F(RenderScene, ACameraWithImpossibleSettingsStillGivesAFiniteView) {
    // Each setting would break a formula if used as it stands: a field of 0 degrees has a tangent
    // of 0 to divide by, the fog ends before it starts, and the light's zero vector has no length
    // to normalise by.
    Engine& e = load(R"({"name": "Cam", "components": [{"type": "Camera", "fields": {"fieldOfView": 0, "near": -1,
        "far": -5, "fogStart": 50, "fogEnd": 10}}]},
      {"name": "Flat", "position": [0, 0, 5], "scale": [0, 0, 0], "components": [{"type": "MeshRenderer"}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [0, 0, 0]}}]})");
    DrawListBuilder builder;
    DrawList list;
    // Neither 0 nor -3 is a usable size; both come out as 1 below, so the aspect ratio stays
    // finite.
    builder.build(e, 0, -3, list);
    ASSERT_TRUE(list.view.hasCamera);
    for (float f : list.view.projection.m) EXPECT_TRUE(std::isfinite(f));
    EXPECT_GT(list.view.fogEnd, list.view.fogStart) << "no division by zero in the fog";
    EXPECT_EQ(list.view.lightDirection, (Vec3{0, -1, 0})) << "a light with no direction shines down";
    EXPECT_EQ(list.view.width, 1);
    EXPECT_EQ(list.view.height, 1);
    // A mesh scaled to nothing is still listed, and its matrix must hold finite numbers.
    ASSERT_EQ(list.items.size(), 1u);
    for (float f : list.items[0].model.m) EXPECT_TRUE(std::isfinite(f));
}

// Every primitive is closed or one-sided as documented, fits its box, and faces outwards, so
// back-face culling never drops a visible face.
TEST(PrimitiveMeshes, TrianglesFaceOutwardsWithUnitNormalsInsideTheirBounds) {
    struct Case {
        MeshShape shape;
        // The bound on |y|: the capsule is twice as tall as the other solids, and the plane is
        // flat at y = 0.
        float halfHeight;
    };
    for (const Case c : {Case{MeshShape::Box, 0.5f}, Case{MeshShape::Sphere, 0.5f}, Case{MeshShape::Capsule, 1.0f},
                         Case{MeshShape::Cylinder, 0.5f}, Case{MeshShape::Plane, 0.0f}, Case{MeshShape::Quad, 0.5f}}) {
        const auto& vertices = primitiveMesh(c.shape);
        ASSERT_FALSE(vertices.empty());
        // The vertices are a plain triangle list without indices, three in a row to a triangle.
        ASSERT_EQ(vertices.size() % 3, 0u);
        for (std::size_t i = 0; i < vertices.size(); i += 3) {
            Vec3 p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = {vertices[i + k].position[0], vertices[i + k].position[1], vertices[i + k].position[2]};
            const Vec3 n{vertices[i].normal[0], vertices[i].normal[1], vertices[i].normal[2]};
            EXPECT_NEAR(n.length(), 1, 1e-4);
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise. A dot product above 0.999 keeps it within about 2.6 degrees of
            // the normal of the triangle's first corner.
            const Vec3 winding = cross(p[1] - p[0], p[2] - p[0]).normalized();
            EXPECT_GT(dot(winding, n), 0.999f) << meshShapeName(c.shape) << ": counter-clockwise from outside";
            for (const Vec3& q : p) {
                EXPECT_LE(std::abs(q.x), 0.5001f);
                EXPECT_LE(std::abs(q.y), c.halfHeight + 1e-4f);
                EXPECT_LE(std::abs(q.z), 0.5001f);
            }
            // The sum of the corners is three times the triangle's centre, so its sign against the
            // normal tells outwards from inwards for a solid around the origin. The plane lies at
            // y = 0 with its normal along Y, so there the product would be 0 and say nothing.
            if (c.shape != MeshShape::Plane && c.shape != MeshShape::Quad) {
                EXPECT_GT(dot(n, p[0] + p[1] + p[2]), 0) << meshShapeName(c.shape) << ": faces away from the centre";
            }
        }
    }
    // Six faces of two triangles with three corners each.
    EXPECT_EQ(primitiveMesh(MeshShape::Box).size(), 36u);
    EXPECT_FLOAT_EQ(primitiveMesh(MeshShape::Plane)[0].normal[1], 1);
    // The quad faces -Z, towards a camera that looks along +Z.
    EXPECT_FLOAT_EQ(primitiveMesh(MeshShape::Quad)[0].normal[2], -1);
}

// A box's side faces carry v down Y and u along the face, its top and bottom u along X and v
// along Z, so a texture tiled by the metre stands upright on walls and keeps its proportions.
TEST(PrimitiveMeshes, BoxFacesSpanTheAxesTheyLieAlong) {
    for (const MeshVertex& v : primitiveMesh(MeshShape::Box)) {
        const Vec3 n{v.normal[0], v.normal[1], v.normal[2]}, u{v.uSpan[0], v.uSpan[1], v.uSpan[2]},
            vs{v.vSpan[0], v.vSpan[1], v.vSpan[2]};
        EXPECT_FLOAT_EQ(dot(n, u), 0) << "u runs along the face";
        EXPECT_FLOAT_EQ(dot(n, vs), 0) << "v runs along the face";
        // |n.y| is 0 on the sides and 1 on top and bottom, so 0.5 separates them.
        if (std::abs(n.y) < 0.5f) EXPECT_EQ(vs, (Vec3{0, 1, 0})) << "sides: v runs down Y";
        else EXPECT_EQ(u, (Vec3{1, 0, 0})) << "top and bottom: u runs along X";
        // v = 0 at the top of a side face (image rows run top to bottom).
        if (std::abs(n.y) < 0.5f) EXPECT_FLOAT_EQ(v.uv[1], 0.5f - v.position[1]);
    }
}

}  // namespace
