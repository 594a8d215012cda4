// Cost of the way out to the native plug-in on the real embedded Java VM, with the stand-in's call
// log switched off so that the Java methods' own bodies are next to nothing:
//   - one static call through the JNI bridge on a kept class handle (text argument, none);
//   - one analytics event end to end, from SafeAnalytics.ButtonClick through the event manager's
//     log line (written to a log file, as the game does) and NativeInfo to the Java method's return.
// One Java VM per process, started on first use.

#include <benchmark/benchmark.h>

#include "analytics/EventManager.h"
#include "analytics/NativeInfo.h"
#include "analytics/SafeAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/java/EmbeddedJvm.h"
#include "platform/java/StandInPlugin.h"
#include "platform/log/Log.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

engine::JavaBridge& jvm() {
    static const std::shared_ptr<engine::JniJavaBridge> bridge = [] {
        engine::StandInPluginSettings plugin;
        plugin.recordCalls = false;
        plugin.interstitial = engine::StandInPluginSettings::Interstitial::Never;
        engine::JvmSettings settings;
        settings.properties = engine::standInPluginProperties(plugin);
        auto started = engine::startEmbeddedJvm(settings);
        engine::setJava(started);
        return started;
    }();
    return *bridge;
}

void BM_JniStaticCallWithText(benchmark::State& state) {
    const engine::JavaClass generator = jvm().findClass("com.vo.analytics.EventGenerator");
    const engine::JavaArgs args{engine::JavaArg::text("Play")};
    for (auto _ : state) generator.callStatic("generateButtonClickEvent", args);
}
BENCHMARK(BM_JniStaticCallWithText);

void BM_JniStaticCallWithoutArguments(benchmark::State& state) {
    const engine::JavaClass generator = jvm().findClass("com.vo.analytics.EventGenerator");
    for (auto _ : state) generator.callStatic("generateInAppShopButtonClickEvent");
}
BENCHMARK(BM_JniStaticCallWithoutArguments);

void BM_NativeInfoButtonClick(benchmark::State& state) {
    jvm();
    engine::log::setTerminal(false);
    for (auto _ : state) VoAnalytics::NativeInfo::buttonClick("Play");
}
BENCHMARK(BM_NativeInfoButtonClick);

// The whole event as the game makes it: facade, manager, its "VoAnalytics: " line through the
// engine's log into a log file (as game.log; the terminal off, as with --quiet), NativeInfo, JNI,
// Java. Left out: the terminal write of a run without --quiet, and the disk's write-back.
void BM_SafeAnalyticsButtonClick(benchmark::State& state) {
    jvm();
    engine::log::setTerminal(false);
    const std::filesystem::path logFile =
        std::filesystem::temp_directory_path() / ("java-bench-" + std::to_string(::getpid()) + ".log");
    engine::log::openFile(logFile.string());
    engine::Engine game;
    auto* manager = game.createObject("VoAnalytics").addComponent<VoAnalytics::EventManager>();
    VoAnalytics::EventManager::Instance = manager;  // live without waiting for the configuration
    for (auto _ : state) SafeAnalytics::ButtonClick("Play");
    VoAnalytics::EventManager::Instance = nullptr;
    game.shutdown();
    engine::log::closeFile();
    std::error_code error;
    const auto bytes = std::filesystem::file_size(logFile, error);
    if (error || bytes < static_cast<std::uintmax_t>(state.iterations()) * 20)
        state.SkipWithError("the log file did not get a line per event");
    std::filesystem::remove(logFile, error);
}
BENCHMARK(BM_SafeAnalyticsButtonClick);

}  // namespace
