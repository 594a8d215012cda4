// The same walk through the menus in a real window (on a virtual display): the presses reach the
// same widgets through the same hit test, whatever draws them.
#include "app/GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

TEST(MenuWindow, TheScriptOfTapsGivesTheSameLogInAWindow) {
    const fs::path data = fs::temp_directory_path() / ("menu-window-" + std::to_string(getpid()));
    fs::remove_all(data);
    const fs::path shot = data / "last.png";
    // The advert loads at once here, so the notice hands back after its first line and the walk
    // starts 21 s earlier than the headless one.
    const gametest::GameRun run = gametest::runGame(
        "--fixed-step --quiet --platform android --interstitial-delay 0 --seed 7 --seconds 40 --screen 640x360 --data " +
        data.string() + " --script " + std::string(MENUS_TESTDATA_DIR) + "/menu_flow_quick.json --screenshot " + shot.string());
    const std::string log = gametest::readFile(data / "game.log");
    EXPECT_EQ(run.status, 0) << log;
    EXPECT_NE(log.find("window: 640x360"), std::string::npos) << log;
    std::vector<std::string> pressed;
    const std::regex line("nameButton=([^\\n]*)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        pressed.push_back((*it)[1].str());
    EXPECT_EQ(pressed, (std::vector<std::string>{"Settings", "SoundOn", "SoundOff", "SoundOn", "SoundOff", "Back", "Play",
                                                 "PauseButton", "Resume", "PauseButton", "Menu", "Exit", "ExitWindow_Return",
                                                 "Exit", "ExitWindow_Exit"}));
    EXPECT_TRUE(fs::exists(shot));
    fs::remove_all(data);
}

}  // namespace
