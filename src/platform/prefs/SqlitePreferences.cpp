#include "platform/prefs/SqlitePreferences.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// One table: the key, the kind of the value ("int", "float" or "string") and the value itself
// (an INTEGER, a REAL or NULL for a NaN, a TEXT).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
constexpr const char* kSelect = "SELECT type, value FROM preferences WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM preferences WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM preferences";

constexpr std::string_view kIntType = "int";
constexpr std::string_view kFloatType = "float";
constexpr std::string_view kStringType = "string";

// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr std::array<const char*, 3> kSideFileSuffixes = {"-wal", "-shm", "-journal"};

std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Thrown while opening when the file is not a database or fails the integrity check.
struct DamagedDatabase {
    std::string reason;
};

bool isDamage(int resultCode) {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Leaves a cached statement ready for its next use, however the current one ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = static_cast<const char*>(static_cast<const void*>(sqlite3_column_text(statement, column)));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
    return {text.data(), length};
}

std::filesystem::path withSuffix(const std::filesystem::path& path, const std::string& suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

bool pathExists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

// Renames a damaged database and its side files to "<file>.damaged-<timestamp>[-n]" and returns
// the new name of the database.
std::filesystem::path moveAside(const std::filesystem::path& file) {
    const std::string base = ".damaged-" + timestamp();
    std::filesystem::path aside = withSuffix(file, base);
    for (int n = 2; pathExists(aside); ++n) aside = withSuffix(file, base + "-" + std::to_string(n));

    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        throw PreferencesError("The preferences file " + quoted(file) + " is damaged and cannot be moved to " +
                               quoted(aside) + ": " + ec.message());
    }
    // A write-ahead log left beside the new database would be replayed into it.
    for (const char* suffix : kSideFileSuffixes) {
        const std::filesystem::path side = withSuffix(file, suffix);
        if (!pathExists(side)) continue;
        std::filesystem::rename(side, withSuffix(aside, suffix), ec);
        if (ec) {
            throw PreferencesError("The preferences file " + quoted(file) + " is damaged and its side file " +
                                   quoted(side) + " cannot be moved: " + ec.message());
        }
    }
    return aside;
}

void createFolders(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        throw PreferencesError("Cannot create the folder " + quoted(folder) + " for the preferences file " +
                               quoted(file) + ": " + ec.message());
    }
}

}  // namespace

// One open connection with its prepared statements. Not thread-safe: the owner serialises calls.
class SqlitePreferences::Database {
public:
    // Opens or creates the database. Throws DamagedDatabase when the file is damaged and
    // PreferencesError on any other failure.
    explicit Database(std::filesystem::path path);

    std::optional<Value> read(const std::string& key);
    void write(const std::string& key, const Value& value);
    void erase(const std::string& key);
    void eraseAll();

private:
    [[noreturn]] void fail(const std::string& doing) const;
    void execute(const char* sql);
    void checkIntegrity();
    Statement prepare(const char* sql);
    void run(sqlite3_stmt* statement, const char* doing);

    const std::filesystem::path path_;
    Connection connection_;  // declared before the statements, so it closes after them
    Statement select_;
    Statement upsert_;
    Statement delete_;
    Statement deleteAll_;
};

SqlitePreferences::Database::Database(std::filesystem::path path) : path_(std::move(path)) {
    sqlite3* raw = nullptr;
    // No SQLITE_OPEN_URI: the path is always a plain file name.
    const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    connection_.reset(raw);
    if (rc != SQLITE_OK) {
        if (!connection_) throw PreferencesError("Cannot open the preferences file " + quoted(path_) + ": out of memory");
        fail("Cannot open the preferences file");
    }
    if (sqlite3_db_readonly(connection_.get(), "main") == 1) {
        throw PreferencesError("The preferences file " + quoted(path_) + " cannot be written");
    }
    sqlite3_busy_timeout(connection_.get(), 2000);

    checkIntegrity();
    // A commit in WAL mode with synchronous=NORMAL is in the operating system's hands when it
    // returns: it survives the death of the process, not necessarily a power cut.
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=NORMAL");
    execute(kCreateTable);

    select_ = prepare(kSelect);
    upsert_ = prepare(kUpsert);
    delete_ = prepare(kDelete);
    deleteAll_ = prepare(kDeleteAll);
}

void SqlitePreferences::Database::fail(const std::string& doing) const {
    const std::string message = doing + " " + quoted(path_) + ": " + sqlite3_errmsg(connection_.get());
    const int primary = sqlite3_errcode(connection_.get()) & 0xff;
    if (primary == SQLITE_FULL || primary == SQLITE_IOERR) throw PreferencesStorageError(message);
    throw PreferencesError(message);
}

void SqlitePreferences::Database::execute(const char* sql) {
    const int rc = sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr);
    if (isDamage(rc)) throw DamagedDatabase{sqlite3_errmsg(connection_.get())};
    if (rc != SQLITE_OK) fail("Cannot set up the preferences file");
}

