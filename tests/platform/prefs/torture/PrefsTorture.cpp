// Preferences under torture: writes that were acknowledged survive the writer being killed at any
// moment, and a disk that fills up turns writes into reported failures without losing what was
// stored. The database is checked with SQLite's full integrity check after every round.
//
//   prefs_torture kill DIR ROUNDS        a writer process is killed with SIGKILL ROUNDS times
//   prefs_torture full-disk DIR          the store's files may not grow past a limit (RLIMIT_FSIZE)
//   prefs_torture full-disk DIR --tmpfs  DIR is a 1 MB tmpfs mounted here (root, where allowed)
//
// The writer stores key "<kind><n % 16>" := n for n = 1, 2, ... (kinds int, float and string in
// turn) and, after each store call returns, appends n to an acknowledgement file with one write(2),
// which a killed process cannot leave half done. After a kill, for every key the stored value must
// be at least the last acknowledged value for it; it may be one later write, the one under way when
// the kill came. Prints one summary line and exits 0 when every check held, 1 otherwise.

#include "platform/log/Log.h"
#include "platform/prefs/SqlitePreferences.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kKeysPerKind = 16;

int failures = 0;

void check(bool ok, const std::string& what) {
    if (ok) return;
    ++failures;
    std::fprintf(stderr, "prefs_torture: FAILED: %s\n", what.c_str());
}

// The kind and key of write number n.
char kindOf(long long n) { return "ifs"[n % 3]; }
std::string keyOf(long long n) { return std::string(1, kindOf(n)) + std::to_string(n % kKeysPerKind); }

void store(engine::Preferences& prefs, long long n, std::size_t padding = 0) {
    const std::string key = keyOf(n);
    switch (kindOf(n)) {
        case 'i': prefs.setInt(key, static_cast<int>(n)); break;
        case 'f': prefs.setFloat(key, static_cast<float>(n)); break;
        default: prefs.setString(key, std::to_string(n) + std::string(padding, '.')); break;
    }
}

// The write number a key holds, or none.
std::optional<long long> stored(const engine::Preferences& prefs, const std::string& key) {
    if (!prefs.hasKey(key)) return std::nullopt;
    switch (key[0]) {
        case 'i': return prefs.getInt(key, -1);
        case 'f': return static_cast<long long>(prefs.getFloat(key, -1));
        default: {
            const std::string text = prefs.getString(key);
            return std::stoll(text.substr(0, text.find('.')));
        }
    }
}

// SQLite's full integrity check, on a connection of its own: "ok" or what it found. The connection
// may write: a writer killed mid-transaction leaves a hot journal or write-ahead log that the next
// opener rolls back or replays (as the game's store does), which a read-only connection refuses.
std::string integrity(const fs::path& db) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(connection);
        sqlite3_close(connection);
        return "cannot open: " + message;
    }
    std::string verdict;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (!verdict.empty()) verdict += "; ";
            verdict += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
    } else {
        verdict = sqlite3_errmsg(connection);
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return verdict;
}

bool damagedCopiesExist(const fs::path& dir) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

// --- kill ---

// The child: writes from `first` on, acknowledging each, until it is killed.
[[noreturn]] void writer(const fs::path& db, const fs::path& ack, long long first) {
    const int out = ::open(ack.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (out < 0) _exit(3);
    try {
        engine::SqlitePreferences prefs(db);
        for (long long n = first;; ++n) {
            store(prefs, n);
            const std::string line = std::to_string(n) + "\n";
            if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "prefs_torture: writer: %s\n", e.what());
        _exit(5);
    }
}

// Reads the acknowledgement lines written since `offset` (moved past them).
std::vector<long long> newlyAcknowledged(const fs::path& ack, std::streamoff& offset) {
    std::vector<long long> numbers;
    std::ifstream in(ack);
    in.seekg(offset);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;  // no newline yet: cannot happen with one write(2), but never half-read
        if (!line.empty()) numbers.push_back(std::stoll(line));
        offset = in.tellg();
    }
    return numbers;
}

int killRounds(const fs::path& dir, int rounds) {
    fs::remove_all(dir);  // every run starts from an empty store
    fs::create_directories(dir);
    const fs::path db = dir / "prefs.sqlite";
    const fs::path ack = dir / "acknowledged.txt";
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 60000);
    long long next = 1;
    long long checkedWrites = 0;
    std::streamoff ackOffset = 0;
    std::map<std::string, long long> lastAck;  // key -> the last acknowledged write to it
    std::vector<long long> unacknowledged;     // the write under way at each kill: it may have landed
    for (int round = 0; round < rounds; ++round) {
        const pid_t pid = fork();
        if (pid < 0) {
            check(false, "fork failed");
            break;
        }
        if (pid == 0) writer(db, ack, next);
        // Every fourth round kills while the store opens; the others let the writer get going.
        const int delay = round % 4 == 0 ? delayMicros(random) / 20 : 2000 + delayMicros(random);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::string where = "round " + std::to_string(round) + ": ";
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            check(false, where + "the writer ended by itself (status " + std::to_string(status) + ")");
            break;
        }

        const std::vector<long long> acks = newlyAcknowledged(ack, ackOffset);
        for (long long n : acks) lastAck[keyOf(n)] = n;
        checkedWrites += static_cast<long long>(acks.size());
        const long long last = acks.empty() ? next - 1 : acks.back();
        unacknowledged.push_back(last + 1);

        const std::string verdict = fs::exists(db) ? integrity(db) : "ok";
        check(verdict == "ok", where + "integrity check: " + verdict);
        {
            engine::SqlitePreferences prefs(db);
            for (const auto& [key, n] : lastAck) {
                const std::optional<long long> value = stored(prefs, key);
                bool ok = value && *value == n;
                for (long long u : unacknowledged) ok = ok || (value && *value == u && u > n && keyOf(u) == key);
                check(ok, where + "key " + key + " holds " + (value ? std::to_string(*value) : std::string("nothing")) +
                              ", the last acknowledged write to it was " + std::to_string(n));
            }
        }
        check(!damagedCopiesExist(dir), where + "the store found its file damaged");
        next = last + 2;
        if (failures > 20) break;
    }
    std::printf("prefs_torture kill: %d rounds, %lld acknowledged writes checked, integrity %s, %d failures\n", rounds,
                checkedWrites, failures == 0 ? "ok every round" : "see above", failures);
    return failures == 0 ? 0 : 1;
}

