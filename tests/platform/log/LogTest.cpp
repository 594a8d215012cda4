// The engine's log: levels and exceptions, sinks, the log file, and the two callback slots (the
// main-thread slot with lines from other threads held for deliverPending, the any-thread slot on
// the writer's thread), including callbacks that log and many threads writing at once.

#include "platform/log/Log.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// One call of a callback: its three arguments and the thread it ran on. The thread tells a line
// delivered directly by its writer from one handed over later on the main thread.
struct Received {
    std::string message;
    std::string stackTrace;
    LogType type;
    std::thread::id thread;
};

// Collects what a callback slot receives; safe to fill from several threads.
class Recorder {
public:
    // The returned callback holds a pointer to this recorder, so the recorder must outlive its
    // stay in a slot. A test with a local recorder replaces it before returning; those of the
    // fixture are released in TearDown.
    log::Callback callback() {
        return [this](const std::string& message, const std::string& stackTrace, LogType type) {
            // The any-thread slot runs its callback on whichever thread writes, so several calls
            // can get here at once.
            const std::lock_guard lock(mutex_);
            received_.push_back({message, stackTrace, type, std::this_thread::get_id()});
        };
    }
    // Returns a copy made under the lock, so a test can walk the result while other threads go on
    // adding lines.
    std::vector<Received> received() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // The lock is taken inside received(). Taking it here as well would deadlock, because
        // std::mutex cannot be locked twice by one thread.
        for (const Received& r : received()) out.push_back(r.message);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Received> received_;
};

// The log's settings belong to the whole process, not to an object, so each test starts by setting
// up terminal, main thread and sink, and ends by undoing what it may have changed.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setTerminal(false);
        // Makes the thread that runs the test the main one, which decides whether a line goes to
        // the main slot at once or is held for deliverPending().
        log::setMainThread();
        log::addSink(sink);
    }
    void TearDown() override {
        // The callbacks point into this fixture or into a finished test's locals, so both slots
        // are emptied before the recorders are destroyed. TearDown also runs after a failed
        // ASSERT, which makes it the place to close a file that a test left open.
        log::setMainThreadCallback({});
        log::setAnyThreadCallback({});
        log::removeSink(sink);
        log::closeFile();
        log::setTerminal(true);
    }

    std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();
    Recorder main;
    Recorder any;
};

TEST_F(LogTest, EachLevelReachesTheSinksWithItsType) {
    log::info("i");
    log::warning("w");
    log::error("e");
    log::assertion("a");
    const std::vector<LogEntry> entries = sink->entries();
    ASSERT_EQ(entries.size(), 4u);
    const LogType types[] = {LogType::Log, LogType::Warning, LogType::Error, LogType::Assert};
    const char* messages[] = {"i", "w", "e", "a"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].type, types[i]);
        EXPECT_EQ(entries[i].message, messages[i]);
        // Plain lines carry no stack trace, not even errors and assertions.
        EXPECT_EQ(entries[i].stackTrace, "");
    }
}

TEST_F(LogTest, AnExceptionCarriesItsTypeMessageAndStackTrace) {
    try {
        throw Exception("the engine gave up");
    } catch (const std::exception& e) {
        log::exception(e);
    }
    try {
        throw std::out_of_range("index 7");
    } catch (...) {
        // std::current_exception() is non-null only while an exception is being handled, so this
        // call has to stay inside the catch block.
        log::exception(std::current_exception());
    }
    // With no message the line is just the type name, without the ": " that joins the two in the
    // other entries.
    log::exception(ExceptionInfo{"Custom", "", "", {}});

    const std::vector<LogEntry> entries = sink->entries();
    ASSERT_EQ(entries.size(), 3u);
    for (const LogEntry& e : entries) EXPECT_EQ(e.type, LogType::Exception);
    EXPECT_EQ(entries[0].message, "engine::Exception: the engine gave up");
    EXPECT_NE(entries[0].stackTrace.find("  at "), std::string::npos) << entries[0].stackTrace;
    EXPECT_EQ(entries[1].message, "std::out_of_range: index 7");
    // A standard exception holds no trace of its own, yet its entry must still have one.
    EXPECT_FALSE(entries[1].stackTrace.empty());
    EXPECT_EQ(entries[2].message, "Custom");
}

// Functions of the test executable, which exports no symbols: their names come from its symbol
// table, their files and lines from its debug information.
[[gnu::noinline]] void throwFromDeepInside() { throw Exception("deep failure"); }
// Being kept out of line gives this function a frame of its own, so the trace has a caller to show
// beneath the thrower.
[[gnu::noinline]] void callTheThrower() {
    throwFromDeepInside();
    asm volatile("");  // keeps the call from becoming a jump
}

