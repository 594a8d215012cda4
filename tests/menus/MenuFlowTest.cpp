// The game executable driven through its menus by a script of taps by widget name, headless, with
// the stand-in plug-in: what the log and the plug-in's call log hold afterwards.
#include "app/GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

class MenuFlow : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("menu-flow-" + std::to_string(getpid()));
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }

    gametest::GameRun run(const std::string& script, const std::string& extra = "") {
        return gametest::runGame("--headless --quiet --platform android --interstitial-fails --seed 7 --seconds 90 --data " +
                                 data.string() + " --script " + script + " " + extra);
    }
    std::string log() const { return gametest::readFile(data / "game.log"); }
    std::string calls() const { return gametest::readFile(data / "plugin-calls.jsonl"); }

    fs::path data;
};

TEST_F(MenuFlow, AScriptOfTapsWalksEveryScreenAndQuitsWithStatusZero) {
    const gametest::GameRun result = run(std::string(MENUS_TESTDATA_DIR) + "/menu_flow.json");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << log();
    const std::string text = log();

    // The update notice: every localized line in turn, then the hand-back.
    const std::vector<std::string> statuses = matches(text, std::regex("Change status to ([^\\n]*)"));
    EXPECT_EQ(statuses, (std::vector<std::string>{"Downloading update data...", "Unpacking resources...",
                                                  "Preparing levels...", "Almost ready..."}));
    EXPECT_NE(text.find("End Fake Update."), std::string::npos);

    // Each press, in order. The drag to 0 reports the sound-on button (it switches sound off), the
    // drag up reports the sound-off button.
    const std::vector<std::string> pressed =
        matches(text, std::regex("VoAnalytics: Event: ButtonClick, parametr: nameButton=([^\\n]*)"));
    const std::vector<std::string> expected{"Settings", "SoundOn",  "SoundOff",    "SoundOn", "SoundOff",
                                            "Back",     "Play",     "PauseButton", "Resume",  "PauseButton",
                                            "Menu",     "Exit",     "ExitWindow_Return", "Exit", "ExitWindow_Exit"};
    EXPECT_EQ(pressed, expected);
    EXPECT_NE(text.find("VoAnalytics: Event: StartLevel, parametr: nameLevel=level1, mode=Standard"), std::string::npos);

    // The plug-in heard the same presses, and no exit advert: the offer was unticked.
    const std::string callLog = calls();
    const std::vector<std::string> reported =
        matches(callLog, std::regex("\"method\":\"generateButtonClickEvent\",\"args\":\\[\\{\"type\":\"java.lang.String\",\"value\":\"([^\"]*)\""));
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(callLog.find("showInterstitialOnExit"), std::string::npos);
    // Pause and resume by button and by Escape: two pauses and two resumes in the level, then the
    // pause before the menu.
    EXPECT_EQ(matches(callLog, std::regex("\"method\":\"(pauseSceneEvent)\"")).size(), 3u);
    EXPECT_EQ(result.output, "");
}

TEST_F(MenuFlow, ExitWithTheOfferTickedAsksForTheExitAdvert) {
    const fs::path script = data.parent_path() / ("menu-flow-offer-" + std::to_string(getpid()) + ".json");
    std::ofstream(script) << R"([{"time": 30, "tap": "Exit"}, {"time": 31, "tap": "OfferExit"}])";
    const gametest::GameRun result = run(script.string());
    fs::remove(script);
    EXPECT_EQ(result.status, 0) << log();
    EXPECT_NE(calls().find("\"method\":\"showInterstitialOnExit\""), std::string::npos) << calls();
}

TEST_F(MenuFlow, ATapOnANameThatIsNotThereFailsTheRunNamingTheEvent) {
    const fs::path script = data.parent_path() / ("menu-flow-missing-" + std::to_string(getpid()) + ".json");
    std::ofstream(script) << R"([{"time": 30, "tap": "Settings"}, {"time": 31, "tap": "NoSuchButton"}])";
    const gametest::GameRun result = run(script.string());
    fs::remove(script);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(log().find(script.string() + ": event 1: \"tap\": no active widget named \"NoSuchButton\""), std::string::npos) << log();
}

TEST_F(MenuFlow, ATapOnAHiddenWidgetIsAScriptError) {
    // Back is hidden until the settings panel is open.
    const fs::path script = data.parent_path() / ("menu-flow-hidden-" + std::to_string(getpid()) + ".json");
    std::ofstream(script) << R"([{"time": 30, "tap": "Back"}])";
    const gametest::GameRun result = run(script.string());
    fs::remove(script);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(log().find("event 0: \"tap\": no active widget named \"Back\""), std::string::npos) << log();
}

}  // namespace
