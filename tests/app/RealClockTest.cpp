// The shipped game on the real clock, without a window: frames last what they last, and the ad
// bridge still tells the plug-in of every scene it comes to, once.
#include "app/GameProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(RealClock, TheBootSceneAndTheMenuAreEachAnnouncedToThePlugInOnce) {
    engine::test::TempFolder data{"real-clock"};
    const gametest::GameRun run = gametest::runGame("env -u DISPLAY " + std::string(GAME_EXECUTABLE) +
                                                        " --seconds 3 --quiet --content " + GAME_CONTENT_DIR +
                                                        " --data " + data.path().string(),
                                                    true);
    ASSERT_TRUE(run.exited) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string calls = gametest::readFile(data / "plugin-calls.jsonl");
    const std::string log = gametest::readFile(data / "game.log");
    ASSERT_NE(log.find("StartScene, parametr: sceneName=menu"), std::string::npos) << log;  // the menu was reached
    // The bridge starts in the boot scene's first frame, so it sees both scenes begin.
    EXPECT_EQ(count(calls, R"("method":"newSceneEvent")"), 2u) << calls;
    EXPECT_EQ(count(log, "VoEvents: HandleNewSceneEvent"), 2u) << log;
}

}  // namespace
