// The store that outlives its storage: over a storage that refuses writes on demand (as a full
// disk does), and over the SQLite store whose files may grow no further (RLIMIT_FSIZE, in a child
// process, as a full disk refuses them).

#include "platform/prefs/FallbackPreferences.h"
#include "platform/prefs/SqlitePreferences.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {
namespace {

// Storage in memory that refuses every write, removal and read while `full` is set.
class FullableStorage : public MemoryPreferences {
public:
    bool full = false;
    bool refuseReads = false;
    int writes = 0;

    void deleteKey(const std::string& key) override {
        refuse();
        MemoryPreferences::deleteKey(key);
    }
    void deleteAll() override {
        refuse();
        MemoryPreferences::deleteAll();
    }

protected:
    std::optional<Value> read(const std::string& key) const override {
        if (refuseReads) throw PreferencesError("Cannot read the preferences file \"p\": disk I/O error");
        return MemoryPreferences::read(key);
    }
    void write(const std::string& key, const Value& value) override {
        refuse();
        ++writes;
        MemoryPreferences::write(key, value);
    }

private:
    void refuse() const {
        if (full) throw PreferencesError("Cannot write to the preferences file \"p\": database or disk is full");
    }
};

class FallbackTest : public ::testing::Test {
protected:
    std::shared_ptr<FullableStorage> storage = std::make_shared<FullableStorage>();
    FallbackPreferences store{storage};
};

TEST_F(FallbackTest, WhileStorageTakesEveryWriteItIsAPlainStore) {
    store.setInt("sound", 0);
    store.setString("name", "x");
    store.deleteKey("name");
    EXPECT_EQ(storage->getInt("sound", 1), 0);
    EXPECT_FALSE(storage->hasKey("name"));
    EXPECT_EQ(store.storageFailure(), "");
    storage->setFloat("music_vol", 0.25f);  // what storage held before the run is read through
    EXPECT_EQ(store.getFloat("music_vol"), 0.25f);
}

TEST_F(FallbackTest, WhatStorageRefusesStaysReadableAndTheFirstReasonIsKept) {
    storage->setInt("sound", 1);
    storage->setInt("music", 1);
    storage->full = true;
    EXPECT_NO_THROW(store.setInt("sound", 0));
    EXPECT_NO_THROW(store.deleteKey("music"));
    EXPECT_NO_THROW(store.setFloat("sound_vol", 0.75f));
    EXPECT_NO_THROW(store.flush());
    EXPECT_EQ(store.getInt("sound", 1), 0);
    EXPECT_FALSE(store.hasKey("music"));
    EXPECT_EQ(store.getFloat("sound_vol"), 0.75f);
    EXPECT_EQ(store.storageFailure(), "Cannot write to the preferences file \"p\": database or disk is full");
    // Storage itself still holds what it had.
    EXPECT_EQ(storage->getInt("sound", 9), 1);
    EXPECT_TRUE(storage->hasKey("music"));

    // Toggling back and forth on the full disk: the last value is the one read.
    for (int value : {1, 0, 1}) {
        store.setInt("sound", value);
        EXPECT_EQ(store.getInt("sound", -1), value);
    }
}

TEST_F(FallbackTest, OnceStorageHasRoomAgainTheKeptChangesReachIt) {
    storage->setInt("music", 1);
    storage->full = true;
    store.setInt("sound", 0);
    store.deleteKey("music");
    storage->full = false;
    store.setInt("level", 2);  // the next write hands storage everything kept
    EXPECT_EQ(storage->getInt("sound", 1), 0);
    EXPECT_FALSE(storage->hasKey("music"));
    EXPECT_EQ(storage->getInt("level"), 2);
    // The run has had a failure: a value may have been lost before storage recovered.
    EXPECT_NE(store.storageFailure(), "");
}

TEST_F(FallbackTest, ClearingOnAFullDiskHidesWhatStorageHeldUntilItCanBeCleared) {
    storage->setInt("sound", 1);
    storage->setString("debug_language", "Russian");
    storage->full = true;
    store.deleteAll();
    EXPECT_FALSE(store.hasKey("sound"));
    EXPECT_FALSE(store.hasKey("debug_language"));
    store.setInt("music", 0);
    EXPECT_EQ(store.getInt("music", 1), 0);
    storage->full = false;
    store.flush();
    EXPECT_FALSE(storage->hasKey("sound"));
    EXPECT_EQ(storage->getInt("music", 1), 0);
}

TEST_F(FallbackTest, AStorageThatCannotReadCountsAsHoldingNothing) {
    storage->setInt("sound", 0);
    storage->refuseReads = true;
    EXPECT_EQ(store.getInt("sound", 1), 1);
    EXPECT_EQ(store.storageFailure(), "Cannot read the preferences file \"p\": disk I/O error");
}

TEST(FallbackWithoutStorage, KeepsEverythingInMemoryAndSaysWhy) {
    FallbackPreferences store(nullptr, "Cannot set up the preferences file \"/data/prefs.sqlite\": database or disk is full");
    EXPECT_EQ(store.storageFailure(), "Cannot set up the preferences file \"/data/prefs.sqlite\": database or disk is full");
    store.setInt("sound", 0);
    EXPECT_EQ(store.getInt("sound", 1), 0);
    EXPECT_FALSE(FallbackPreferences(nullptr).storageFailure().empty());
}

// --- the SQLite store on files that may not grow ---

// Runs `body` in a child process; its exit status (0 when body returns true).
int inChild(const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        bool passed = false;
        try {
            passed = body();
        } catch (...) {
        }
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::uintmax_t largestFile(const std::filesystem::path& folder) {
    std::uintmax_t largest = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) largest = std::max(largest, entry.file_size());
    return largest;
}

TEST(FallbackOverSqlite, AFullDiskKeepsTheGameGoingAndTheValuesReachTheFileWhenThereIsRoom) {
    test::TempFolder folder;
    const std::filesystem::path file = folder / "prefs.sqlite";
    const std::string big(256 * 1024, 'x');  // more than the room left in any of the store's files
    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        FallbackPreferences store(std::make_shared<SqlitePreferences>(file));
        store.setInt("sound", 1);
        const rlim_t room = static_cast<rlim_t>(largestFile(folder.path()) + 4096);
        rlimit limit{room, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        store.setString("big", big);  // refused by storage, kept
        const bool kept = store.getString("big") == big && !store.storageFailure().empty();
        limit.rlim_cur = RLIM_INFINITY;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        store.setInt("after", 1);  // room again: "big" goes along
        return kept;
    });
    ASSERT_EQ(status, 0);
    SqlitePreferences reopened(file);
    EXPECT_EQ(reopened.getInt("sound"), 1);
    EXPECT_EQ(reopened.getString("big"), big);
    EXPECT_EQ(reopened.getInt("after"), 1);
}

}  // namespace
}  // namespace engine
