// Runs the game executable in its own process, with a small content folder written by each test,
// and checks what a user sees when the game cannot start, and its help. (Runs through scenes that
// switch by themselves need a game's components: games/shooter/tests/ExecutableTest.cpp.)
#include "app/GameProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

using gametest::GameRun;
using gametest::readFile;
using gametest::runGame;

class GameExecutableTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("game-exe-" + std::to_string(getpid()));
        fs::remove_all(root);
        content = root / "content";
        data = root / "data";
        fs::create_directories(content / "scenes");
        write("scenes.json", R"({"scenes": ["first"]})");
        write("scenes/first.json", R"({"objects": [
            {"name": "Box", "components": [{"type": "MeshRenderer", "fields": {"shape": "box"}}]}]})");
    }
    void TearDown() override { fs::remove_all(root); }

    // Names are relative to the content folder. Writing an existing name replaces the file, which
    // is how a test breaks a scene made by SetUp.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(content / name) << text;
    }
    std::string paths() const { return "--content " + content.string() + " --data " + data.string(); }

    fs::path root, content, data;
};

// The game's own content (boot scene, menu): the run ends after its frames, logging to the data folder.
TEST_F(GameExecutableTest, AHeadlessRunOfTheGamesContentEndsAfterItsFramesAndLogsToTheDataFolder) {
    const GameRun run = runGame("--headless --no-java --frames 90 --content " + std::string(GAME_CONTENT_DIR) + " --data " + data.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("StartScene, parametr: sceneName=menu"), std::string::npos) << "the boot scene hands over to the menu\n" << run.output;
    const std::string log = readFile(data / "game.log");
    EXPECT_NE(log.find("game: exit status 0"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
}

// The demo player through the game's levels: each won in the build list's order, game over after
// the last level though a credits scene follows it, then back to the menu; or the first one lost.
TEST_F(GameExecutableTest, TheDemoPlayerPlaysTheBuildListsLevelsAndTheCreditsAfterThemAreNoLevel) {
    struct Case {
        const char* mode;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"--autoplay", {"StartLevel, parametr: nameLevel=level1", "LevelWin, parametr: nameLevel=level1",
                        "StartLevel, parametr: nameLevel=level2", "LevelWin, parametr: nameLevel=level2", "GameOver, parametr: mode"}},
        {"--autoplay=lose", {"StartLevel, parametr: nameLevel=level1", "LevelLose, parametr: nameLevel=level1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove_all(data);
        const GameRun run = runGame(std::string("--headless --no-java --quiet --frames 6000 ") + c.mode + " --content " +
                                    GAME_CONTENT_DIR + " --data " + data.string());
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string log = readFile(data / "game.log");
        std::vector<std::string> events;
        for (std::size_t at = 0; (at = log.find("VoAnalytics: Event: ", at)) != std::string::npos;) {
            at += 20;
            const std::string line = log.substr(at, log.find('\n', at) - at);
            for (const char* kind : {"StartLevel", "LevelWin", "LevelLose", "GameOver"})
                if (line.rfind(kind, 0) == 0) events.push_back(line);
        }
        ASSERT_EQ(events.size(), c.events.size()) << log;
        for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].rfind(c.events[i], 0), 0u) << events[i];
        EXPECT_EQ(log.find("nameLevel=credits"), std::string::npos) << "the credits are no level";
        EXPECT_NE(log.find("Autoplay: back in the menu, quitting"), std::string::npos) << log;
    }
}

TEST_F(GameExecutableTest, StartUpFailuresGiveOneLineAndAFailureStatus) {
    struct Case {
        const char* what;
        std::string arguments;
        // 1 where the folders are at fault, 2 where the command line is.
        int status;
        const char* message;
    };
    // No folder can be created beneath a regular file, whatever rights the user running the test
    // has.
    fs::create_directories(root / "blocked");
    std::ofstream(root / "blocked" / "file") << "x";  // a file where the data folder should go
    const Case cases[] = {
        {"missing content", "--content " + (root / "nowhere").string() + " --data " + data.string(), 1,
         "content folder not found"},
        {"content without a build list", "--content " + data.string() + " --data " + (root / "d2").string(), 1,
         "has no scenes.json"},
        {"data folder under a file", "--content " + content.string() + " --data " + (root / "blocked" / "file" / "d").string(),
         1, "cannot create the data folder"},
        {"bad screen", "--screen 12x " + paths(), 2, "--screen"},
        {"unknown language", "--language Klingon " + paths(), 2, "unknown language \"Klingon\""},
        {"unknown platform", "--platform toaster " + paths(), 2, "--platform"},
        {"bad date", "--date 2026-02-30 " + paths(), 2, "--date"},
        {"unknown orientation", "--orientation Sideways " + paths(), 2, "--orientation"},
        {"not a number", "--frames many " + paths(), 2, "--frames"},
        {"unknown option", "--fly " + paths(), 2, "fly"},
    };
    // One case passes this folder as content. It must exist and be empty, or the game would report
    // a missing content folder instead of a missing scenes.json.
    fs::create_directories(data);
    for (const Case& c : cases) {
        // The case's arguments come last, so "--frames many" follows a valid "--frames 5" and must
        // still be refused.
        const GameRun run = runGame("--headless --no-java --frames 5 " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << "\n" << run.output;
    }
}

// Every number of the command line is checked whole and against its range: nothing wraps round,
// saturates or is cut short, and a refusal says the range in words a reader takes in.
TEST_F(GameExecutableTest, NumbersOutOfRangeAreRefusedWithTheirRangeInWords) {
    const std::string frames = "expected a whole number of frames from 1 to 9223372036854775807";
    const std::string seed = "--seed: expected a whole number from 0 to 18446744073709551615";
    const std::string seconds = "--seconds: expected a number of seconds above 0";
    const std::string delay = "--interstitial-delay: expected a number of seconds, 0 or more";
    const std::string screen = "--screen: expected WIDTHxHEIGHT in whole pixels from 1 to 2147483647";
    const std::string every = "--screenshot-every: expected a whole number of frames from 1 to 2147483647";
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--seed -1", seed},
        {"--seed 99999999999999999999999", seed},
        {"--seed 18446744073709551616", seed},
        {"--seed 1.5", seed},
        {"--seed 12abc", seed},
        {"--frames 0", "--frames: " + frames},
        {"--frames -3", "--frames: " + frames},
        {"--frames 2.5", "--frames: " + frames},
        {"--frames 99999999999999999999", "--frames: " + frames},
        {"--count-every 0", "--count-every: " + frames},
        {"--count-every -1", "--count-every: " + frames},
        {"--count-every 1e3", "--count-every: " + frames},
        {"--seconds 0", seconds},
        {"--seconds -1", seconds},
        {"--seconds inf", seconds},
        {"--seconds nan", seconds},
        {"--seconds 1e400", seconds},
        {"--interstitial-delay -2", delay},
        {"--interstitial-delay inf", delay},
        {"--interstitial-delay nan", delay},
        {"--interstitial-delay soon", delay},
        {"--screen 0x720", screen},
        {"--screen 1280x-1", screen},
        {"--screen 99999999999x720", screen},
        {"--screen 1280x720x2", screen},
        {"--screenshot-every 0 shots", every},
        {"--screenshot-every 99999999999 shots", every},
    };
    for (const Case& c : cases) {
        // A number wrongly taken must not leave the run going for good.
        const std::string limit = c.arguments.rfind("--frames", 0) == 0 ? "--seconds 0.1 " : "--frames 5 ";
        const GameRun run = runGame("--headless --no-java " + limit + c.arguments + " " + paths());
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        // No range ends in a number of hundreds of digits: the longest run of digits is the text
        // given back (at most 23 here) or the largest seed (20).
        std::size_t digits = 0, longest = 0;
        for (char ch : run.output) {
            digits = std::isdigit(static_cast<unsigned char>(ch)) ? digits + 1 : 0;
            longest = std::max(longest, digits);
        }
        EXPECT_LE(longest, 23u) << c.arguments << "\n" << run.output;
    }
}

TEST_F(GameExecutableTest, NumbersAtTheEndsOfTheirRangesAreTaken) {
    const GameRun run = runGame("--headless --no-java --frames 1 --seed 18446744073709551615 --interstitial-delay 0 "
                                "--count-every 1 --screen 1x1 " + paths());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("game: random seed 18446744073709551615"), std::string::npos) << run.output;
    const GameRun zero = runGame("--headless --no-java --seconds 0.05 --seed 0 " + paths());
    EXPECT_EQ(zero.status, 0) << zero.output;
    EXPECT_NE(zero.output.find("game: random seed 0\n"), std::string::npos) << zero.output;
}

