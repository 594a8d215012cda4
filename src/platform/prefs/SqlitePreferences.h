#pragma once
// Preferences kept in an SQLite database file, usually in the user's data folder.
//
//   auto store = std::make_shared<engine::SqlitePreferences>(dataFolder / "prefs.db");
//   engine::setPrefs(store);
//
// Every set and delete is one transaction, committed before the call returns. The database runs
// with a write-ahead log and synchronous=NORMAL: a write that has returned survives the process
// being killed at any moment; only a power cut or a crash of the operating system may lose the
// last writes (never the database itself). flush() therefore has nothing left to do.
//
// Opening creates the missing folders of the path and the database. A file that is not a
// database, or one that fails SQLite's quick integrity check, is logged as a warning, renamed to
// "<file>.damaged-<YYYYMMDD-HHMMSS>" (kept for inspection, never deleted) and replaced by a new,
// empty database. A folder or file that cannot be created or written throws PreferencesError
// naming the path (PreferencesStorageError when the disk is full or fails). All calls are serialised by a mutex, so any thread may use the store.

#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

// Storage failed: the file could not be opened, created, read or written.
class PreferencesError : public Exception {
public:
    using Exception::Exception;
};

// The storage under a sound path failed: no room (a full disk, a file that may grow no further)
// or an I/O error. A path that cannot be a database (a folder, no access) is a PreferencesError.
class PreferencesStorageError : public PreferencesError {
public:
    using PreferencesError::PreferencesError;
};

class SqlitePreferences : public Preferences {
public:
    explicit SqlitePreferences(std::filesystem::path path);
    ~SqlitePreferences() override;

    const std::filesystem::path& path() const { return path_; }

    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    void flush() override;

protected:
    std::optional<Value> read(const std::string& key) const override;
    void write(const std::string& key, const Value& value) override;

private:
    class Database;

    const std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::unique_ptr<Database> db_;
};

}  // namespace engine
