/*
 * Checks the message history that HandleLog fills and GetHistory hands out: the latest records,
 * the collapsed list of repeated texts, and the counts in both. Most tests feed it directly
 * through handle(), while two go the whole way from a logger through the engine's log and its
 * any-thread callback. A snapshot is then reduced to texts and counts by countsOf(), or tested
 * against the general rules by expectConsistent(). The expected lists are exact, so a test needs
 * to start with an empty history.
 */
#include "diagnostics/VoLogger.h"
#include "diagnostics/VoLoggerConsole.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using VoLogging::VoLogger;
using VoLoggingConsole::VoLoggerConsole;
using engine::LogType;

using Counts = std::vector<std::pair<std::string, int>>;

// Keeps the order of the records and drops type and trace, so a whole list can be compared in one
// check.
Counts countsOf(const std::vector<VoLoggerConsole::Log>& records) {
    Counts out;
    for (const auto& r : records) out.emplace_back(r.message, r.logCount);
    return out;
}

// Goes straight to the history and past the engine's log, so nothing reaches the sink. HandleLog
// takes the trace before the type, the other way round from here.
void handle(const std::string& text, LogType type = LogType::Log, const std::string& stackTrace = "") {
    VoLogger::Logger().HandleLog(text, stackTrace, type);
}

// Each record of `logs` must count the records of `logs` with its text; each collapsed record
// whose text is still in `logs` must show that count.
void expectConsistent(const VoLoggerConsole::History& h) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_LE(h.logs.size(), VoLoggerConsole::MAX_LOG_COUNT);
    ASSERT_LE(h.collapsedLogs.size(), VoLoggerConsole::MAX_LOG_COUNT);
    std::map<std::string, int> occurrences;
    for (const auto& r : h.logs) ++occurrences[r.message];
    for (const auto& r : h.logs) {
        ASSERT_EQ(r.logCount, occurrences[r.message]) << r.message;
    }
    for (const auto& c : h.collapsedLogs) {
        // A collapsed record may outlive its text in `logs`. It then keeps its old count, and
        // there is nothing left to compare it with.
        auto it = occurrences.find(c.message);
        if (it != occurrences.end()) {
            ASSERT_EQ(c.logCount, it->second) << c.message;
        }
    }
    // The list is empty until the first counting; from then on it has to match `logs` record for
    // record.
    if (!h.tempLogs.empty()) {
        ASSERT_EQ(countsOf(h.tempLogs), countsOf(h.logs));
    }
}

using HistoryTest = LogCapture;

TEST_F(HistoryTest, RecordsMessageTypeAndStackTraceAndRemembersTheText) {
    VoLogger& logger = VoLogger::Logger();
    // A logger that has handled nothing yet reports this text.
    EXPECT_EQ(logger.handleLogOutput(), "before handle");
    logger.HandleLog("VoEvents: failed", "  at load\n", LogType::Error);
    EXPECT_EQ(logger.handleLogOutput(), "VoEvents: failed");

    const auto h = VoLoggerConsole::GetHistory();
    ASSERT_EQ(h.logs.size(), 1u);
    EXPECT_EQ(h.logs[0].type, LogType::Error);
    EXPECT_EQ(h.logs[0].message, "VoEvents: failed");
    EXPECT_EQ(h.logs[0].stackTrace, "  at load\n");
    EXPECT_EQ(h.logs[0].logCount, 1);
    EXPECT_EQ(countsOf(h.collapsedLogs), (Counts{{"VoEvents: failed", 1}}));
}

TEST_F(HistoryTest, RepeatsAreCountedInBothViews) {
    handle("A");
    handle("B");
    handle("A");
    const auto h = VoLoggerConsole::GetHistory();
    // The count is written to each record of the text, the earlier ones included, so both "A"
    // records show 2. The collapsed list keeps one "A", at the place of the first.
    EXPECT_EQ(countsOf(h.logs), (Counts{{"A", 2}, {"B", 1}, {"A", 2}}));
    EXPECT_EQ(countsOf(h.collapsedLogs), (Counts{{"A", 2}, {"B", 1}}));
}