// --- full disk ---

int fullDisk(const fs::path& dir, bool tmpfs) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (tmpfs) {
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0) {
            std::fprintf(stderr, "prefs_torture: cannot mount a tmpfs on %s: %s\n", dir.c_str(), std::strerror(errno));
            return 2;
        }
    }
    const fs::path db = dir / "prefs.sqlite";
    long long stored1 = 0, refused = 0, acknowledged1 = 0;
    std::map<std::string, long long> lastAck;

    // The writer runs in a child, so that the file-size limit and the ignored SIGXFSZ stay there.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return 2;
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        try {
            engine::log::setTerminal(false);
            engine::SqlitePreferences prefs(db);
            for (long long n = 1; n <= 30; ++n) store(prefs, n);  // what was there before the disk filled
            if (!tmpfs) {
                std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
                // Room for a few dozen more writes in the largest of the store's files (the log).
                std::uintmax_t largest = fs::file_size(db);
                if (fs::exists(fs::path(db.string() + "-wal"))) largest = std::max(largest, fs::file_size(db.string() + "-wal"));
                const rlim_t limit = static_cast<rlim_t>(largest + 96 * 1024);
                const rlimit r{limit, limit};
                setrlimit(RLIMIT_FSIZE, &r);
            }
            int refusedInARow = 0;
            for (long long n = 31; refusedInARow < 50; ++n) {
                char verdict = 'y';
                try {
                    store(prefs, n, 2000);  // big texts fill the disk fast
                    refusedInARow = 0;
                } catch (const engine::PreferencesError&) {
                    verdict = 'n';
                    ++refusedInARow;
                }
                const std::string line = std::to_string(n) + " " + verdict + "\n";
                if (::write(pipeFds[1], line.data(), line.size()) < 0) _exit(4);
            }
            // Reading goes on on the full disk (a failure here ends the child with status 5).
            for (int k = 0; k < 3 * kKeysPerKind; ++k) stored(prefs, keyOf(k));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "prefs_torture: full-disk writer: %s\n", e.what());
            _exit(5);
        }
        _exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the full-disk writer failed (status " + std::to_string(status) + ")");

    for (long long n = 1; n <= 30; ++n) lastAck[keyOf(n)] = n;
    std::map<std::string, long long> lastRefused;
    std::istringstream lines(report);
    long long n = 0;
    char verdict = 0;
    while (lines >> n >> verdict) {
        if (verdict == 'y') {
            ++acknowledged1;
            lastAck[keyOf(n)] = n;
        } else {
            ++refused;
            lastRefused[keyOf(n)] = n;
        }
    }
    check(refused > 0, "the disk never filled: no write was refused");

    const std::string verdictText = integrity(db);
    check(verdictText == "ok", "integrity check after the disk filled: " + verdictText);
    {
        engine::SqlitePreferences prefs(db);
        for (const auto& [key, expected] : lastAck) {
            const std::optional<long long> value = stored(prefs, key);
            // A refused write never replaces the value; a later acknowledged one may.
            check(value == expected, "key " + key + " holds " + (value ? std::to_string(*value) : std::string("nothing")) +
                                         ", the last acknowledged write was " + std::to_string(expected));
            ++stored1;
        }
        check(!damagedCopiesExist(dir), "the store found its file damaged after the disk filled");
    }
    if (tmpfs) ::umount(dir.c_str());
    std::printf("prefs_torture full-disk (%s): %lld writes acknowledged, %lld refused as failures, %lld keys checked, "
                "integrity %s, %d failures\n",
                tmpfs ? "1 MB tmpfs" : "file-size limit", acknowledged1 + 30, refused, stored1,
                verdictText == "ok" ? "ok" : "damaged", failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "kill" && argc == 4) return killRounds(argv[2], std::stoi(argv[3]));
    if (mode == "full-disk" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--tmpfs")))
        return fullDisk(argv[2], argc == 4);
    std::fprintf(stderr, "usage: prefs_torture kill DIR ROUNDS | prefs_torture full-disk DIR [--tmpfs]\n");
    return 2;
}