TEST_F(LogTest, AnExceptionsTraceNamesItsFunctionsWithFileAndLine) {
    try {
        callTheThrower();
    } catch (const std::exception& e) {
        log::exception(e);
    }
    const std::vector<LogEntry> entries = sink->entries();
    ASSERT_EQ(entries.size(), 1u);
    const std::string& trace = entries[0].stackTrace;
    // The pattern starts at "::", so the enclosing namespaces need not be spelled out, and ends
    // with " (", the start of the place in the source.
    const std::size_t thrower = trace.find("::throwFromDeepInside() (");
    const std::size_t caller = trace.find("::callTheThrower() (");
    ASSERT_NE(thrower, std::string::npos) << trace;
    ASSERT_NE(caller, std::string::npos) << trace;
    // Frames are written one after another, so the smaller offset belongs to the inner function.
    EXPECT_LT(thrower, caller) << "innermost first:\n" << trace;
    EXPECT_NE(trace.find("LogTest.cpp:", thrower), std::string::npos) << trace;
    EXPECT_NE(trace.find("LogTest_AnExceptionsTraceNamesItsFunctionsWithFileAndLine_Test::TestBody() ("), std::string::npos) << trace;
}

// A trace that passes through a system library: libc's qsort calls back into the test.
StackTrace traceInsideQsort;
int compareTakingATrace(const void* a, const void* b) {
    // qsort compares several times; only the first call takes a trace, and later ones find it
    // filled. It is kept in a global because qsort passes nothing but the two elements to its
    // comparison.
    if (traceInsideQsort.empty()) traceInsideQsort = StackTrace::capture();
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

// The library's frames are named from its own symbol table, as "name (library+offset)" or
// "?? (library+offset)": never from a separate debug file installed for debuggers (this machine has
// libc's, whose inflation took a trace tens of milliseconds), never as a symbol version
// ("GLIBC_2.2.5"), which covers no code.
TEST_F(LogTest, ASystemLibrarysFramesAreNamedFromItsOwnSymbolTable) {
    int values[] = {3, 1, 2};
    std::qsort(values, 3, sizeof(int), compareTakingATrace);
    const std::string& trace = traceInsideQsort.text();
    ASSERT_NE(trace.find("compareTakingATrace("), std::string::npos) << trace;
    std::istringstream lines(trace);
    int libcFrames = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("GLIBC_"), std::string::npos) << trace;
        // Frames of the test executable and of other libraries are passed over; only libc's must
        // have the form checked below.
        if (line.find("libc.so") == std::string::npos) continue;
        ++libcFrames;
        EXPECT_NE(line.find("(libc.so.6+0x"), std::string::npos) << line;
    }
    // Without this count, a trace that had no libc frame at all would pass the loop unchecked.
    EXPECT_GT(libcFrames, 0) << trace;
}

