// The shooter's executable in a window (a virtual display of its own): what its own components
// and textures draw.
#include "app/GameProcess.h"
#include "platform/json/Json.h"
#include "platform/render/Images.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

using engine::ImagePixels;
using engine::json::Value;
using gametest::GameRun;
using gametest::runGame;

constexpr int kWidth = 800, kHeight = 450;

// A copy of the shipped content (its files linked, not copied) whose build list ends with one
// more scene, given as its objects.
fs::path contentWithScene(const fs::path& folder, const std::string& name, const std::string& objects) {
    const fs::path shipped(GAME_CONTENT_DIR), content = folder / "content";
    fs::create_directories(content / "scenes");
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "scenes" && entry.path().filename() != "scenes.json")
            fs::create_directory_symlink(entry.path(), content / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(shipped / "scenes"))
        fs::create_symlink(entry.path(), content / "scenes" / entry.path().filename());
    Value list = engine::json::parse(gametest::readFile(shipped / "scenes.json"));
    std::string names;
    for (const Value& scene : list.find("scenes")->items()) names += "\"" + scene.asString() + "\", ";
    std::ofstream(content / "scenes.json") << "{\"scenes\": [" + names + "\"" + name + "\"]}";
    std::ofstream(content / "scenes" / (name + ".json")) << "{\"objects\": [" + objects + "]}";
    return content;
}

class ShooterWindow : public ::testing::Test {
protected:
    std::string common() const {
        return "--no-java --fixed-step --seed 7 --screen " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
               " --data " + (folder / "data").string();
    }
    engine::test::TempFolder folder{"shooter-window"};
};

TEST_F(ShooterWindow, ScrollingWaterIsDrawnWhereItsScriptMovedItsTexture) {
    // A camera looks down on a water plane: the lower half of the picture is all water.
    const fs::path content = contentWithScene(folder.path(), "water", R"(
      {"name": "Camera", "position": [0, 4, -6], "rotation": [35, 0, 0], "components": [
        {"type": "Camera", "fields": {"clearColor": [0.6, 0.7, 0.8], "fogStart": 40, "fogEnd": 80}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [-0.3, -1, 0.4]}}]},
      {"name": "Water", "scale": [40, 1, 40], "components": [
        {"type": "MeshRenderer", "fields": {"shape": "plane", "color": [0.45, 0.65, 0.95], "texture": "Textures/water",
                                            "textureScale": [0.25, 0.25], "tileByMetre": true}},
        {"type": "WaterSimpleScript", "fields": {"offestValue": [0.004, 0.002]}}]})");
    const std::string dir = (folder / "water-shots").string();
    const GameRun run = runGame(common() + " --content " + content.string() + " --scene water --frames 31 --screenshot-every 15 " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("[error]")));
    const ImagePixels a = engine::readImage(dir + "/frame-000015.png"), b = engine::readImage(dir + "/frame-000030.png");
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    int water = 0, changed = 0;
    for (int y = kHeight / 2; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
            ++water;
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
            changed += most > 2;
        }
    EXPECT_GT(changed, water / 2) << changed << " of " << water << " water pixels changed between the two frames";
}

}  // namespace
