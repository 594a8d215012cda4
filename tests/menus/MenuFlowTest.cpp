// The game executable driven through its menus by a script of taps by widget name, headless, with
// the stand-in plug-in: what the log and the plug-in's call log hold afterwards.
#include "app/GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// The samples of a WAV file of 32-bit floats, as --audio-out writes it (48 kHz stereo).
std::vector<float> wavSamples(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::string(&bytes[at], 4) == "data") {
            out.resize(std::min<std::size_t>(size, bytes.size() - at - 8) / 4);
            std::memcpy(out.data(), &bytes[at + 8], out.size() * 4);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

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

// Ticking the exit offer's box clicks as every other control of the menus does. Two runs of one
// seed mix the same samples, so the run that ticks the box differs from the one that does not by
// what the tap played, and by nothing before it.
TEST_F(MenuFlow, TheExitOffersCheckBoxClicksWhenTicked) {
    const auto mixOf = [&](const std::string& name, const std::string& events) {
        const fs::path script = data.parent_path() / ("menu-flow-" + name + "-" + std::to_string(getpid()) + ".json");
        std::ofstream(script) << events;
        const fs::path wav = data.parent_path() / ("menu-flow-" + name + "-" + std::to_string(getpid()) + ".wav");
        const gametest::GameRun result = run(script.string(), "--audio-out " + wav.string());
        EXPECT_EQ(result.status, 0) << log();
        fs::remove(script);
        fs::remove_all(data);
        std::vector<float> mix = wavSamples(wav);
        fs::remove(wav);
        return mix;
    };
    const auto ticked = mixOf("ticked", R"([{"time": 30, "tap": "Exit"}, {"time": 31, "tap": "OfferCheck"}, {"time": 32, "quit": 0}])");
    const auto left = mixOf("left", R"([{"time": 30, "tap": "Exit"}, {"time": 32, "quit": 0}])");
    ASSERT_EQ(ticked.size(), left.size());
    ASSERT_GT(ticked.size(), 32u * 48000 * 2 - 4800);
    const auto largestDifference = [&](double from, double to) {
        float most = 0;
        for (std::size_t i = static_cast<std::size_t>(from * 96000); i < static_cast<std::size_t>(to * 96000); ++i)
            most = std::max(most, std::fabs(ticked[i] - left[i]));
        return most;
    };
    EXPECT_EQ(largestDifference(0, 30.9), 0.0f) << "the runs differ before the tap";
    EXPECT_GT(largestDifference(30.9, 31.3), 0.1f) << "no click after the tap on the box";
}

TEST_F(MenuFlow, ABannerClickFromThePlugInPausesTheLevel) {
    // The plug-in's clock is the wall clock and the headless game runs faster, so the plug-in
    // sends a click every 10 ms; the first one that arrives while the level is being played pauses
    // it, and a paused level stays paused (its scene timer stands still).
    const fs::path clicks = data.parent_path() / ("menu-flow-clicks-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(clicks);
        out << "[";
        for (int i = 0; i < 3000; ++i)
            out << (i ? "," : "") << R"({"time": )" << i * 0.01
                << R"(, "object": "VoEvents", "method": "onAdEvent", "text": "{\"bannerType\":\"banner\",\"event\":\"click\"}"})";
        out << "]";
    }
    const fs::path script = data.parent_path() / ("menu-flow-play-" + std::to_string(getpid()) + ".json");
    std::ofstream(script) << R"([{"time": 30, "tap": "Play"}, {"time": 80, "quit": 0}])";
    const gametest::GameRun result = run(script.string(), "--plugin-script " + clicks.string());
    fs::remove(script);
    fs::remove(clicks);
    EXPECT_EQ(result.status, 0) << log();
    const std::string text = log();
    EXPECT_NE(text.find("VoAnalytics: Event: StartLevel, parametr: nameLevel=level1"), std::string::npos) << text;
    EXPECT_EQ(text.find("sceneName=level2"), std::string::npos) << "the level was not paused";
    EXPECT_EQ(text.find("nameButton=PauseButton"), std::string::npos);
    EXPECT_NE(calls().find("\"method\":\"pauseSceneEvent\""), std::string::npos);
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
