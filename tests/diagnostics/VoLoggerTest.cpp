/*
 * Checks what a VoLogger writes to the engine's log, read back from the fixture's memory sink. A
 * call puts the prefix before the text and passes it on at its level; null input writes nothing,
 * and exceptions go out by type and message without the prefix. A sink that throws shows that a
 * failure inside the log is caught by the logger and written as an exception entry. The last test
 * does the same for the VoLog front end with its fixed prefix.
 */
#include "diagnostics/VoLog.h"
#include "diagnostics/VoLogger.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using VoLogging::VoLogger;
using engine::LogType;

using LoggerTest = LogCapture;

// Holds a pointer to one of the writing methods, so the same checks can run for each level.
struct LevelCase {
    const char* name;
    void (VoLogger::*write)(const std::optional<std::string>&) const;
    LogType level;
};

const LevelCase levelCases[] = {
    {"Log", &VoLogger::Log, LogType::Log},
    {"LogWarning", &VoLogger::LogWarning, LogType::Warning},
    {"LogError", &VoLogger::LogError, LogType::Error},
};

TEST_F(LoggerTest, WritesPrefixImmediatelyFollowedByTextAtEachLevel) {
    const VoLogger logger = VoLogger::GetInstance("VoFiles: ");
    for (const LevelCase& c : levelCases) {
        SCOPED_TRACE(c.name);
        // Emptied for each level, because the entries are checked by index.
        sink->clear();
        (logger.*c.write)(std::string("t"));
        (logger.*c.write)(std::string());
        const auto entries = sink->entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].message, "VoFiles: t");
        EXPECT_EQ(entries[0].type, c.level);
        EXPECT_EQ(entries[1].message, "VoFiles: ");  // an empty text is not a null one
    }
}

// Null input does not even leave a line with the bare prefix.
TEST_F(LoggerTest, NullMessagesAndNullExceptionWriteNothing) {
    const VoLogger logger = VoLogger::GetInstance("VoEvents: ");
    for (const LevelCase& c : levelCases) (logger.*c.write)(std::nullopt);
    logger.LogException(std::exception_ptr());
    EXPECT_TRUE(sink->entries().empty());
}

// A null prefix, a default-made logger and the shared one all come down to the text alone.
TEST_F(LoggerTest, NullOrMissingPrefixWritesTheBareText) {
    VoLogger::GetInstance(std::nullopt).Log(std::string("a"));
    VoLogger().LogWarning(std::string("b"));
    VoLogger::Logger().LogError(std::string("c"));
    EXPECT_EQ(sink->messages(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LoggerTest, GetInstanceMakesDistinctLoggersThatWriteIdenticalLines) {
    VoLogger first = VoLogger::GetInstance("VoSDK: ");
    VoLogger second = VoLogger::GetInstance("VoSDK: ");
    first.Log(std::string("ready"));
    second.Log(std::string("ready"));
    EXPECT_EQ(sink->messages(), (std::vector<std::string>{"VoSDK: ready", "VoSDK: ready"}));

    // The last handled text belongs to the single logger, not to the prefix: the second still
    // reports its initial text.
    first.HandleLog("seen by the first only", "", LogType::Log);
    EXPECT_EQ(first.handleLogOutput(), "seen by the first only");
    EXPECT_EQ(second.handleLogOutput(), "before handle");
}

TEST_F(LoggerTest, CopiesKeepThePrefix) {
    const VoLogger original = VoLogger::GetInstance("NativeInfo: ");
    VoLogger copy = original;
    VoLogger assigned;
    // `assigned` was made without a prefix, so the assignment has to bring it over.
    assigned = original;
    copy.Log(std::string("x"));
    assigned.Log(std::string("y"));
    EXPECT_EQ(sink->messages(), (std::vector<std::string>{"NativeInfo: x", "NativeInfo: y"}));
}

TEST_F(LoggerTest, LogExceptionWritesTypeAndMessageWithoutThePrefix) {
    const VoLogger logger = VoLogger::GetInstance("VoEvents: ");
    // An exception can be given directly or as an exception_ptr; the latter is taken inside a
    // catch block, where std::current_exception() has something to return.
    logger.LogException(std::runtime_error("bad json"));
    try {
        throw engine::Exception("no plug-in");
    } catch (...) {
        logger.LogException(std::current_exception());
    }
    const auto entries = sink->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LogType::Exception);
    EXPECT_EQ(entries[0].message, "std::runtime_error: bad json");
    EXPECT_EQ(entries[1].type, LogType::Exception);
    EXPECT_EQ(entries[1].message, "engine::Exception: no plug-in");
    EXPECT_FALSE(entries[1].stackTrace.empty());
}

// A sink that fails once on the first entry of the given type.
class FailingSink : public engine::LogSink {
public:
    explicit FailingSink(LogType failOn) : failOn_(failOn) {}
    void write(const engine::LogEntry& entry) override {
        if (entry.type == failOn_ && !failed_) {
            // Set before the throw, so the entry that reports this failure passes even when it has
            // the type the sink fails on.
            failed_ = true;
            throw std::runtime_error("disk full");
        }
    }

private:
    LogType failOn_;
    bool failed_ = false;
};

TEST_F(LoggerTest, AFailingLogIsCaughtAndWrittenAsAnException) {
    const auto failing = std::make_shared<FailingSink>(LogType::Warning);
    engine::log::addSink(failing);
    EXPECT_NO_THROW(VoLogger::GetInstance("VoNetwork: ").LogWarning(std::string("slow")));
    engine::log::removeSink(failing);

    const auto entries = sink->entries();
    ASSERT_FALSE(entries.empty());
    // The report of the failure comes last, whatever the sink kept of the original line.
    EXPECT_EQ(entries.back().type, LogType::Exception);
    EXPECT_EQ(entries.back().message, "std::runtime_error: disk full");
}

// The first write fails on the exception entry itself. The logger then writes the sink's error,
// again as an exception, which gets through because the sink fails only once.
TEST_F(LoggerTest, AFailureWhileWritingAnExceptionIsWrittenInstead) {
    const auto failing = std::make_shared<FailingSink>(LogType::Exception);
    engine::log::addSink(failing);
    EXPECT_NO_THROW(VoLogger().LogException(std::logic_error("first")));
    engine::log::removeSink(failing);

    const auto messages = sink->messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "std::runtime_error: disk full");
}

TEST_F(LoggerTest, VoLogWriteLineUsesTheAnalyticsPrefix) {
    VoAnalytics::VoLog::WriteLine(std::string("Event: StartScene, parametr: menu"));
    VoAnalytics::VoLog::WriteLine(std::nullopt);
    const auto entries = sink->entries();
    // One entry for two calls: the null line wrote nothing.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "VoAnalytics: Event: StartScene, parametr: menu");
    EXPECT_EQ(entries[0].type, LogType::Log);
}

}  // namespace
