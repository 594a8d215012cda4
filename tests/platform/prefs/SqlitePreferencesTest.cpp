// The SQLite store on real files in a temporary folder: persistence across connections and
// processes (including SIGKILL right after a write), damaged files, unusable paths, threads.

#include "platform/log/Log.h"
#include "platform/prefs/SqlitePreferences.h"
#include "support/TempFolder.h"
#include "PrefsTestValues.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Tests SqlitePreferences through what it leaves on disk: tests write with one store and then look
// with another connection, a reopened store or a new process. The fixture gives each test its own
// folder and database path, and a log sink that shows whether a store complained on opening.
// Damage cases spoil a good database and expect one warning, an untouched copy beside it and a
// working new store. Path cases expect the constructor to throw instead. Scopes matter throughout,
// as they decide when a connection closes.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened adds nothing to the stream, so the result is an empty string.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A negative offset replaces the whole file, creating it if needed; otherwise the bytes are laid
// over the existing ones from that offset and the rest stays.
void writeFile(const std::filesystem::path& path, const std::string& bytes, std::streamoff offset = -1) {
    if (offset < 0) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the function returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return;
    }
    // Opening for both reading and writing keeps the old contents, where writing alone would
    // truncate them. The file must already exist.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out << bytes;
}

// Runs `body` in a forked child that ends with _exit, never closing what it opened: 0 when body
// returned, 1 when it threw. Returns the child's wait status.
int runInChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            body();
        } catch (...) {
            // An exception must not leave this block, or the child would carry on running the test
            // program as a second copy.
            code = 1;
        }
        // Skips exit handlers and static destructors, which belong to the parent's test run.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The exit code has a meaning only if the child ended by exiting, so that is checked first.
bool exitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Collects what is logged between SetUp and TearDown, so a test can demand silence as well as a
// warning.
class SqlitePreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { log::addSink(logged); }
    void TearDown() override { log::removeSink(logged); }

    // Files that a damaged database was moved to.
    std::vector<std::filesystem::path> damagedCopies() const {
        // Directory iteration has no fixed order, so callers must not rely on which copy comes
        // first.
        std::vector<std::filesystem::path> copies;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().filename().string().starts_with("prefs.db.damaged-")) copies.push_back(entry.path());
        }
        return copies;
    }

    test::TempFolder folder;
    // Built from the folder, which must therefore be declared above it.
    const std::filesystem::path file = folder / "prefs.db";
    const std::shared_ptr<MemoryLogSink> logged = std::make_shared<MemoryLogSink>();
};

TEST_F(SqlitePreferencesTest, CreatesTheMissingFoldersOfItsPath) {
    const std::filesystem::path deep = folder / "home/user/.local/share/game/prefs.db";
    SqlitePreferences store(deep);
    store.setInt("sound", 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(deep));
    EXPECT_EQ(store.path(), deep);
}

TEST_F(SqlitePreferencesTest, EachWriteIsCommittedWhenItReturns) {
    SqlitePreferences writer(file);
    // The reader stays open through every write, so it would also fail if it went on serving
    // values it had read earlier.
    const SqlitePreferences reader(file);  // a second connection sees only committed data

    writer.setInt("LastStartupDay", 123);
    EXPECT_EQ(reader.getInt("LastStartupDay", -1), 123);
    writer.setString("debug_language", "Korean");
    EXPECT_EQ(reader.getString("debug_language"), "Korean");
    writer.deleteKey("LastStartupDay");
    EXPECT_FALSE(reader.hasKey("LastStartupDay"));
    writer.deleteAll();
    EXPECT_FALSE(reader.hasKey("debug_language"));
}

TEST_F(SqlitePreferencesTest, ValuesSurviveReopening) {
    {
        // The scope closes the store before the file is opened again.
        SqlitePreferences store(file);
        for (const test::StoredValue& entry : test::sampleValues()) test::store(store, entry);
    }
    const SqlitePreferences reopened(file);
    for (const test::StoredValue& entry : test::sampleValues()) {
        SCOPED_TRACE(entry.key);
        test::expectStored(reopened, entry);
    }
}

