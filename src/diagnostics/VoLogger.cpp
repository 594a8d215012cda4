/*
 * Carries log text in two directions. Outgoing, the Log methods add the prefix in write and pass
 * the line to the engine's log, catching whatever it throws. Incoming, HandleLog stores a line in
 * the console's static lists: room is made, the record appended, the counts redone and the
 * collapsed view updated. Those lists and handleLogOutput_ share the console's historyMutex; the
 * methods ending in Locked expect it to be held, because the mutex is not recursive and must not
 * be taken twice on one thread.
 */
#include "diagnostics/VoLogger.h"

#include "diagnostics/VoLoggerConsole.h"

#include <mutex>

namespace VoLogging {

using Console = VoLoggingConsole::VoLoggerConsole;

namespace {

// Writes a failure of the log itself; if even that fails there is nowhere left to report it.
void writeFailure(std::exception_ptr failure) noexcept {
    // An exception leaving a noexcept function ends the program, so a second failure is dropped
    // here.
    try {
        engine::log::exception(failure);
    } catch (...) {
    }
}

}  // namespace

VoLogger::VoLogger() = default;

VoLogger::VoLogger(const std::optional<std::string>& logPrefix) {
    if (logPrefix) logPrefix_ = *logPrefix;
}

VoLogger::VoLogger(const VoLogger& other) : logPrefix_(other.logPrefix_) {
    // HandleLog on another thread may be changing the other logger's text, so it is read under the
    // lock; HandleLog does not touch the prefix, which is copied without it.
    std::lock_guard lock(Console::historyMutex);
    handleLogOutput_ = other.handleLogOutput_;
}

VoLogger& VoLogger::operator=(const VoLogger& other) {
    if (this == &other) return *this;
    logPrefix_ = other.logPrefix_;
    std::lock_guard lock(Console::historyMutex);
    handleLogOutput_ = other.handleLogOutput_;
    return *this;
}

VoLogger VoLogger::GetInstance(const std::optional<std::string>& logPrefix) { return VoLogger(logPrefix); }

VoLogger& VoLogger::Logger() {
    static VoLogger logger;
    return logger;
}

void VoLogger::Log(const std::optional<std::string>& message) const { write(engine::LogType::Log, message); }

void VoLogger::LogWarning(const std::optional<std::string>& message) const {
    write(engine::LogType::Warning, message);
}

void VoLogger::LogError(const std::optional<std::string>& message) const { write(engine::LogType::Error, message); }

void VoLogger::write(engine::LogType level, const std::optional<std::string>& message) const {
    if (!message) return;
    // The joining of prefix and text is inside the try as well, so a failed allocation is reported
    // like a failure of the log.
    try {
        const std::string line = logPrefix_ + *message;
        switch (level) {
            case engine::LogType::Warning: engine::log::warning(line); break;
            case engine::LogType::Error: engine::log::error(line); break;
            default: engine::log::info(line); break;
        }
    } catch (...) {
        writeFailure(std::current_exception());
    }
}

void VoLogger::LogException(const std::exception& exception) const {
    try {
        engine::log::exception(exception);
    } catch (...) {
        writeFailure(std::current_exception());
    }
}

void VoLogger::LogException(std::exception_ptr exception) const {
    if (!exception) return;
    try {
        engine::log::exception(exception);
    } catch (...) {
        writeFailure(std::current_exception());
    }
}

void VoLogger::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    std::lock_guard lock(Console::historyMutex);
    // Room is made before the append, so the list does not pass MAX_LOG_COUNT. The new record's
    // count of 1 is provisional until countLogsLocked has run.
    correctLogsLocked();
    Console::logs.push_back(Console::Log{type, logString, stackTrace, 1});
    handleLogOutput_ = logString;
    countLogsLocked();
}

std::string VoLogger::handleLogOutput() const {
    std::lock_guard lock(Console::historyMutex);
    return handleLogOutput_;
}

void VoLogger::CorrectLogs() {
    std::lock_guard lock(Console::historyMutex);
    correctLogsLocked();
}

void VoLogger::CountLogs() {
    std::lock_guard lock(Console::historyMutex);
    countLogsLocked();
}

void VoLogger::CollapseLogs() {
    std::lock_guard lock(Console::historyMutex);
    collapseLogsLocked();
}

void VoLogger::CountCollapsedLogs() {
    std::lock_guard lock(Console::historyMutex);
    countCollapsedLogsLocked();
}

// Makes room for one more record in each list.
void VoLogger::correctLogsLocked() {
    if (Console::logs.size() >= Console::MAX_LOG_COUNT) Console::logs.erase(Console::logs.begin());
    if (Console::collapsedLogs.size() >= Console::MAX_LOG_COUNT)
        Console::collapsedLogs.erase(Console::collapsedLogs.begin());
}

// Every record of `logs` gets the number of records carrying its text, itself included.
void VoLogger::countLogsLocked() {
    // From the first count on, tempLogs is `logs` itself rather than a copy, so writing to records
    // changes the history.
    Console::tempLogs = &Console::logs;
    std::vector<Console::Log>& records = *Console::tempLogs;
    // Texts A, B, A get the counts 2, 1, 2; type and stack trace play no part in the comparison.
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::int32_t count = 1;
        for (std::size_t j = 0; j < Console::logs.size(); ++j)
            if (j != i && Console::logs[j].message == records[i].message) ++count;
        records[i].logCount = count;
    }
    collapseLogsLocked();
}

// The newest message joins the collapsed view when no other record of `logs` carries its text.
void VoLogger::collapseLogsLocked() {
    const std::vector<Console::Log>& records = *Console::tempLogs;
    // Relies on counts just refreshed: after A, B the last record has count 1 and B joins; after
    // A, B, A it has count 2 and nothing is added.
    if (!records.empty() && records.back().logCount == 1) {
        Console::Log collapsed = records.back();
        collapsed.logCount = 1;
        Console::collapsedLogs.push_back(std::move(collapsed));
    }
    countCollapsedLogsLocked();
}

// Each collapsed record takes the current count of its text; a text no longer in `logs` keeps
// the count it had.
void VoLogger::countCollapsedLogsLocked() {
    for (Console::Log& collapsed : Console::collapsedLogs)
        for (const Console::Log& record : *Console::tempLogs)
            if (record.message == collapsed.message) collapsed.logCount = record.logCount;
}

}  // namespace VoLogging