// Without a display the game runs on the real clock without a window and opens the audio device;
// what a user reads of that is one line, whatever the sound library has to say about a machine
// without a sound card.
TEST_F(GameExecutableTest, WithoutADisplayTheRunSaysWhatItHasInOneLineAndNothingElse) {
    const std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(GAME_EXECUTABLE) + " --no-java --seconds 0.3 ";
    const GameRun quiet = runGame(run + "--quiet " + paths(), /*direct*/ true);
    EXPECT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "") << "a quiet run prints nothing at all";

    const GameRun told = runGame(run + paths(), /*direct*/ true);
    EXPECT_EQ(told.status, 0) << told.output;
    std::vector<std::string> warnings;
    std::istringstream lines(told.output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("ALSA lib", 0), 0u) << line;  // the sound library's own complaints
        EXPECT_EQ(line.find("Audio:"), std::string::npos) << line;  // the device's line of its own
        if (line.find("[warning]") != std::string::npos) warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), 1u) << told.output;
    EXPECT_THAT(warnings[0], ::testing::MatchesRegex("\\[warning\\] no display \\(DISPLAY and WAYLAND_DISPLAY are unset\\): "
                                                     "running headless: no window, (sound on|no sound) \\(.+\\); "
                                                     "use xvfb-run for a window"));
}

TEST_F(GameExecutableTest, HelpListsTheOptions) {
    // Help needs neither content nor data folder, so none is given.
    const GameRun run = runGame("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--content", "--data", "--headless", "--frames", "--seconds", "--script", "--screen",
                               "--platform", "--language", "--offline", "--plugin-script", "--no-java"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

}  // namespace
