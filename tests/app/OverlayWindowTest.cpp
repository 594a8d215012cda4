// The debug overlay drawn in a real window (on the test's virtual display): the log console and
// the ad debug panel show in the screenshot of the last frame where the GUI drew them.
#include "GameProcess.h"
#include "platform/gui/Gui.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class OverlayWindow : public ::testing::Test {
protected:
    void content(const std::string& from, const std::string& to) {
        fs::copy(GAME_CONTENT_DIR, folder / "content", fs::copy_options::recursive);
        const fs::path boot = folder / "content/scenes/SceneCustomCode.json";
        std::string text = gametest::readFile(boot);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), to);
        std::ofstream(boot) << text;
    }
    // Runs 2 seconds in a window with the fixed clock and decodes the screenshot of the last frame.
    engine::gui::Image screenshot() {
        std::ofstream(folder / "script.json") << R"([{"time": 2, "quit": 0}])";
        const auto result = gametest::runGame("--fixed-step --no-java --quiet --content " + (folder / "content").string() +
                                              " --data " + (folder / "data").string() + " --script " +
                                              (folder / "script.json").string() + " --screenshot " +
                                              (folder / "shot.png").string());
        EXPECT_EQ(result.status, 0) << result.output;
        engine::gui::Image image;
        EXPECT_TRUE(image.loadImage(gametest::readFile(folder / "shot.png"))) << result.output;
        return image;
    }
    static std::array<int, 3> pixel(const engine::gui::Image& image, int x, int y) {
        const auto& p = *image.pixels();
        const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
        return {p[at], p[at + 1], p[at + 2]};
    }

    engine::test::TempFolder folder{"overlay-window"};
};

TEST_F(OverlayWindow, TheConsoleCoversTheScreenWithItsBlueTitleBar) {
    content(R"("enableLogConsole": false)", R"("enableLogConsole": true)");
    const engine::gui::Image shot = screenshot();
    ASSERT_TRUE(shot.hasPixels());
    ASSERT_EQ(shot.width(), 1280);
    const auto title = pixel(shot, 100, 30);  // the title bar: inside the window, above its rows
    EXPECT_GT(title[2], title[0] + 40) << title[0] << "," << title[1] << "," << title[2];
    const auto icon = pixel(shot, 57, 79);   // the first row's info icon: blue
    EXPECT_GT(icon[2], 150);
}

TEST_F(OverlayWindow, TheAdDebugPanelShowsItsButtonsAtTheScreenHalves) {
    content(R"("voEventsDebugMode": false)", R"("voEventsDebugMode": true)");
    const engine::gui::Image shot = screenshot();
    ASSERT_TRUE(shot.hasPixels());
    // Inside the "Clear Log" button (640, 160, 100, 100), away from its caption, and outside it.
    const auto button = pixel(shot, 650, 170);
    const auto outside = pixel(shot, 1000, 170);
    EXPECT_GT(button[2], outside[2] + 30) << button[2] << " vs " << outside[2];
}

// In a window as headless: a script's tap on an overlay button presses it (the touch moves the
// GUI's pointer as the mouse does), and the menu's Exit under it is not pressed.
TEST_F(OverlayWindow, AScriptsTapPressesTheAdPanelsButtonAndNotTheMenuButtonUnderIt) {
    content(R"("voEventsDebugMode": false)", R"("voEventsDebugMode": true)");
    std::ofstream(folder / "script.json") << R"([{"frame": 180, "tap": "SocialSDK FB"}, {"frame": 200, "quit": 5}])";
    const auto result = gametest::runGame("--fixed-step --no-java --quiet --content " + (folder / "content").string() +
                                          " --data " + (folder / "data").string() + " --script " +
                                          (folder / "script.json").string());
    EXPECT_EQ(result.status, 5) << result.output;  // Exit would have quit with 0
    const std::string log = gametest::readFile(folder / "data/game.log");
    EXPECT_NE(log.find("json social: {\"gender\":\"male\""), std::string::npos) << log;
    EXPECT_EQ(log.find("nameButton=Exit"), std::string::npos);
    EXPECT_NE(log.find("window: 1280x720"), std::string::npos) << "the run had its window";
}

}  // namespace