// The terminal gets an exception's one line; the file gets the line and the whole trace.
TEST_F(LogTest, TheTerminalShowsAnExceptionsLineAndTheFileItsTrace) {
    const test::TempFolder folder{"log-trace"};
    const std::string file = (folder.path() / "game.log").string();
    log::openFile(file);
    // Flushes what is already buffered while descriptor 2 is still the real terminal, so that it
    // does not land in the captured file.
    std::fflush(stderr);
    // Keeps a second descriptor for the real stderr, the only way back once descriptor 2 has been
    // redirected.
    const int saved = ::dup(2);
    const std::string terminalFile = (folder.path() / "terminal.txt").string();
    const int terminal = ::open(terminalFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(terminal, 2);
    log::setTerminal(true);
    try {
        callTheThrower();
    } catch (const std::exception& e) {
        log::exception(e);
    }
    log::setTerminal(false);
    // This flush has to come before descriptor 2 is restored, or buffered output would go to the
    // real terminal and be absent from the captured text.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(terminal);
    log::closeFile();

    std::ifstream t(terminalFile);
    std::stringstream shown;
    shown << t.rdbuf();
    // Comparing the whole text, rather than searching it, proves that no line of the trace reached
    // the terminal.
    EXPECT_EQ(shown.str(), "[exception] engine::Exception: deep failure\n");
    std::ifstream f(file);
    std::stringstream written;
    written << f.rdbuf();
    EXPECT_NE(written.str().find("[exception] engine::Exception: deep failure\n  at "), std::string::npos) << written.str();
    EXPECT_NE(written.str().find("::throwFromDeepInside() ("), std::string::npos) << written.str();
}

TEST_F(LogTest, TheMainThreadSlotHoldsOneCallbackThatANewOneReplaces) {
    Recorder first;
    log::setMainThreadCallback(first.callback());
    log::info("one");
    log::setMainThreadCallback(main.callback());
    log::info("two");
    // An empty callback clears the slot, so "three" reaches the sink but neither recorder.
    log::setMainThreadCallback({});
    log::info("three");

    EXPECT_EQ(first.messages(), std::vector<std::string>{"one"});
    EXPECT_EQ(main.messages(), std::vector<std::string>{"two"});
    EXPECT_EQ(sink->messages(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(LogTest, TheAnyThreadSlotHoldsOneCallbackThatANewOneReplaces) {
    Recorder first;
    log::setAnyThreadCallback(first.callback());
    log::warning("one");
    log::setAnyThreadCallback(any.callback());
    log::warning("two");
    log::setAnyThreadCallback({});
    log::warning("three");

    EXPECT_EQ(first.messages(), std::vector<std::string>{"one"});
    // Stops the test here if nothing arrived, since the next lines index the first element.
    ASSERT_EQ(any.received().size(), 1u);
    EXPECT_EQ(any.received()[0].message, "two");
    EXPECT_EQ(any.received()[0].type, LogType::Warning);
}

TEST_F(LogTest, BothSlotsReceiveAMainThreadLineAtOnceWithItsStackTrace) {
    log::setMainThreadCallback(main.callback());
    log::setAnyThreadCallback(any.callback());
    log::write(LogType::Exception, "Boom: bad", "  at here\n");
    for (const Recorder* r : {&main, &any}) {
        const auto got = r->received();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, "Boom: bad");
        EXPECT_EQ(got[0].stackTrace, "  at here\n");
        EXPECT_EQ(got[0].type, LogType::Exception);
        // Both callbacks ran on the writing thread, and the main slot needed no deliverPending()
        // because that thread is the main one.
        EXPECT_EQ(got[0].thread, std::this_thread::get_id());
    }
}

TEST_F(LogTest, OtherThreadsReachTheAnyThreadSlotAtOnceAndTheMainSlotOnDelivery) {
    log::setMainThreadCallback(main.callback());
    log::setAnyThreadCallback(any.callback());
    std::thread::id worker;
    // Joining at once means that both lines are written and worker is set before the checks below
    // read them.
    std::thread([&] {
        worker = std::this_thread::get_id();
        EXPECT_FALSE(log::onMainThread());
        log::info("from worker 1");
        log::error("from worker 2");
    }).join();

    EXPECT_TRUE(log::onMainThread());
    // The main slot must not be called from the worker; its two lines wait until the main thread
    // asks for them.
    EXPECT_TRUE(main.received().empty());
    ASSERT_EQ(any.messages(), (std::vector<std::string>{"from worker 1", "from worker 2"}));
    EXPECT_EQ(any.received()[0].thread, worker);

    log::deliverPending();
    const auto got = main.received();
    ASSERT_EQ(main.messages(), (std::vector<std::string>{"from worker 1", "from worker 2"}));
    EXPECT_EQ(got[1].type, LogType::Error);
    // The line was written by the worker but handed over by deliverPending(), so the callback ran
    // on the thread that called it.
    EXPECT_EQ(got[0].thread, std::this_thread::get_id());

    log::deliverPending();  // nothing twice
    EXPECT_EQ(main.received().size(), 2u);
}

TEST_F(LogTest, AMainThreadLineComesAfterTheOtherThreadsLinesWrittenBeforeIt) {
    log::setMainThreadCallback(main.callback());
    // This line is still held when the main thread logs next. Passing the newer line straight to
    // the callback would put it ahead of the older one.
    std::thread([] { log::info("worker first"); }).join();
    log::info("main second");
    log::deliverPending();
    EXPECT_EQ(main.messages(), (std::vector<std::string>{"worker first", "main second"}));
}

TEST_F(LogTest, LinesWrittenWhileTheMainSlotIsEmptyAreNotDeliveredLater) {
    // The main slot is empty at this moment, so the line must not be kept for a callback that is
    // set later.
    std::thread([] { log::info("before"); }).join();
    log::setMainThreadCallback(main.callback());
    std::thread([] { log::info("held"); }).join();
    log::setMainThreadCallback({});
    log::setMainThreadCallback(main.callback());  // clearing dropped "held"
    std::thread([] { log::info("after"); }).join();
    log::deliverPending();
    EXPECT_EQ(main.messages(), std::vector<std::string>{"after"});
}

TEST_F(LogTest, ACallbackThatLogsReachesTheSinksButDoesNotCallItselfAgain) {
    int mainCalls = 0;
    int anyCalls = 0;
    log::setMainThreadCallback([&](const std::string& message, const std::string&, LogType) {
        ++mainCalls;
        // Logging from inside the callback has to reach the sinks without calling the callbacks
        // again, or each call would cause another without end.
        log::info("main saw " + message);
    });
    log::setAnyThreadCallback([&](const std::string& message, const std::string&, LogType) {
        ++anyCalls;
        log::info("any saw " + message);
    });
    log::info("hello");
    EXPECT_EQ(mainCalls, 1);
    EXPECT_EQ(anyCalls, 1);
    // The order shows how a main-thread line travels: to the sinks first, then to the any-thread
    // slot, then to the main slot.
    EXPECT_EQ(sink->messages(), (std::vector<std::string>{"hello", "any saw hello", "main saw hello"}));

    // Lines held for the main thread go through the same guard when delivered.
    std::thread([] { log::info("from worker"); }).join();
    log::deliverPending();
    EXPECT_EQ(mainCalls, 2);
    EXPECT_TRUE(sink->contains("main saw from worker"));

    // After a callback, the thread logs to the callbacks as before.
    log::info("again");
    // One call for "hello", one for the delivered worker line and one for this line make three; a
    // guard left set after a callback would stop the count at two.
    EXPECT_EQ(mainCalls, 3);
}

TEST_F(LogTest, ACallbackMayReplaceItsOwnSlot) {
    // The callback replaces itself while it is running, so the log must keep the running function
    // alive and must not hold a lock that setting the slot needs. "first" is used up by the old
    // callback, so the recorder sees only "second".
    log::setMainThreadCallback([this](const std::string&, const std::string&, LogType) {
        log::setMainThreadCallback(main.callback());
    });
    log::info("first");
    log::info("second");
    EXPECT_EQ(main.messages(), std::vector<std::string>{"second"});
}

TEST_F(LogTest, ManyThreadsLoggingAtOnceLoseNoLine) {
    log::setMainThreadCallback(main.callback());
    log::setAnyThreadCallback(any.callback());
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    // Holds the threads back until all have been created, so that their writing overlaps instead
    // of running one after another.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; go can be captured by
        // reference because the threads are joined before it goes out of scope.
        threads.emplace_back([t, &go] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kLines; ++i) log::info(std::to_string(t) + "/" + std::to_string(i));
        });
    }
    go = true;
    // The main thread delivers while the others write, as the main loop does each frame.
    for (int i = 0; i < 50; ++i) {
        log::deliverPending();
        std::this_thread::yield();
    }
    for (std::thread& thread : threads) thread.join();
    // No thread writes any more, so this last call takes whatever the 50 rounds above left
    // waiting.
    log::deliverPending();

    const std::size_t expected = kThreads * kLines;
    for (const auto* lines : {&main, &any}) {
        const std::vector<std::string> messages = lines->messages();
        EXPECT_EQ(messages.size(), expected);
        // Each text, such as "3/17", is written once. With 8 * 200 = 1600 lines, as many distinct
        // texts as lines means that none was lost and none delivered twice.
        EXPECT_EQ(std::set<std::string>(messages.begin(), messages.end()).size(), expected);
    }
    EXPECT_EQ(sink->entries().size(), expected);
    for (const Received& r : main.received()) ASSERT_EQ(r.thread, std::this_thread::get_id());
}

