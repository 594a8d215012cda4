// game --headless --watch as a designer runs it: the level file is edited while the game runs, the
// change takes effect, then a broken edit leaves the scene as it was with the error logged and
// shown. The inspector (--inspector Crate) and the overlay's record show what the game holds.

#include "app/GameProcess.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class WatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(GAME_SOURCE_DIR) / "tests" / "app" / "data" / "designer", content.path(), fs::copy_options::recursive);
        scene = (content / "scenes" / "arena.json").string();
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void start() {
        std::vector<std::string> args = {"timeout", "-s", "KILL", "60", GAME_EXECUTABLE, "--headless", "--no-java", "--quiet",
                                         "--watch", "--content", content.path().string(), "--data", data.path().string(),
                                         "--inspector", "Crate", "--gui-record", (data / "overlay.jsonl").string(),
                                         "--frames", "1000000000"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&pid, "timeout", nullptr, nullptr, argv.data(), environ), 0);
    }
    std::string log() const { return gametest::readFile(data / "game.log"); }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // Until the log holds `text` `times` times.
    bool waitForLog(const std::string& text, std::size_t times = 1) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (count(log(), text) >= times) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    int stop() {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void edit(const std::string& from, const std::string& to) const {
        std::string text = gametest::readFile(scene);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        std::ofstream(scene, std::ios::trunc) << text.replace(at, from.size(), to);
    }

    engine::test::TempFolder content{"watch-content"}, data{"watch-data"};
    std::string scene;
    pid_t pid = -1;
};

TEST_F(WatchRun, AnEditTakesEffectAndABrokenOneKeepsTheSceneWithTheErrorLogged) {
    start();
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
