// game --watch in a window: an image that a widget shows is redrawn from its new file, and the
// inspector shows in the window (the screenshot's middle is the image, its left the inspector).

#include "app/WatchProcess.h"
#include "platform/render/Images.h"

#include <gmock/gmock.h>

#include <cstdint>

namespace {

using WatchRun = watchtest::WatchRun;
namespace fs = std::filesystem;

// A plain image of one colour.
engine::ImagePixels solid(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    engine::ImagePixels p;
    p.width = p.height = size;
    for (int i = 0; i < size * size; ++i) p.rgba.insert(p.rgba.end(), {r, g, b, 255});
    return p;
}

TEST_F(WatchRun, AnImageSavedWhileTheWindowIsOpenIsDrawnFromTheNewFile) {
    std::ofstream(scene, std::ios::trunc) << R"({"objects": [
  {"name": "UI", "components": [{"type": "UIRoot"}], "children": [
    {"name": "Picture", "components": [{"type": "UITexture", "fields": {
      "texture": "Image/crate", "left": [0, 0], "right": [1, 0], "bottom": [0, 0], "top": [1, 0]}}]}]}
]})";
    const fs::path image = content / "Resources" / "Image" / "crate.png";
    start({"--fixed-step", "--frames", "1000000000", "--screenshot", (data / "last.png").string()});
    ASSERT_TRUE(waitForLog("live reload: watching")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn from the first file

    const fs::path scratch = content / "crate.png.saving";
    engine::writePng(scratch.string(), solid(8, 20, 60, 230));
    fs::rename(scratch, image);
    ASSERT_TRUE(waitForLog("live reload: reloaded " + image.string() + " (drawn from the new file)")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(stop(), 0) << log();

    if (log().find("running headless") != std::string::npos) GTEST_SKIP() << "no OpenGL window here";
    const engine::ImagePixels shot = engine::readImage((data / "last.png").string());
    ASSERT_GT(shot.width, 0);
    const std::size_t middle = (static_cast<std::size_t>(shot.height / 2) * shot.width + shot.width / 2) * 4;
    EXPECT_LT(shot.rgba[middle], 60) << "red";
    EXPECT_GT(shot.rgba[middle + 2], 180) << "blue: the new image, not the brown crate";
}

}  // namespace
