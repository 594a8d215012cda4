// The game on a full data folder: every file it writes may grow no further than a few kilobytes
// (RLIMIT_FSIZE, set with prlimit as a full disk refuses writes; SQLite's write-ahead log index
// alone needs 32 kB), so no preference can be saved. The game starts, the sound switch toggles
// from memory, and the player is told once, on screen and in one log line; a second start on
// the same folder does the same.
#include "app/GameProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using gametest::GameRun;
using gametest::readFile;
using gametest::runGame;

std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

std::vector<std::string> pressed(const std::string& output) {
    std::vector<std::string> names;
    const std::regex line("VoAnalytics: Event: ButtonClick, parametr: nameButton=([^\\n]*)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

TEST(FullDisk, TheGameStartsTheSwitchTogglesAndThePlayerIsToldOnce) {
    const engine::test::TempFolder folder{"full-disk"};
    const std::string script = (folder / "taps.json").string();
    std::ofstream(script) << R"([{"time": 3, "tap": "Settings"}, {"time": 4, "tap": "SoundOn"},
                                 {"time": 5, "tap": "SoundOff"}, {"time": 6, "tap": "SoundOn"}])";
    const std::string record = (folder / "overlay.jsonl").string();
    const std::string arguments = std::string("prlimit --fsize=24576 ") + GAME_EXECUTABLE +
                                  " --headless --no-java --frames 420 --script " + script + " --gui-record " + record +
                                  " --content " + GAME_CONTENT_DIR + " --data " + (folder / "data").string();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const GameRun run = runGame(arguments, true);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(count(run.output, "Settings cannot be saved, they last until the game closes: "), 1u) << run.output;
        // Each press shows the other button of the pair, which the next tap finds.
        EXPECT_EQ(pressed(run.output), (std::vector<std::string>{"Settings", "SoundOn", "SoundOff", "SoundOn"})) << run.output;
        EXPECT_NE(readFile(record).find("Settings cannot be saved on this device: they last until the game closes."),
                  std::string::npos)
            << readFile(record);
    }
}

}  // namespace