// Type and trace play no part in the comparison: an error with the same text raises the count of
// the plain line, and the collapsed record goes on showing the type of the first.
TEST_F(HistoryTest, OnlyTheTextMakesAMessageTheSame) {
    handle("A", LogType::Log, "");
    handle("A", LogType::Error, "  at somewhere\n");
    const auto h = VoLoggerConsole::GetHistory();
    EXPECT_EQ(countsOf(h.logs), (Counts{{"A", 2}, {"A", 2}}));
    ASSERT_EQ(h.collapsedLogs.size(), 1u);
    EXPECT_EQ(h.collapsedLogs[0].type, LogType::Log);  // the first one's record
    EXPECT_EQ(h.collapsedLogs[0].logCount, 2);
}

TEST_F(HistoryTest, TextsAreComparedExactly) {
    handle("Ready");
    handle("ready");
    handle("Ready ");
    EXPECT_EQ(VoLoggerConsole::GetHistory().collapsedLogs.size(), 3u);
}

TEST_F(HistoryTest, KeepsTheLastFiftyMessages) {
    // One more than fits: message 51 pushes m1 out of both lists, which then run from m2 to m51.
    for (int i = 1; i <= 51; ++i) handle("m" + std::to_string(i));
    const auto h = VoLoggerConsole::GetHistory();
    ASSERT_EQ(h.logs.size(), 50u);
    EXPECT_EQ(h.logs.front().message, "m2");
    EXPECT_EQ(h.logs.back().message, "m51");
    ASSERT_EQ(h.collapsedLogs.size(), 50u);
    EXPECT_EQ(h.collapsedLogs.front().message, "m2");
}

// Room is made before the text is looked up, so the repeat costs m1 its place without filling it:
// 50 - 1 = 49 collapsed records. The plain list still holds 50, with m50 in it twice.
TEST_F(HistoryTest, AFullCollapsedViewDropsItsOldestEvenForARepeat) {
    for (int i = 1; i <= 50; ++i) handle("m" + std::to_string(i));
    handle("m50");  // a repeat adds nothing, but room was made first
    const auto h = VoLoggerConsole::GetHistory();
    ASSERT_EQ(h.collapsedLogs.size(), 49u);
    EXPECT_EQ(h.collapsedLogs.front().message, "m2");  // m1 left both lists
    EXPECT_EQ(h.collapsedLogs.back().message, "m50");
    EXPECT_EQ(h.collapsedLogs.back().logCount, 2);
    EXPECT_EQ(h.logs.front().message, "m2");
}

TEST_F(HistoryTest, AMessageThatReturnsAfterLeavingTheLogsIsCollapsedAgain) {
    handle("X");
    // Fifty "Y" fill the whole plain list and push X out, while the collapsed list has just two
    // records and drops nothing.
    for (int i = 0; i < 50; ++i) handle("Y");
    auto h = VoLoggerConsole::GetHistory();
    EXPECT_EQ(countsOf(h.collapsedLogs), (Counts{{"X", 1}, {"Y", 50}}));  // X keeps its old count

    // No X is left among the plain records, so this one counts as new and gets a second collapsed
    // record. It also pushes out one Y, which leaves 49.
    handle("X");
    h = VoLoggerConsole::GetHistory();
    EXPECT_EQ(countsOf(h.collapsedLogs), (Counts{{"X", 1}, {"Y", 49}, {"X", 1}}));

    // Now X is among the plain records, so no third one is added. Counts are set by text, so the
    // old X record rises to 2 along with the new one, and Y falls to 48.
    handle("X");
    h = VoLoggerConsole::GetHistory();
    EXPECT_EQ(countsOf(h.collapsedLogs), (Counts{{"X", 2}, {"Y", 48}, {"X", 2}}));
    expectConsistent(h);
}

TEST_F(HistoryTest, TempLogsIsTheLogsListItselfOnceCounted) {
    VoLogger::CollapseLogs();  // nothing counted yet: tempLogs is its own empty list
    auto h = VoLoggerConsole::GetHistory();
    EXPECT_TRUE(h.tempLogs.empty());
    EXPECT_TRUE(h.collapsedLogs.empty());

    handle("A");
    handle("A");
    h = VoLoggerConsole::GetHistory();
    EXPECT_EQ(countsOf(h.tempLogs), (Counts{{"A", 2}, {"A", 2}}));
}

