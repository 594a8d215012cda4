// Cost of one preference write on the calling thread against a real SQLite file: each is one
// committed transaction, as when the player drags a volume bar or unlocks a level. Every write
// here stores a value different from the one the key holds, so SQLite really writes a page each
// time (rewriting an unchanged value costs far less and is not what the game does).
//
// What a returned write guarantees (write-ahead log, synchronous=NORMAL): it survives the process
// being killed, not a power cut or an operating-system crash, which may lose the last writes;
// the log is not synced to the disk on each commit. flush() takes the store's lock and does no
// I/O, so timing it adds nothing; it is left out.
// Left out: the disk's own write-back (the page cache absorbs the writes; checkpoints of the log
// into the database file run inside some of the timed writes, as they do in the game).

#include "platform/prefs/SqlitePreferences.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TempStore {
public:
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        store_ = std::make_unique<engine::SqlitePreferences>(folder_ / "prefs.db");
    }
    ~TempStore() {
        store_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    engine::SqlitePreferences& store() { return *store_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::SqlitePreferences> store_;
};

void BM_SetInt(benchmark::State& state) {
    TempStore temp;
    int value = 0;
    for (auto _ : state) temp.store().setInt("sound", ++value & 1);
}
BENCHMARK(BM_SetInt);

// A volume bar dragged: a new value each time.
void BM_SetFloatChangingValue(benchmark::State& state) {
    TempStore temp;
    float value = 0.0f;
    for (auto _ : state) {
        value = value >= 1.0f ? 0.0f : value + 0.001f;
        temp.store().setFloat("music_vol", value);
    }
}
BENCHMARK(BM_SetFloatChangingValue);

void BM_SetString(benchmark::State& state) {
    TempStore temp;
    const std::string languages[] = {"English", "Korean", "Russian"};
    std::size_t i = 0;
    for (auto _ : state) temp.store().setString("debug_language", languages[++i % 3]);
}
BENCHMARK(BM_SetString);

// 1,000 distinct keys written in turn, each with a value it did not hold (the write number), so
// that every write changes a row, as the level store's would, in a table of 1,000 rows.
void BM_SetIntManyKeysChangingValues(benchmark::State& state) {
    TempStore temp;
    int write = 0;
    for (auto _ : state) {
        ++write;
        temp.store().setInt("Level_unlocked_" + std::to_string(write % 1000), write);
    }
}
BENCHMARK(BM_SetIntManyKeysChangingValues);

void BM_GetInt(benchmark::State& state) {
    TempStore temp;
    temp.store().setInt("sound", 1);
    for (auto _ : state) benchmark::DoNotOptimize(temp.store().getInt("sound", 1));
}
BENCHMARK(BM_GetInt);

}  // namespace
