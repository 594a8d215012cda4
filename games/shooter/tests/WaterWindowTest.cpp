// The shooter's executable in a window (a virtual display of its own): what its own components
// and textures draw: scrolling water, and a killed soldier's body fading out.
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
#include <vector>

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

// How red a picture is where a soldier's body lies: the mean of red minus green over `where`.
double redness(const ImagePixels& p, const std::vector<std::size_t>& where) {
    double sum = 0;
    for (std::size_t i : where) sum += int(p.rgba[i]) - int(p.rgba[i + 1]);
    return where.empty() ? 0 : sum / static_cast<double>(where.size());
}

TEST_F(ShooterWindow, AKilledSoldierLiesOpaqueThenFadesThroughHalfToNothing) {
    // Seen from above on a grey floor: a soldier walking along +z, and a player's bullet behind it
    // that kills it at once (about 0.12 s in). The soldier template falls for 1 s, lies 2 s and
    // fades over 1 s: opaque at 2 s, about half at 3.6 s, gone at 4.4 s.
    const fs::path content = contentWithScene(folder.path(), "fade", R"(
      {"name": "Camera", "position": [0, 6, -0.6], "rotation": [90, 0, 0], "components": [
        {"type": "Camera", "fields": {"fieldOfView": 40, "clearColor": [0.6, 0.7, 0.8], "fogStart": 40, "fogEnd": 80}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [-0.2, -1, 0.3]}}]},
      {"name": "Floor", "scale": [30, 1, 30], "components": [
        {"type": "MeshRenderer", "fields": {"shape": "plane", "color": [0.55, 0.55, 0.55]}}]},
      {"template": "Soldier", "name": "Prot1", "position": [0, 0, 0]},
      {"template": "PlayerBullet", "name": "Shot", "position": [0, 1.3, -1.5]})");
    const std::string dir = (folder / "fade-shots").string();
    const GameRun run = runGame(common() + " --content " + content.string() + " --scene fade --frames 267 --screenshot-every 7 " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("[error]")));
    const ImagePixels lying = engine::readImage(dir + "/frame-000119.png"), half = engine::readImage(dir + "/frame-000217.png"),
                      gone = engine::readImage(dir + "/frame-000266.png");
    ASSERT_EQ(lying.rgba.size(), half.rgba.size());
    ASSERT_EQ(lying.rgba.size(), gone.rgba.size());
    // The body: the clearly red pixels of the picture where it lies.
    std::vector<std::size_t> body;
    for (std::size_t i = 0; i < lying.rgba.size(); i += 4)
        if (int(lying.rgba[i]) - int(lying.rgba[i + 1]) > 60) body.push_back(i);
    ASSERT_GT(body.size(), 1500u) << "the fallen soldier is in view";
    const double opaque = redness(lying, body), fading = redness(half, body), after = redness(gone, body);
    EXPECT_GT(fading, opaque * 0.3) << opaque << " " << fading << " " << after;
    EXPECT_LT(fading, opaque * 0.8) << opaque << " " << fading << " " << after;
    EXPECT_LT(after, opaque * 0.1) << opaque << " " << fading << " " << after;
}

}  // namespace