TEST_F(HistoryTest, ClearEmptiesEveryListAndCountingStartsAfresh) {
    handle("A");
    handle("A");
    VoLoggerConsole::ClearHistory();
    auto h = VoLoggerConsole::GetHistory();
    EXPECT_TRUE(h.logs.empty());
    EXPECT_TRUE(h.tempLogs.empty());
    EXPECT_TRUE(h.collapsedLogs.empty());

    // If any old record had survived the clearing, the count would be higher than 1.
    handle("A");
    h = VoLoggerConsole::GetHistory();
    EXPECT_EQ(countsOf(h.logs), (Counts{{"A", 1}}));
    EXPECT_EQ(countsOf(h.collapsedLogs), (Counts{{"A", 1}}));
}

TEST_F(HistoryTest, FedByTheEngineLogThroughTheCallbackSlot) {
    engine::log::setAnyThreadCallback([](const std::string& message, const std::string& stackTrace, LogType type) {
        VoLogger::Logger().HandleLog(message, stackTrace, type);
    });
    // The text goes through the engine's log and comes back through the callback, so the record
    // holds the prefix as well. Once the slot is empty, the next line is written but not recorded.
    VoLogger::GetInstance("VoConfigParser: ").LogWarning(std::string("no file"));
    engine::log::setAnyThreadCallback({});
    VoLogger().Log(std::string("not recorded"));

    const auto h = VoLoggerConsole::GetHistory();
    ASSERT_EQ(h.logs.size(), 1u);
    EXPECT_EQ(h.logs[0].message, "VoConfigParser: no file");
    EXPECT_EQ(h.logs[0].type, LogType::Warning);
}

// Several threads log through the engine while the "console" keeps reading and clearing; every
// snapshot it reads must be one consistent state of the history.
TEST_F(HistoryTest, ManyThreadsLogWhileTheConsoleReadsAndClears) {
    engine::log::setAnyThreadCallback([](const std::string& message, const std::string& stackTrace, LogType type) {
        VoLogger::Logger().HandleLog(message, stackTrace, type);
    });

    constexpr int threadCount = 8;
    constexpr int messagesPerThread = 1500;
    // Starts at the full number, not at 0 with each thread adding itself; otherwise the reading
    // loop could end before the first writer had begun.
    std::atomic<int> running{threadCount};
    std::vector<std::thread> writers;
    for (int t = 0; t < threadCount; ++t) {
        writers.emplace_back([t, &running] {
            const VoLogger logger = VoLogger::GetInstance("T" + std::to_string(t) + ": ");
            for (int i = 0; i < messagesPerThread; ++i) {
                // Seven texts for each of eight prefixes make 56 different messages, more than the
                // 50 a list holds, so repeats and evictions both happen.
                const std::string text = "message " + std::to_string(i % 7);
                if (i % 3 == 0) logger.LogWarning(text); else logger.Log(text);
            }
            running.fetch_sub(1);
        });
    }

    int snapshots = 0;
    while (running.load() > 0) {
        const auto h = VoLoggerConsole::GetHistory();
        expectConsistent(h);
        // Clearing on every 50th snapshot mixes emptied histories with filled ones while the
        // writers go on.
        if (++snapshots % 50 == 0) VoLoggerConsole::ClearHistory();
        (void)VoLogger::Logger().handleLogOutput();
    }
    // Every writer has to be done before the callback is removed, or its last lines would miss the
    // history.
    for (auto& w : writers) w.join();
    engine::log::setAnyThreadCallback({});

    // After the last clear, what remains is consistent and bounded, and more arrive as usual.
    const auto h = VoLoggerConsole::GetHistory();
    expectConsistent(h);
    VoLoggerConsole::ClearHistory();
    // Of 60 alternating lines the last 50 stay, 25 of each text. They come through handle(), so
    // the sink still holds just the writers' 8 * 1500 = 12000 entries.
    for (int i = 0; i < 60; ++i) handle("after " + std::to_string(i % 2));
    const auto after = VoLoggerConsole::GetHistory();
    EXPECT_EQ(after.logs.size(), 50u);
    EXPECT_EQ(countsOf(after.collapsedLogs), (Counts{{"after 0", 25}, {"after 1", 25}}));
    EXPECT_EQ(sink->entries().size(), static_cast<std::size_t>(threadCount * messagesPerThread));
}

}  // namespace
