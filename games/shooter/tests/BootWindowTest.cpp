// The shooter's start in a window (a virtual display of its own): the frames shown before the
// menu draws its first screen are the loading screen's own dark colour, with no placeholder scene
// flashing in between.
#include "app/GameProcess.h"
#include "platform/json/Json.h"
#include "platform/render/Images.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

namespace {
namespace fs = std::filesystem;

using engine::ImagePixels;
using engine::json::Value;
using gametest::GameRun;
using gametest::runGame;

constexpr int kWidth = 800, kHeight = 450;

struct Rgb {
    float r, g, b;
};

Rgb pixel(const ImagePixels& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

bool near(Rgb got, Rgb want, float tolerance = 0.035f) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance;
}

// The colour of the menu's full-screen Background, behind its loading indicator.
std::optional<Rgb> menuBackground() {
    const Value menu = engine::json::parse(gametest::readFile(fs::path(GAME_CONTENT_DIR) / "scenes" / "menu.json"));
    for (const Value& o : menu.find("objects")->items())
        if (const Value* children = o.find("children"))
            for (const Value& child : children->items())
                if (child.find("name")->asString() == "Background") {
                    const Value& c = *child.find("components")->items()[0].find("fields")->find("color");
                    return Rgb{static_cast<float>(c.items()[0].asNumber()), static_cast<float>(c.items()[1].asNumber()),
                               static_cast<float>(c.items()[2].asNumber())};
                }
    return std::nullopt;
}

TEST(ShooterBoot, TheFramesBeforeTheMenuShowTheLoadingScreensColour) {
    engine::test::TempFolder folder{"shooter-boot"};
    const std::optional<Rgb> background = menuBackground();
    ASSERT_TRUE(background) << "the menu's UI root has a Background";
    const std::string dir = (folder.path() / "first").string();
    const GameRun run = runGame("--no-java --fixed-step --seed 7 --screen " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                " --data " + (folder.path() / "data").string() + " --frames 2 --screenshot-every 1 " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    // Frame 0: the boot scene as loaded; frame 1: the menu switched in, before it has drawn.
    for (const char* name : {"frame-000000.png", "frame-000001.png"}) {
        SCOPED_TRACE(name);
        const ImagePixels shot = engine::readImage(dir + "/" + name);
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        int off = 0;
        for (int y = 0; y < kHeight; y += 5)
            for (int x = 0; x < kWidth; x += 5) off += !near(pixel(shot, x, y), *background);
        EXPECT_EQ(off, 0) << "sampled pixels of another colour than the loading screen's";
    }
}

}  // namespace
