// Start-up costs with the shipped content: reading and checking both configuration files, and the
// whole headless boot from scene 0 to the first frame of the menu scene.
#include "ads/VoSDK.h"
#include "analytics/VoAnalyticsLite.h"
#include "app/GameDefinition.h"
#include "config/Registration.h"
#include "config/VoConfigRecords.h"
#include "config/VoParseJsonConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "startup/CustomResourcesManager.h"
#include "startup/Registration.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using VoConfigsParser::VoParseJsonConfig;

void useShippedContent() {
    engine::log::setTerminal(false);
    engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
    engine::setDevice(nullptr);
}

// Reads both files from the streaming-assets folder and checks every key.
void BM_ReadAndCheckBothConfigurationFiles(benchmark::State& state) {
    useShippedContent();
    for (auto _ : state) {
        VoParseJsonConfig::ResetClassState();
        VoParseJsonConfig::ParseBuildParams(engine::resources().readStreamingText(VoParseJsonConfig::BUILD_PARAMS_FILE));
        VoParseJsonConfig::ParseProjectInfo(engine::resources().readStreamingText(VoParseJsonConfig::PROJECT_INFO_FILE));
        if (!VoConfigsParser::VoBuildParamsInside::_loaded || !VoConfigsParser::VoProjectInfoInside::_loaded)
            throw std::runtime_error("the shipped configuration did not load");
    }
}
BENCHMARK(BM_ReadAndCheckBothConfigurationFiles)->Unit(benchmark::kMicrosecond);

// From an engine with the build list to the end of the first frame of scene 1.
void BM_BootToTheFirstFrameOfTheMenu(benchmark::State& state) {
    useShippedContent();
    registerConfigComponents(engine::registry());
    registerStartupComponents(engine::registry());
    registerBannerTimerComponents(engine::registry());
    registerLiteAnalyticsComponents(engine::registry());
    game::linkedGame().registerComponents(engine::registry());  // the shipped menu scene uses the game's own
    for (auto _ : state) {
        VoParseJsonConfig::ResetClassState();
        CustomCode::CustomResourcesManager::isInit = false;
        CustomCode::CustomResourcesManager::isLoadScript = false;
        engine::Engine game({.contentDir = GAME_CONTENT_DIR});
        game.loadBuildList();
        game.loadFirstScene();
        game.runFrame();  // configuration read, plug-ins made, scene 1 switched in at its end
        game.runFrame();  // the menu's first frame
        if (game.activeSceneIndex() != 1) throw std::runtime_error("the boot did not reach the menu");
        state.PauseTiming();
        game.shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BootToTheFirstFrameOfTheMenu)->Unit(benchmark::kMillisecond);

}  // namespace
