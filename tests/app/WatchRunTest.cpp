// game --headless --watch as a designer runs it: the level file is edited while the game runs, the
// change takes effect, then a broken edit leaves the scene as it was with the error logged and
// shown. The inspector (--inspector Crate) and the overlay's record show what the game holds.

#include "app/WatchProcess.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using WatchRun = watchtest::WatchRun;

TEST_F(WatchRun, AnEditTakesEffectAndABrokenOneKeepsTheSceneWithTheErrorLogged) {
    start({"--headless", "--inspector", "Crate", "--gui-record", (data / "overlay.jsonl").string(), "--frames", "1000000000"});
    ASSERT_TRUE(waitForLog("live reload: watching")) << log();

    edit("\"position\": [1, 0, 5]", "\"position\": [4, 0, 5]");
    ASSERT_TRUE(waitForLog("live reload: reloaded " + scene + " (the scene restarts)")) << log();
    edit("[0.5, 0.4, 0.3]", "[0.9, 0.1, 0.1]");
    ASSERT_TRUE(waitForLog("live reload: reloaded " + scene + " (the scene restarts)", 2)) << log();

    edit("\"shape\": \"box\"", "\"shape\": \"boks\"");
    ASSERT_TRUE(waitForLog("kept as it was")) << log();
    EXPECT_THAT(log(), HasSubstr("[error] live reload: " + scene + " kept as it was: " + scene +
                                 ": line 6: object \"Crate\": component \"MeshRenderer\": field \"shape\": unknown value \"boks\""));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // frames with the old scene on
    EXPECT_EQ(stop(), 0);

    // The overlay's last frame: the inspector on the Crate of the edited scene, and the error.
    const std::string overlay = gametest::readFile(data / "overlay.jsonl");
    EXPECT_THAT(overlay, HasSubstr(R"("kind":"TextField","text":"[4, 0, 5]")")) << "the object moved";
    EXPECT_THAT(overlay, HasSubstr(R"("kind":"TextField","text":"[0.9, 0.1, 0.1, 1]")")) << "its field changed";
    EXPECT_THAT(overlay, HasSubstr(R"("kind":"TextField","text":"\"box\"")")) << "the broken edit changed nothing";
    EXPECT_THAT(overlay, HasSubstr("live reload: " + scene + ": line 6: object \\\"Crate\\\""));
}

}  // namespace
