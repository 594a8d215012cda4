/*
 * Turns each logged message into an entry and hands it to the sinks and then to the callbacks. The
 * shared state sits in one LogState behind one mutex: write() calls the sinks while holding it,
 * copies the callbacks out, and runs them after letting go. Lines from other threads wait in a
 * queue until the main thread logs or calls deliverPending(). Exceptions are first described as
 * type, message and trace, then take the same path. MemoryLogSink keeps its entries behind a lock
 * of its own.
 */
#include "platform/log/Log.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <typeinfo>

namespace engine {

const char* logTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "error";
        case LogType::Assert: return "assert";
        case LogType::Warning: return "warning";
        case LogType::Log: return "info";
        case LogType::Exception: return "exception";
    }
    return "?";
}

namespace {

// __cxa_demangle returns memory from malloc, so the result is owned with std::free as its deleter.
// A name it cannot read is returned as it came.
std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

// One more frame is skipped to leave this function itself out of the trace.
std::string currentStackTrace(int skip) { return StackTrace::capture(skip + 1).text(); }

Exception::Exception(const std::string& message) : std::runtime_error(message), trace_(StackTrace::capture(1)) {}

ExceptionInfo describe(const std::exception& ex) {
    ExceptionInfo info;
    // typeid on a reference to a polymorphic object names its real class, so a std::runtime_error
    // passed as std::exception is still logged as std::runtime_error.
    info.type = demangle(typeid(ex).name());
    info.message = ex.what();
    if (auto* own = dynamic_cast<const Exception*>(&ex)) {
        info.trace = own->trace();
    } else {
        info.trace = StackTrace::capture(2);
    }
    return info;
}

ExceptionInfo describe(std::exception_ptr ex) {
    try {
        // An exception_ptr can only be looked into by throwing it again. A null one is not thrown
        // and falls through to the last return.
        if (ex) std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        // Thrown values that do not derive from std::exception, such as an int, have no message to
        // read.
        return {"unknown exception", "", "", StackTrace::capture(1)};
    }
    return {"no exception", "", "", {}};
}

namespace {

class TerminalSink : public LogSink {
public:
    void write(const LogEntry& e) override {
        std::FILE* out = stderr;
        if (e.type == LogType::Log) {
            std::fprintf(out, "%s\n", e.message.c_str());
        } else {
            std::fprintf(out, "[%s] %s\n", logTypeName(e.type), e.message.c_str());  // the trace goes to the file
        }
        std::fflush(out);
    }
};

class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path) {
        std::filesystem::path p(path);
        std::error_code ec;
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
        if (ec) throw Exception("cannot open log file " + path + ": " + ec.message());
        // Append mode keeps the lines that earlier runs left in the file.
        out_.open(path, std::ios::app);
        if (!out_) throw Exception("cannot open log file " + path);
    }
    void write(const LogEntry& e) override {
        auto now = std::chrono::system_clock::now();
        std::time_t t = std::chrono::system_clock::to_time_t(now);
        // The calendar time holds whole seconds only, so the milliseconds come from the same clock
        // reading: 1700000000123 ms gives .123.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        char msbuf[8];
        std::snprintf(msbuf, sizeof msbuf, ".%03d", static_cast<int>(ms));
        out_ << stamp << msbuf << " [" << logTypeName(e.type) << "] " << e.message << '\n';
        if (e.type == LogType::Exception && !e.stackTrace.empty()) out_ << e.stackTrace;
        // Flushed after each line, so that what was logged before a crash has already left the
        // program's buffer.
        out_.flush();
    }

private:
    std::ofstream out_;
};

struct LogState {
    std::mutex mutex;  // guards everything below and serialises sink writes
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<LogSink> terminal = std::make_shared<TerminalSink>();
    std::shared_ptr<LogSink> file;
    log::Callback mainCallback;
    log::Callback anyCallback;
    // Lines other threads wrote for the main slot, oldest first; added to only while that slot
    // holds a callback.
    std::deque<LogEntry> pendingForMain;
    // Whether pendingForMain holds lines, written under the mutex: the main thread's frame reads
    // it without the lock and takes the lock only when there is something to hand over.
    std::atomic<bool> hasPending{false};
    std::thread::id mainThread = std::this_thread::get_id();
};

LogState& state() {
    static LogState* s = new LogState();  // lives until exit, also for logging from static destructors
    return *s;
}

}  // namespace

