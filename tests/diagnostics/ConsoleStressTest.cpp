// Eight threads log 100,000 lines while the console draws and clears its history every frame.
// The threads are paced so that the history never holds more lines than it keeps: a worker may
// have at most kAhead lines logged and not yet cleared (8 x 6 = 48 of the 50). So every line must
// be accounted for: cleared exactly once, and shown (if at all) whole and only before its clear.
// Run it under the thread sanitizer too.
#include "ConsoleWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using diagtest::ConsoleWorld;
using VoLoggingConsole::VoLoggerConsole;

constexpr int kThreads = 8;
constexpr int kLinesPerThread = 12'500;
constexpr int kAhead = 6;

// "w3:417:" and a payload whose length and letters follow from the numbers, so a torn or mixed
// line does not parse back.
std::string lineText(int worker, int n) {
    const std::size_t length = 10 + static_cast<std::size_t>((n * 7 + worker) % 190);
    return "w" + std::to_string(worker) + ":" + std::to_string(n) + ":" +
           std::string(length, static_cast<char>('a' + (n + worker) % 26));
}

bool wellFormed(const std::string& text, int& worker, int& n) {
    if (std::sscanf(text.c_str(), "w%d:%d:", &worker, &n) != 2) return false;
    return worker >= 0 && worker < kThreads && n >= 0 && n < kLinesPerThread && text == lineText(worker, n);
}

TEST(ConsoleStress, EveryLineIsClearedOnceAndShownWholeWhileEightThreadsLog) {
    ConsoleWorld world;
    world.startConsole();
    world.frames(1);
    VoLoggerConsole::ClearHistory();

    // How many of its lines each worker may have logged: the lines of it cleared so far + kAhead.
    std::array<std::atomic<int>, kThreads> allowed;
    for (auto& a : allowed) a = kAhead;
    std::array<int, kThreads> clearedOf{};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kThreads; ++w) {
        workers.emplace_back([&, w] {
            for (int n = 0; n < kLinesPerThread && !stop;) {
                const int mayLog = allowed[static_cast<std::size_t>(w)].load();
                if (n < mayLog) {
                    engine::log::info(lineText(w, n++));
                } else {
                    allowed[static_cast<std::size_t>(w)].wait(mayLog);
                }
            }
        });
    }

    std::map<std::string, int> cleared;
    std::set<std::string> shown;
    std::vector<std::string> problems;
    int frames = 0;
    const auto frameAndClear = [&] {
        world.frames(1);
        ++frames;
        std::set<std::string> shownNow;
        for (const std::string& text : world.rows()) {
            int w = 0, n = 0;
            if (!wellFormed(text, w, n)) problems.push_back("shown torn or unknown: " + text.substr(0, 40));
            if (cleared.contains(text)) problems.push_back("shown after its clear: " + text.substr(0, 40));
            shownNow.insert(text);
        }
        for (const auto& record : VoLoggerConsole::ClearHistory()) {
            int w = 0, n = 0;
            if (!wellFormed(record.message, w, n)) {
                problems.push_back("kept torn or unknown: " + record.message.substr(0, 40));
                continue;
            }
            ++cleared[record.message];
            ++clearedOf[static_cast<std::size_t>(w)];
        }
        shown.insert(shownNow.begin(), shownNow.end());
        for (int w = 0; w < kThreads; ++w) {
            allowed[static_cast<std::size_t>(w)] = clearedOf[static_cast<std::size_t>(w)] + kAhead;
            allowed[static_cast<std::size_t>(w)].notify_all();
        }
    };
    // A slow machine only takes longer.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (static_cast<int>(cleared.size()) < kThreads * kLinesPerThread && problems.size() < 20 &&
           std::chrono::steady_clock::now() < giveUp)
        frameAndClear();
    stop = true;
    for (auto& a : allowed) {
        a = kLinesPerThread;
        a.notify_all();
    }
    for (auto& t : workers) t.join();
    frameAndClear();

    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems.front();
    EXPECT_EQ(cleared.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
    int twice = 0;
    for (const auto& [text, count] : cleared) twice += count != 1;
    EXPECT_EQ(twice, 0);
    for (const std::string& text : shown) EXPECT_TRUE(cleared.contains(text)) << text.substr(0, 40);
    EXPECT_GT(shown.size(), 0u);
    RecordProperty("frames", frames);
    RecordProperty("shown", static_cast<int>(shown.size()));
}

}  // namespace
