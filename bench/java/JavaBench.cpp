// Cost of the way out to the native plug-in on the real embedded Java VM, with the stand-in's call
// log switched off so that the Java methods' own bodies are next to nothing:
//   - one static call through the JNI bridge on a kept class handle (text argument, none);
//   - one analytics event end to end, from SafeAnalytics.ButtonClick through the event manager's
//     log line and NativeInfo to the Java method's return.
// One Java VM per process, started on first use.

#include <benchmark/benchmark.h>

#include "analytics/EventManager.h"
#include "analytics/NativeInfo.h"
#include "analytics/SafeAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/java/EmbeddedJvm.h"
#include "platform/java/StandInPlugin.h"
#include "platform/log/Log.h"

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

// The whole event: facade, manager (its "VoAnalytics: " line goes through the engine's log, with
// the terminal off and no other sink), NativeInfo, JNI, Java.
void BM_SafeAnalyticsButtonClick(benchmark::State& state) {
    jvm();
    engine::log::setTerminal(false);
    engine::Engine game;
    auto* manager = game.createObject("VoAnalytics").addComponent<VoAnalytics::EventManager>();
    VoAnalytics::EventManager::Instance = manager;  // live without waiting for the configuration
    for (auto _ : state) SafeAnalytics::ButtonClick("Play");
    VoAnalytics::EventManager::Instance = nullptr;
    game.shutdown();
}
BENCHMARK(BM_SafeAnalyticsButtonClick);

}  // namespace
