// The render components as a level designer sets them in a scene file.
#include "RenderSceneFixture.h"

#include "platform/core/SceneFile.h"

#include <gmock/gmock.h>

namespace {
using namespace engine;
using engine::test::RenderScene;

// The values differ from the defaults checked further down, so a field that was silently skipped
// would show. The scene's "near" and "far" arrive in nearPlane and farPlane.
TEST_F(RenderScene, SceneFilesSetEveryFieldByItsName) {
    Engine& e = load(R"(
      {"name": "Wall", "components": [{"type": "MeshRenderer",
        "fields": {"shape": "capsule", "color": [0.1, 0.2, 0.3, 0.5], "texture": "Image/brick"}}]},
      {"name": "Eye", "components": [{"type": "Camera", "fields": {"fieldOfView": 75, "near": 0.5, "far": 90,
        "clearColor": [0.2, 0.3, 0.4], "main": false, "fogStart": 10, "fogEnd": 40}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [0, -1, 0],
        "color": [1, 0.9, 0.8], "intensity": 1.5, "ambient": [0.2, 0.2, 0.25]}}]})");
    const auto* mesh = e.find("Wall")->getComponent<MeshRenderer>();
    // A missing component has to end the test here, before the pointer is used.
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->shape, MeshShape::Capsule);
    EXPECT_EQ(mesh->color, (Color{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_EQ(mesh->texture, "Image/brick");
    const auto* cam = e.find("Eye")->getComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 75);
    EXPECT_EQ(cam->nearPlane, 0.5f);
    EXPECT_EQ(cam->farPlane, 90);
    // The scene gives three numbers for this colour; the alpha is filled in as 1. The wall's
    // colour gives four and keeps its 0.5.
    EXPECT_EQ(cam->clearColor, (Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_FALSE(cam->main);
    EXPECT_EQ(cam->fogStart, 10);
    EXPECT_EQ(cam->fogEnd, 40);
    const auto* sun = e.find("Sun")->getComponent<DirectionalLight>();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->direction, (Vec3{0, -1, 0}));
    EXPECT_EQ(sun->intensity, 1.5f);
    EXPECT_EQ(sun->ambient, (Color{0.2f, 0.2f, 0.25f, 1}));
}

TEST_F(RenderScene, EveryShapeNameIsReadAndAnUnknownOneNamesTheField) {
    // Walks the name table itself, so a shape added there is tested without a change here. Each
    // name is read into its value and turned back into the same name.
    for (const auto& [name, shape] : EnumNames<MeshShape>::values) {
        // Each load() replaces the engine, so references and component pointers from the previous
        // round are no longer valid.
        Engine& e = load(std::string(R"({"name": "M", "components": [{"type": "MeshRenderer", "fields": {"shape": ")") +
                         name + "\"}}]}");
        EXPECT_EQ(e.find("M")->getComponent<MeshRenderer>()->shape, shape) << name;
        EXPECT_STREQ(meshShapeName(shape), name);
    }
    try {
        // The message must carry both the field and the rejected value, so that a designer can
        // find the mistake in the scene file.
        load(R"({"name": "M", "components": [{"type": "MeshRenderer", "fields": {"shape": "cone"}}]})");
        FAIL() << "an unknown shape was accepted";
    } catch (const SceneError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("shape"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("cone"));
    }
}

TEST_F(RenderScene, DefaultsDrawAWhiteBoxThroughAMainCamera) {
    // Neither component has a "fields" entry, so every value below is a default.
    Engine& e = load(R"({"name": "M", "components": [{"type": "MeshRenderer"}, {"type": "Camera"}]})");
    const auto* mesh = e.find("M")->getComponent<MeshRenderer>();
    EXPECT_EQ(mesh->shape, MeshShape::Box);
    EXPECT_EQ(mesh->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(mesh->texture, "");
    const auto* cam = e.find("M")->getComponent<Camera>();
    EXPECT_TRUE(cam->main);
    EXPECT_EQ(cam->fieldOfView, 60);
    EXPECT_EQ(cam->nearPlane, 0.1f);
    EXPECT_EQ(cam->farPlane, 200);
    EXPECT_EQ(cam->fogStart, 30);
    EXPECT_EQ(cam->fogEnd, 120);
}

}  // namespace