namespace log {

void setMainThread() {
    std::lock_guard lock(state().mutex);
    state().mainThread = std::this_thread::get_id();
}

bool onMainThread() {
    std::lock_guard lock(state().mutex);
    return state().mainThread == std::this_thread::get_id();
}

namespace {

// How many log callbacks the calling thread is inside. A line written from inside a callback
// reaches the sinks but no callback, so that a callback that logs cannot call itself forever.
thread_local int callbackDepth = 0;

// Counts up in the constructor and down in the destructor, so the depth is restored even when a
// callback throws. A copy would count down once too often, so copying is forbidden.
class InsideCallback {
public:
    InsideCallback() { ++callbackDepth; }
    ~InsideCallback() { --callbackDepth; }
    InsideCallback(const InsideCallback&) = delete;
    InsideCallback& operator=(const InsideCallback&) = delete;
};

// The callback must not be empty, since calling an empty std::function throws; callers test it
// first.
void call(const Callback& callback, const LogEntry& entry) {
    const InsideCallback inside;
    callback(entry.message, entry.stackTrace, entry.type);
}

}  // namespace

// A sink must not log from its own write(): the mutex is held at that point, and one thread cannot
// lock a std::mutex twice.
void write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogEntry entry{type, std::string(message), std::string(stackTrace)};
    auto& s = state();
    const bool toCallbacks = callbackDepth == 0;
    Callback main, any;
    std::deque<LogEntry> earlier;  // lines of other threads, due to the main slot before this one
    {
        std::lock_guard lock(s.mutex);
        if (s.terminal) s.terminal->write(entry);
        if (s.file) s.file->write(entry);
        for (auto& sink : s.sinks) sink->write(entry);
        if (toCallbacks) {
            // Copied under the lock, so that a callback replaced in the meantime stays alive until
            // this call is done with it.
            any = s.anyCallback;
            if (s.mainThread == std::this_thread::get_id()) {
                main = s.mainCallback;
                // Taking the queue in the same locked step as this line keeps the order: if two
                // lines from other threads are waiting, the slot gets those two and then this one.
                if (main) earlier.swap(s.pendingForMain);
            } else if (s.mainCallback) {
                s.pendingForMain.push_back(entry);
            }
            s.hasPending.store(!s.pendingForMain.empty(), std::memory_order_release);
        }
    }
    // Callbacks run outside the lock, so that they may set the slots, add sinks or log (the
    // lines they write reach the sinks only).
    if (any) call(any, entry);
    if (main) {
        for (const auto& e : earlier) call(main, e);
        call(main, entry);
    }
}

void info(std::string_view m) { write(LogType::Log, m); }
void warning(std::string_view m) { write(LogType::Warning, m); }
void error(std::string_view m) { write(LogType::Error, m); }
void assertion(std::string_view m) { write(LogType::Assert, m); }
void exception(const ExceptionInfo& info) {
    // The trace's text is read before write() takes the lock, so slow naming of frames does not
    // hold up other threads' lines. A stack trace already given as text is used instead of it.
    write(LogType::Exception, info.message.empty() ? info.type : info.type + ": " + info.message,
          info.stackTrace.empty() ? std::string_view(info.trace.text()) : std::string_view(info.stackTrace));
}
void exception(const std::exception& ex) { exception(describe(ex)); }
void exception(std::exception_ptr ex) { exception(describe(ex)); }

void setMainThreadCallback(Callback callback) {
    std::lock_guard lock(state().mutex);
    state().mainCallback = std::move(callback);
    // Clearing the slot drops the waiting lines; replacing one callback by another keeps them for
    // the new one.
    if (!state().mainCallback) state().pendingForMain.clear();
    state().hasPending.store(!state().pendingForMain.empty(), std::memory_order_release);
}

void setAnyThreadCallback(Callback callback) {
    std::lock_guard lock(state().mutex);
    state().anyCallback = std::move(callback);
}

// Must be called on the main thread: the callback runs on whichever thread calls this, and nothing
// here checks which one that is.
void deliverPending() {
    // The usual frame: nothing pending, no lock taken, nothing made or copied.
    if (!state().hasPending.load(std::memory_order_acquire)) return;
    std::deque<LogEntry> pending;
    Callback main;
    {
        std::lock_guard lock(state().mutex);
        // The swap empties the queue in one short step under the lock. Lines that arrive while the
        // callbacks run wait for a later hand-over.
        pending.swap(state().pendingForMain);
        state().hasPending.store(false, std::memory_order_release);
        main = state().mainCallback;
    }
    if (!main) return;
    for (const auto& e : pending) call(main, e);
}

// A sink added twice gets each line twice, and a single removeSink() takes out both.
void addSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(state().mutex);
    state().sinks.push_back(std::move(sink));
}

// Sinks are written under the same mutex, so once this returns the log makes no further call to
// the sink unless it is added again.
void removeSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(state().mutex);
    auto& v = state().sinks;
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}

void setTerminal(bool on) {
    std::lock_guard lock(state().mutex);
    state().terminal = on ? std::make_shared<TerminalSink>() : nullptr;
}

// The new file is opened before the lock is taken, so other threads do not wait for the disk. If
// opening throws, the log carries on with the file it had.
void openFile(const std::string& path) {
    auto sink = std::make_shared<FileSink>(path);
    prepareStackTraces();  // the file gets every trace: have their names ready before the first
    std::lock_guard lock(state().mutex);
    state().file = std::move(sink);
}

void closeFile() {
    std::lock_guard lock(state().mutex);
    state().file.reset();
}

}  // namespace log

// Held through a shared pointer, so copies of a MemoryLogSink share one list. It needs its own
// mutex because readers do not hold the log's.
struct MemoryLogSink::State {
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
};

MemoryLogSink::MemoryLogSink() : state_(std::make_shared<State>()) {}

void MemoryLogSink::write(const LogEntry& entry) {
    std::lock_guard lock(state_->mutex);
    state_->entries.push_back(entry);
}

// Returns a copy, which stays valid while other threads go on logging.
std::vector<LogEntry> MemoryLogSink::entries() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries;
}

std::vector<std::string> MemoryLogSink::messages() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    for (const auto& e : state_->entries) out.push_back(e.message);
    return out;
}

// Searches the messages only, not the traces. An empty text is found as soon as there is one
// entry.
bool MemoryLogSink::contains(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& e : state_->entries)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

void MemoryLogSink::clear() {
    std::lock_guard lock(state_->mutex);
    state_->entries.clear();
}

}  // namespace engine
