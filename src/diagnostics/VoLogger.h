#pragma once
// The kit's logger. Each class that writes diagnostics keeps one, made with a short prefix of its
// own; every line goes to the engine's log as the prefix followed by the text, nothing between.
//
//   class VoEvents {
//       VoLogging::VoLogger logger_ = VoLogging::VoLogger::GetInstance("VoEvents: ");
//       void load() { logger_.LogWarning("no banner"); }   // "VoEvents: no banner"
//   };
//
// A logger is a small value: copy it, keep it in a field, pass it around. A null text (std::nullopt)
// writes nothing, and logging never throws: a failure inside the engine's log is itself written
// as an exception.
//
// HandleLog is the engine log callback that keeps the console's history (VoLoggerConsole.h). The
// console registers it on Logger(), for the main thread and for any thread; it is safe to run on
// several threads at once.

#include "platform/log/Log.h"

#include <exception>
#include <optional>
#include <string>

namespace VoLogging {

class VoLogger {
public:
    // No prefix.
    VoLogger();
    // The given prefix; a null one leaves the prefix empty.
    explicit VoLogger(const std::optional<std::string>& logPrefix);
    VoLogger(const VoLogger& other);
    VoLogger& operator=(const VoLogger& other);
    ~VoLogger() = default;

    // A new logger on every call; two calls with the same prefix give two loggers.
    static VoLogger GetInstance(const std::optional<std::string>& logPrefix);
    // The default logger (no prefix), made on first use; the console registers its HandleLog.
    static VoLogger& Logger();

    // prefix + message at information, warning or error level; a null message is ignored.
    void Log(const std::optional<std::string>& message) const;
    void LogWarning(const std::optional<std::string>& message) const;
    void LogError(const std::optional<std::string>& message) const;
    // The exception's type, message and stack trace through the engine's exception logging; the
    // prefix is not used. A null exception_ptr is ignored.
    void LogException(const std::exception& exception) const;
    void LogException(std::exception_ptr exception) const;

    // The engine log callback: records the message in the console's history (see the steps below)
    // and remembers its text in handleLogOutput().
    void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);
    // The text of the last message HandleLog received on this logger; "before handle" until then.
    std::string handleLogOutput() const;

    // The steps of HandleLog, each taking the history lock. CorrectLogs drops the oldest record of
    // a full list; CountLogs recounts every record of `logs`, then runs CollapseLogs, which appends
    // the newest message to `collapsedLogs` when it is new, then runs CountCollapsedLogs, which
    // copies the current counts into the collapsed records.
    static void CorrectLogs();
    static void CountLogs();
    static void CollapseLogs();
    static void CountCollapsedLogs();

private:
    // The same steps, for callers that already hold the history lock.
    static void correctLogsLocked();
    static void countLogsLocked();
    static void collapseLogsLocked();
    static void countCollapsedLogsLocked();

    void write(engine::LogType level, const std::optional<std::string>& message) const;

    std::string logPrefix_;
    std::string handleLogOutput_ = "before handle";  // guarded by the history lock
};

}  // namespace VoLogging
