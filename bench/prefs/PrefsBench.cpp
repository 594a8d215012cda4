// Cost of one preference write on the calling thread against a real SQLite file: each is one
// committed transaction, as when the player drags a volume bar or unlocks a level.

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

void BM_SetFloatAndFlush(benchmark::State& state) {
    TempStore temp;
    float value = 0.0f;
    for (auto _ : state) {
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        temp.store().setFloat("music_vol", value);
        temp.store().flush();
    }
}
BENCHMARK(BM_SetFloatAndFlush);

void BM_SetString(benchmark::State& state) {
    TempStore temp;
    const std::string languages[] = {"English", "Korean", "Russian"};
    std::size_t i = 0;
    for (auto _ : state) temp.store().setString("debug_language", languages[++i % 3]);
}
BENCHMARK(BM_SetString);

// Many distinct keys, so the table and its index grow as the level store would.
void BM_SetIntManyKeys(benchmark::State& state) {
    TempStore temp;
    int level = 0;
    for (auto _ : state) temp.store().setInt("Level_unlocked_" + std::to_string(++level % 1000), 1);
}
BENCHMARK(BM_SetIntManyKeys);

void BM_GetInt(benchmark::State& state) {
    TempStore temp;
    temp.store().setInt("sound", 1);
    for (auto _ : state) benchmark::DoNotOptimize(temp.store().getInt("sound", 1));
}
BENCHMARK(BM_GetInt);

}  // namespace