TEST_F(SqlitePreferencesTest, ValuesAndDeletionsSurviveARestartOfTheProcess) {
    // The writer never closes its store: the process just ends.
    const int written = runInChild([&] {
        // Deliberately never deleted. A local store would be destroyed when the body returns, and
        // values saved only by its destructor would then pass unnoticed.
        auto* store = new SqlitePreferences(file);
        for (const test::StoredValue& entry : test::sampleValues()) test::store(*store, entry);
    });
    ASSERT_TRUE(exitedCleanly(written)) << written;

    {
        // Closed before the next fork, because an SQLite connection must not be carried into a
        // child process.
        const SqlitePreferences store(file);
        for (const test::StoredValue& entry : test::sampleValues()) {
            SCOPED_TRACE(entry.key);
            test::expectStored(store, entry);
        }
    }

    const int deleted = runInChild([&] {
        auto* store = new SqlitePreferences(file);
        store->deleteKey("sound");
        store->setInt("music", 0);
    });
    ASSERT_TRUE(exitedCleanly(deleted)) << deleted;

    const SqlitePreferences store(file);
    EXPECT_FALSE(store.hasKey("sound"));
    EXPECT_EQ(store.getInt("music", 1), 0);
    EXPECT_EQ(store.getString("debug_language"), "English");
    // A database whose writer never closed it must not be taken for a damaged one.
    EXPECT_TRUE(logged->entries().empty());
}

TEST_F(SqlitePreferencesTest, AWriteThatReturnedSurvivesSigkill) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child only writes to the pipe and the parent only reads, so each closes the end it
        // does not use.
        close(pipeEnds[0]);
        try {
            SqlitePreferences store(file);
            // The limit lets the child end by itself if the kill never comes.
            for (int i = 1; i < 1000000; ++i) {
                store.setInt("counter", i);
                store.setString("label", "write " + std::to_string(i));
                // Tell the parent this write has returned; it may kill us at once.
                if (::write(pipeEnds[1], &i, sizeof i) != sizeof i) _exit(2);
            }
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    // Needed for the loop below to end if the child dies early: read reports end of file only once
    // every write end is closed, and otherwise it would block forever.
    close(pipeEnds[1]);

    // Kill the child as soon as it reports its 50th write.
    int reported = 0;
    // The child sends 1, 2, 3 and so on, one int per finished round, so the loop stops at exactly
    // 50, or sooner at end of file.
    while (reported < 50) {
        const ssize_t got = ::read(pipeEnds[0], &reported, sizeof reported);
        if (got != static_cast<ssize_t>(sizeof reported)) break;
    }
    kill(pid, SIGKILL);
    // Closed only after the kill. Earlier, the child's next write could end it with SIGPIPE and
    // the signal check below would fail.
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early, status " << status;
    ASSERT_EQ(reported, 50);

    const SqlitePreferences store(file);
    const int counter = store.getInt("counter", -1);
    // The child may have run on between its report and the kill, so the counter can be above 50.
    EXPECT_GE(counter, reported);
    // The kill may fall between the two writes of one round, never inside a write.
    const std::string label = store.getString("label");
    // The counter is written before the label. A kill between the two leaves, for example, counter
    // 58 with "write 57"; a label ahead of the counter or two behind it would mean a lost write.
    EXPECT_TRUE(label == "write " + std::to_string(counter) || label == "write " + std::to_string(counter - 1))
        << "counter " << counter << ", label \"" << label << "\"";
    EXPECT_TRUE(logged->entries().empty()) << "the killed writer's database was found damaged";
    EXPECT_TRUE(damagedCopies().empty());
}