TEST_F(LogTest, TheLogFileGetsOneStampedLinePerEntryAndTheStackOfAnException) {
    test::TempFolder folder;
    // Neither "nested" nor "data" exists yet, so openFile() has to create the folders on the way.
    const std::filesystem::path file = folder / "nested/data/game.log";
    log::openFile(file.string());
    log::info("ready");
    log::write(LogType::Exception, "Boom: bad", "  at frame one\n");
    log::closeFile();
    log::info("not in the file");

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One line for "ready" and two for the exception, whose trace follows on a line without a
    // stamp. The line logged after closeFile() would have been a fourth.
    ASSERT_EQ(lines.size(), 3u);
    // "YYYY-MM-DD HH:MM:SS.mmm [info] ready"
    EXPECT_EQ(lines[0].size(), 23u + std::string(" [info] ready").size()) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" [info] ready")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" [exception] Boom: bad")) << lines[1];
    EXPECT_EQ(lines[2], "  at frame one");

    // Opening again appends.
    log::openFile(file.string());
    log::warning("second run");
    log::closeFile();
    std::ifstream again(file);
    std::stringstream all;
    all << again.rdbuf();
    // The first run's line is still there, so opening an existing file did not empty it.
    EXPECT_NE(all.str().find("ready"), std::string::npos);
    EXPECT_NE(all.str().find("[warning] second run"), std::string::npos);
}

TEST_F(LogTest, ALogFileThatCannotBeOpenedThrowsNamingIt) {
    test::TempFolder folder;
    // An ordinary file stands where the log path needs a folder, so opening has to fail whatever
    // permissions the test runs with.
    std::ofstream(folder / "file.txt") << "x";
    const std::string path = (folder / "file.txt" / "game.log").string();
    try {
        log::openFile(path);
        FAIL() << "opened " << path;
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace engine
