/*
 * Runs the game as a child process for tests that change its content while it is running. start()
 * spawns it on a temporary copy of the fixture, waitForLog() polls game.log until an expected line
 * is there, edit() rewrites the scene file, and stop() ends the run and gives its exit code. The
 * steps are tied together by `pid`, which is positive while there is a child to be waited for and
 * -1 otherwise.
 */
#pragma once
// The game executable started with --watch on a copy of the designers' fixture content
// (tests/app/data/designer), edited while it runs, and stopped as Ctrl+C stops it.

#include "app/GameProcess.h"
#include "support/TempFolder.h"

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

namespace watchtest {

namespace fs = std::filesystem;

class WatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(GAME_SOURCE_DIR) / "tests" / "app" / "data" / "designer", content.path(), fs::copy_options::recursive);
        scene = (content / "scenes" / "arena.json").string();
    }
    void TearDown() override {
        // A test that left before stop(), as a failed ASSERT does, still has its child here. The
        // waitpid reaps it so that no zombie stays behind.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // `extra` comes after --watch, --content and --data.
    void start(std::vector<std::string> extra) {
        // `pid` is that of `timeout`, which passes a SIGTERM on to the game and exits with the
        // game's status. After 60 seconds it kills a game that hangs.
        std::vector<std::string> args = {"timeout", "-s", "KILL", "60", GAME_EXECUTABLE, "--no-java", "--quiet", "--watch",
                                         "--content", content.path().string(), "--data", data.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers lead into the strings of `args`, so `args` must not change from here
        // until the spawn. The list has to end with a null pointer.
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
        // The log is read whole on each poll and counted from its start, so waiting for a second
        // reload needs `times` 2, not another wait for 1.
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
        // Once reaped, the pid may be given to another process, so it is cleared before TearDown
        // could signal it.
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void edit(const std::string& from, const std::string& to) const { editFile(scene, from, to); }
    static void editFile(const std::string& path, const std::string& from, const std::string& to) {
        std::string text = gametest::readFile(path);
        const auto at = text.find(from);
        // A failed ASSERT leaves only this function: the test goes on with the file unedited.
        ASSERT_NE(at, std::string::npos) << from;
        // Only the first occurrence is replaced.
        std::ofstream(path, std::ios::trunc) << text.replace(at, from.size(), to);
    }

    engine::test::TempFolder content{"watch-content"}, data{"watch-data"};
    std::string scene;
    pid_t pid = -1;
};

}  // namespace watchtest