TEST_F(SqlitePreferencesTest, ConcurrentThreadsLoseNoWrite) {
    SqlitePreferences store(file);
    constexpr int kThreads = 8;
    constexpr int kWritesEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop changes it; the store can be shared by
        // reference since all threads are joined before it goes away.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < kWritesEach; ++i) {
                const std::string key = "thread" + std::to_string(t) + "_" + std::to_string(i);
                store.setInt(key, i);
                store.setString(key + "_text", key);
                // A wrong read is noted in the store itself under "error" and checked once the
                // threads have finished.
                if (store.getInt(key, -1) != i) store.setString("error", key);
                store.flush();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_FALSE(store.hasKey("error")) << store.getString("error");
    // Reads through a second connection what the threads wrote: 8 threads with 100 rounds of two
    // keys, 1600 values in all.
    const SqlitePreferences reopened(file);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWritesEach; ++i) {
            const std::string key = "thread" + std::to_string(t) + "_" + std::to_string(i);
            ASSERT_EQ(reopened.getInt(key, -1), i) << key;
            ASSERT_EQ(reopened.getString(key + "_text"), key);
        }
    }
}

TEST_F(SqlitePreferencesTest, AnEmptyFileIsANewDatabase) {
    // SQLite takes a file of zero bytes for an empty database, so nothing may be logged or moved
    // aside.
    writeFile(file, "");
    SqlitePreferences store(file);
    store.setFloat("sound_vol", 0.75f);
    EXPECT_EQ(store.getFloat("sound_vol"), 0.75f);
    EXPECT_TRUE(logged->entries().empty());
    EXPECT_TRUE(damagedCopies().empty());
}

// --- Damaged files ---

struct Damage {
    std::string name;
    // Turns the good database at the path (holding "sound" = 1) into a damaged file.
    std::function<void(const std::filesystem::path&)> apply;
};
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// The base fixture is already a googletest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SqliteDamagedFile : public SqlitePreferencesTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SqliteDamagedFile, IsLoggedKeptAsideAndReplacedByAFreshStore) {
    {
        // The good store is closed before the damage is done, so the file is not in use while it
        // changes.
        SqlitePreferences good(file);
        for (const test::StoredValue& entry : test::sampleValues()) test::store(good, entry);
    }
    GetParam().apply(file);
    // Taken after the damage and before the store opens the file, for comparison with the copy
    // kept aside.
    const std::string damagedBytes = readFile(file);

    {
        SqlitePreferences store(file);
        EXPECT_FALSE(store.hasKey("sound"));
        store.setInt("sound", 0);
        EXPECT_EQ(store.getInt("sound", 1), 0);
    }

    const std::vector<LogEntry> entries = logged->entries();
    // Fatal, because the lines below index the first entry. More than one warning for a single
    // damaged file fails too.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType::Warning);
    EXPECT_NE(entries[0].message.find("\"" + file.string() + "\""), std::string::npos) << entries[0].message;

    const std::vector<std::filesystem::path> copies = damagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), damagedBytes) << "the damaged file must be kept as it was";
    // The warning has to name the copy, so that a user can find the old data.
    EXPECT_NE(entries[0].message.find(copies[0].filename().string()), std::string::npos) << entries[0].message;

    // The new database is sound: reopening finds the new value and complains about nothing.
    logged->clear();
    const SqlitePreferences reopened(file);
    EXPECT_EQ(reopened.getInt("sound", 1), 0);
    EXPECT_TRUE(logged->entries().empty());
    // Still the single copy from before: reopening must not move the new file aside.
    EXPECT_EQ(damagedCopies().size(), 1u);
}

