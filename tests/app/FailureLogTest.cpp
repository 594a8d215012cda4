// What failed calls to the native plug-in leave when the game runs without Java: one line each on
// the terminal, and in game.log the same line with a trace that names functions, files and lines.
#include "app/GameProcess.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using gametest::GameRun;
using gametest::readFile;
using gametest::runGame;

// Runs the game once, headless, on a temporary data folder and compares two texts it leaves
// behind: the captured terminal output and game.log. linesOf splits both the same way; a first
// pass counts the exception lines shown, a second counts those logged and walks the trace under
// each, and the two totals have to agree.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(FailedPluginCalls, AreOneTerminalLineEachAndTracedInTheLogFile) {
    engine::test::TempFolder data{"failure-log-data"};
    const GameRun run = runGame("--headless --no-java --frames 400 --data " + data.path().string());
    ASSERT_TRUE(run.exited) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;

    int shown = 0;
    for (const std::string& line : linesOf(run.output)) {
        EXPECT_THAT(line, ::testing::Not(::testing::StartsWith("  at "))) << "a trace on the terminal";
        // rfind with position 0 is a prefix test: the marker has to open the terminal line, while
        // in the log below it may stand anywhere in the line.
        shown += line.rfind("[exception] engine::JavaException: ", 0) == 0;
    }
    // Without this check a run that reported no failure would pass the later comparison as 0 == 0.
    EXPECT_GT(shown, 0) << run.output;

    const std::vector<std::string> logged = linesOf(readFile(data.path() / "game.log"));
    int traced = 0;
    bool namedWithPlace = false;
    for (std::size_t i = 0; i < logged.size(); ++i) {
        if (logged[i].find("[exception] engine::JavaException: ") == std::string::npos) continue;
        ++traced;
        // An assertion, not an expectation, because the next statement reads logged[i + 1], which
        // does not exist if the exception is the last line.
        ASSERT_LT(i + 1, logged.size());
        EXPECT_THAT(logged[i + 1], ::testing::StartsWith("  at ")) << "no trace after " << logged[i];
        // The trace ends at the first line without the "  at " prefix. i stays where it is, so the
        // outer loop passes over the frames again.
        for (std::size_t k = i + 1; k < logged.size() && logged[k].rfind("  at ", 0) == 0; ++k) {
            EXPECT_THAT(logged[k], ::testing::Not(::testing::HasSubstr("[0x"))) << "an unnamed frame";
            // Function and file must be on the same frame, but one such frame in the whole log is
            // enough.
            namedWithPlace = namedWithPlace || (logged[k].find("VoEvents::") != std::string::npos &&
                                                logged[k].find("VoEvents.cpp:") != std::string::npos);
        }
    }
    EXPECT_EQ(traced, shown);
    EXPECT_TRUE(namedWithPlace) << "no frame names a function of the ad bridge with its file and line";
}

}  // namespace
