// What a failed call to the native plug-in costs the frame that makes it, as a game without Java
// meets it: the bridge throws (taking the stack of the throw), and the failure is logged as an
// exception to the log file (terminal off). Also the parts alone: taking the stack, and logging an
// exception that was already thrown. Each run writes a log file in a folder of its own, removed at
// the end.

#include <benchmark/benchmark.h>

#include "platform/java/JavaBridge.h"
#include "platform/log/Log.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A log file for the benchmark, as the game writes game.log.
class LogFile {
public:
    LogFile() : dir_(fs::temp_directory_path() / ("log-bench-" + std::to_string(::getpid()))) {
        engine::log::setTerminal(false);
        engine::log::openFile((dir_ / "game.log").string());
    }
    ~LogFile() {
        engine::log::closeFile();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    fs::path dir_;
};

void failedCall(engine::JavaBridge& bridge) {
    try {
        bridge.callStatic("com.vo.events.Event", "showInterstitial");
    } catch (const std::exception& e) {
        engine::log::exception(e);
    }
}

void BM_FailedPluginCallLogged(benchmark::State& state) {
    LogFile file;
    engine::NoJavaBridge bridge;
    for (auto _ : state) failedCall(bridge);
}
BENCHMARK(BM_FailedPluginCallLogged);

void BM_ThrowAndCatchEngineException(benchmark::State& state) {
    for (auto _ : state) {
        try {
            throw engine::Exception("failed");
        } catch (const engine::Exception& e) {
            benchmark::DoNotOptimize(&e);
        }
    }
}
BENCHMARK(BM_ThrowAndCatchEngineException);

void BM_LogCaughtException(benchmark::State& state) {
    LogFile file;
    const engine::Exception failure("failed");
    for (auto _ : state) engine::log::exception(failure);
}
BENCHMARK(BM_LogCaughtException);

}  // namespace