// The cases break different layers. BadHeader replaces just the 16 bytes that identify an SQLite
// file and leaves the rest. CorruptPage starts at byte 4096 and so spares page 1, which holds the
// header and the schema. TableOfAnotherLayout is a valid database whose table lacks the expected
// columns.
INSTANTIATE_TEST_SUITE_P(
    Damages, SqliteDamagedFile,
    ::testing::Values(
        Damage{"Garbage",
               [](const std::filesystem::path& path) {
                   std::string garbage;
                   // Over 12,000 bytes of text, so the file is longer than one database page.
                   for (int i = 0; i < 500; ++i) garbage += "this is not a database " + std::to_string(i) + "\n";
                   writeFile(path, garbage);
               }},
        Damage{"BadHeader", [](const std::filesystem::path& path) { writeFile(path, "Not a database!!", 0); }},
        // Page 2 is the root of the preferences table (pages are 4096 bytes by default).
        Damage{"CorruptPage",
               [](const std::filesystem::path& path) { writeFile(path, std::string(4096, '\xa5'), 4096); }},
        Damage{"TableOfAnotherLayout",
               [](const std::filesystem::path& path) {
                   sqlite3* db = nullptr;
                   // A failed ASSERT in a lambda leaves only the lambda; the test that called it
                   // goes on.
                   ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                   EXPECT_EQ(sqlite3_exec(db, "DROP TABLE preferences; CREATE TABLE preferences (k TEXT);", nullptr,
                                          nullptr, nullptr),
                             SQLITE_OK);
                   sqlite3_close(db);
               }},
        Damage{"Truncated",
               [](const std::filesystem::path& path) {
                   // The 100,000-character sample alone fills more than 24 pages, so cutting the
                   // file in half removes stored data while the header stays whole.
                   std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
               }}),
    [](const ::testing::TestParamInfo<Damage>& testCase) { return testCase.param.name; });

TEST_F(SqlitePreferencesTest, TwoDamagedFilesInOneSecondAreBothKept) {
    // Different letters make the two damaged files distinguishable afterwards.
    writeFile(file, std::string(5000, 'a'));
    { const SqlitePreferences store(file); }
    // The first opening left a new database at this path, which is now overwritten as a whole to
    // be damaged again.
    writeFile(file, std::string(5000, 'b'));
    { const SqlitePreferences store(file); }

    const std::vector<std::filesystem::path> copies = damagedCopies();
    ASSERT_EQ(copies.size(), 2u);
    // Checks only that they differ, as the order of the copies is not fixed.
    EXPECT_NE(readFile(copies[0]), readFile(copies[1]));
}

// --- Paths that cannot hold a database ---

struct UnusablePath {
    std::string name;
    std::function<std::filesystem::path(const std::filesystem::path& folder)> make;
};
void PrintTo(const UnusablePath& path, std::ostream* out) { *out << path.name; }

class SqliteUnusablePath : public SqlitePreferencesTest, public ::testing::WithParamInterface<UnusablePath> {};

TEST_P(SqliteUnusablePath, ThrowsAnEngineExceptionNamingThePath) {
    const std::filesystem::path path = GetParam().make(folder.path());
    try {
        const SqlitePreferences store(path);
        // Reached only if the constructor did not throw.
        FAIL() << "opened " << path;
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        // The handler catches the base type, so this confirms the more specific one. An exception
        // from outside the Exception family is not caught here and fails the test.
        EXPECT_NE(dynamic_cast<const PreferencesError*>(&e), nullptr);
    }
    // An unusable path is not a damaged database, so nothing may be moved aside, not even the
    // folder in the PathIsAFolder case.
    EXPECT_TRUE(damagedCopies().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SqliteUnusablePath,
    ::testing::Values(
        // Tests run as root, whom file modes do not stop; a regular file in the way stops anyone.
        UnusablePath{"FolderUnderARegularFile",
                     [](const std::filesystem::path& folder) {
                         writeFile(folder / "file.txt", "text");
                         // The missing "sub" folder cannot be created beneath a regular file, so
                         // the failure comes while making folders.
                         return folder / "file.txt" / "sub" / "prefs.db";
                     }},
        UnusablePath{"FileUnderARegularFile",
                     [](const std::filesystem::path& folder) {
                         writeFile(folder / "file.txt", "text");
                         // Here the direct parent of the database is itself the regular file.
                         return folder / "file.txt" / "prefs.db";
                     }},
        UnusablePath{"PathIsAFolder",
                     [](const std::filesystem::path& folder) {
                         // The folder takes the exact name of the database file.
                         std::filesystem::create_directories(folder / "prefs.db");
                         return folder / "prefs.db";
                     }}),
    [](const ::testing::TestParamInfo<UnusablePath>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace engine
