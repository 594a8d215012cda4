#pragma once
// The engine's log: every line the game writes goes through here.
//
// Levels are those a player's log carries: information, warning, error, assert and exception.
// An exception entry carries its type, message and stack trace: the terminal shows the one line
// of type and message, the log file and the callbacks also get the trace. Lines go to every sink (the
// terminal, the log file in the data folder, a test's capture) and to two callback slots that the
// game can fill, each holding at most one callback:
//   - the main-thread slot receives lines written on the main thread at once, and lines written on
//     other threads when the main loop next calls log::deliverPending();
//   - the any-thread slot receives every line on the thread that wrote it.
// A line written on the main thread reaches the main-thread slot after any lines of other threads
// still waiting for it, so the slot sees lines in the order they were written. Callbacks run
// outside the log's lock; a line that a callback writes goes to the sinks but to no callback. A
// slot cleared on one thread may still be finishing a call that began on another.
//
//   engine::log::info("ready");
//   try { ... } catch (const std::exception& e) { engine::log::exception(e); }

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/StackTrace.h"

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

const char* logTypeName(LogType type);  // "error", "assert", "warning", "info", "exception"

// An exception as the log renders it.
struct ExceptionInfo {
    std::string type;        // e.g. "std::runtime_error" or "engine::Exception"
    std::string message;
    std::string stackTrace;  // one frame per line, innermost first; may be empty
    StackTrace trace;        // the stack as taken, named when logged (used when stackTrace is empty)
};

// The base of exceptions thrown by the engine at its boundary; remembers where it was thrown.
// Throwing takes only the return addresses; they are named when the trace is first read.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
    const std::string& stackTrace() const { return trace_.text(); }
    const StackTrace& trace() const { return trace_; }

private:
    StackTrace trace_;
};

// The stack of the calling thread as text, one frame per line, skipping `skip` innermost frames.
std::string currentStackTrace(int skip = 0);

// Type, message and stack trace of an exception: its own trace when it is an engine::Exception,
// otherwise the stack at the point of the call.
ExceptionInfo describe(const std::exception& ex);
ExceptionInfo describe(std::exception_ptr ex);

struct LogEntry {
    LogType type;
    std::string message;     // for exceptions "Type: message"
    std::string stackTrace;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogEntry& entry) = 0;  // may run on any thread, one call at a time
};

namespace log {

void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void assertion(std::string_view message);
void exception(const ExceptionInfo& info);
void exception(const std::exception& ex);
void exception(std::exception_ptr ex);
void write(LogType type, std::string_view message, std::string_view stackTrace = {});

using Callback = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;
// Fill or clear (with an empty function) a slot; a new callback replaces the old one.
void setMainThreadCallback(Callback callback);
void setAnyThreadCallback(Callback callback);

// Delivers to the main-thread slot the lines that other threads wrote since the last call.
void deliverPending();
// Marks the calling thread as the main thread (the thread that first used the log, by default).
void setMainThread();
bool onMainThread();

void addSink(std::shared_ptr<LogSink> sink);
void removeSink(const std::shared_ptr<LogSink>& sink);

// The terminal sink (standard error), on by default; quiet runs turn it off.
void setTerminal(bool on);
// Appends every line to this file from now on (creating folders as needed); throws
// engine::Exception naming the file when it cannot be created or opened.
void openFile(const std::string& path);
void closeFile();

}  // namespace log

// A sink that keeps every entry in memory, for tests and tools.
class MemoryLogSink : public LogSink {
public:
    MemoryLogSink();
    void write(const LogEntry& entry) override;
    std::vector<LogEntry> entries() const;
    std::vector<std::string> messages() const;
    bool contains(std::string_view text) const;  // some message contains the text
    void clear();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace engine