void SqlitePreferences::Database::checkIntegrity() {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(connection_.get(), "PRAGMA quick_check(1)", -1, &raw, nullptr);
    const Statement check(raw);
    if (isDamage(rc)) throw DamagedDatabase{sqlite3_errmsg(connection_.get())};
    if (rc != SQLITE_OK) fail("Cannot check the preferences file");

    rc = sqlite3_step(check.get());
    if (isDamage(rc)) throw DamagedDatabase{sqlite3_errmsg(connection_.get())};
    if (rc != SQLITE_ROW) fail("Cannot check the preferences file");
    const std::string_view verdict = columnText(check.get(), 0);
    if (verdict != "ok") throw DamagedDatabase{std::string(verdict)};
}

Statement SqlitePreferences::Database::prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(connection_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    Statement statement(raw);
    if (isDamage(rc)) throw DamagedDatabase{sqlite3_errmsg(connection_.get())};
    // The statements are fixed, so an SQL error here means the file's table has another layout
    // (a file of another program or version): the store cannot use it, as with a damaged file.
    if (rc == SQLITE_ERROR)
        throw DamagedDatabase{std::string("its preferences table has another layout: ") + sqlite3_errmsg(connection_.get())};
    if (rc != SQLITE_OK) fail("Cannot prepare a statement on the preferences file");
    return statement;
}

void SqlitePreferences::Database::run(sqlite3_stmt* statement, const char* doing) {
    if (sqlite3_step(statement) != SQLITE_DONE) fail(doing);
}

std::optional<Preferences::Value> SqlitePreferences::Database::read(const std::string& key) {
    sqlite3_stmt* statement = select_.get();
    const StatementUse use(statement);
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);

    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail("Cannot read the preferences file");

    const std::string_view type = columnText(statement, 0);
    if (type == kIntType) return Value(static_cast<int>(sqlite3_column_int64(statement, 1)));
    if (type == kFloatType) {
        // SQLite keeps a NaN as NULL.
        if (sqlite3_column_type(statement, 1) == SQLITE_NULL) return Value(std::numeric_limits<float>::quiet_NaN());
        return Value(static_cast<float>(sqlite3_column_double(statement, 1)));
    }
    if (type == kStringType) return Value(std::string(columnText(statement, 1)));
    return std::nullopt;  // a kind this code does not know: as good as absent
}

void SqlitePreferences::Database::write(const std::string& key, const Value& value) {
    sqlite3_stmt* statement = upsert_.get();
    const StatementUse use(statement);
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);

    const auto bindType = [statement](std::string_view type) {
        sqlite3_bind_text64(statement, 2, type.data(), type.size(), SQLITE_STATIC, SQLITE_UTF8);
    };
    if (const int* i = std::get_if<int>(&value)) {
        bindType(kIntType);
        sqlite3_bind_int64(statement, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        bindType(kFloatType);
        if (std::isnan(*f)) {
            sqlite3_bind_null(statement, 3);
        } else {
            sqlite3_bind_double(statement, 3, static_cast<double>(*f));
        }
    } else {
        const std::string& text = std::get<std::string>(value);
        bindType(kStringType);
        sqlite3_bind_text64(statement, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    run(statement, "Cannot write to the preferences file");
}

void SqlitePreferences::Database::erase(const std::string& key) {
    sqlite3_stmt* statement = delete_.get();
    const StatementUse use(statement);
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    run(statement, "Cannot delete from the preferences file");
}

void SqlitePreferences::Database::eraseAll() {
    sqlite3_stmt* statement = deleteAll_.get();
    const StatementUse use(statement);
    run(statement, "Cannot delete from the preferences file");
}

// --- SqlitePreferences ---

SqlitePreferences::SqlitePreferences(std::filesystem::path path) : path_(std::move(path)) {
    if (path_.empty()) throw PreferencesError("The preferences file has an empty path");
    createFolders(path_);
    try {
        db_ = std::make_unique<Database>(path_);
        return;
    } catch (const DamagedDatabase& damage) {
        const std::filesystem::path aside = moveAside(path_);
        log::warning("The preferences file " + quoted(path_) + " is damaged (" + damage.reason + "); moved it to " +
                     quoted(aside) + " and started a new one");
    }
    try {
        db_ = std::make_unique<Database>(path_);
    } catch (const DamagedDatabase& damage) {
        throw PreferencesError("A new preferences file " + quoted(path_) + " cannot be started: " + damage.reason);
    }
}

SqlitePreferences::~SqlitePreferences() = default;

std::optional<Preferences::Value> SqlitePreferences::read(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    return db_->read(key);
}

void SqlitePreferences::write(const std::string& key, const Value& value) {
    const std::lock_guard lock(mutex_);
    db_->write(key, value);
}

void SqlitePreferences::deleteKey(const std::string& key) {
    const std::lock_guard lock(mutex_);
    db_->erase(key);
}

void SqlitePreferences::deleteAll() {
    const std::lock_guard lock(mutex_);
    db_->eraseAll();
}

void SqlitePreferences::flush() {
    // Every write is committed before it returns; taking the lock waits for one in progress.
    const std::lock_guard lock(mutex_);
}

}  // namespace engine
