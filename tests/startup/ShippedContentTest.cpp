// The game's own content folder: the build list, the boot scene with the bootstrap's defaults,
// both configuration files and the CustomCode resources.
#include "app/Game.h"
#include "ads/VoEvents.h"
#include "ads/VoSDK.h"
#include "ads/VoTimer.h"
#include "analytics/EventManager.h"
#include "analytics/VoAnalyticsLite.h"
#include "config/Registration.h"
#include "config/VoConfigRecords.h"
#include "diagnostics/LogCapture.h"
#include "diagnostics/VoLoggerConsole.h"
#include "menus/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"
#include "startup/CustomResourcesManager.h"
#include "startup/Registration.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

class ShippedContent : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
        engine::setDevice(nullptr);
        game::registerAllComponents(game::linkedGame());  // the shipped scenes name components of every folder
        engine.loadBuildList();
    }
    void TearDown() override {
        engine::setResources(nullptr);
        LogCapture::TearDown();
    }

    engine::Engine engine{{.contentDir = GAME_CONTENT_DIR}};
};

TEST_F(ShippedContent, TheBuildListStartsWithTheBootSceneAndTheMenu) {
    const auto& scenes = engine.buildList();
    // Asserted, not expected, because the lines below index into the list and must not run when it
    // is too short.
    ASSERT_GE(scenes.size(), 5u);
    EXPECT_EQ(scenes[0].name, "SceneCustomCode");
    EXPECT_EQ(scenes[1].name, "menu");
    EXPECT_EQ(scenes[2].name, "level1");
}

TEST_F(ShippedContent, BootsToTheMenuWithTheDefaultSettingsAndBothHostsGone) {
    engine.loadFirstScene();
    engine.runFrame();

    std::vector<std::string> started;
    // The prefix is 37 characters long, so substr(37) leaves just the plug-in's name, such as
    // VoEvents. If the wording of that log line changes, both the prefix and the number have to
    // follow.
    for (const auto& e : sink->entries())
        if (e.message.starts_with("CustomResourceManager: Start plugin: ")) started.push_back(e.message.substr(37));
    // The names come from the files in the CustomCode resources, in listing order; adding or
    // removing a plug-in file there means changing this list.
    EXPECT_THAT(started, ElementsAre("EventManager", "VoAnalyticsLite", "VoEvents", "VoLoggerConsole", "VoSDK"));
    EXPECT_EQ(engine.activeSceneName(), "menu");
    EXPECT_TRUE(CustomCode::CustomResourcesManager::isInit);
    // A configuration that fails to parse makes the bootstrap request a quit and stay in the boot
    // scene, so this also vouches for the shipped files.
    EXPECT_FALSE(engine::device().quitRequested());
    // Goes through the whole log of the boot and prints the text of an offending entry, which
    // tells which part of the content is at fault.
    for (const auto& e : sink->entries()) EXPECT_NE(e.type, engine::LogType::Error) << e.message;

    // The two hosts wait for the configuration and then remove both their objects.
    EXPECT_EQ(engine.find("VoSDK"), nullptr);
    EXPECT_EQ(engine.find("VoAnalyticsLite"), nullptr);
    EXPECT_FALSE(VoSDK::VoSDK::isAdsDisabled());
    EXPECT_FALSE(VoSDK::VoSDK::isBannerDisplayed());

    // The boot scene's values are the bootstrap's defaults.
    EXPECT_FALSE(VoAnalytics::EventManager::ccDebugMode);
    EXPECT_FALSE(VoAnalytics::EventManager::ccDebugMenu);
    EXPECT_EQ(VoAnalytics::EventManager::ccVerticalDebugButton, 0);
    EXPECT_FALSE(VoEvents::VoEvents::ccDebugMode);
    EXPECT_TRUE(VoEvents::VoEvents::ccAutoInterstitial);
    EXPECT_FALSE(VoLoggingConsole::VoLoggerConsole::ccDebugMode);
    EXPECT_EQ(VoLoggingConsole::VoLoggerConsole::ccToggleKey, engine::KeyCode::BackQuote);
    EXPECT_FLOAT_EQ(VoLoggingConsole::VoLoggerConsole::ccShakeAcceleration, 5);
    EXPECT_FLOAT_EQ(VoSDK::VoTimer::ccInterval, 1);
}

TEST_F(ShippedContent, TheConfigurationIsOurOwnReleaseBuild) {
    engine.loadFirstScene();
    engine.runFrame();
    using VoConfigsParser::VoBuildParamsInside;
    using VoConfigsParser::VoProjectInfoInside;
    ASSERT_TRUE(VoBuildParamsInside::_loaded);
    ASSERT_TRUE(VoProjectInfoInside::_loaded);
    EXPECT_EQ(VoBuildParamsInside::bundle, "com.fpsgame.fixture");
    EXPECT_TRUE(VoBuildParamsInside::hasBanner);
    EXPECT_EQ(VoBuildParamsInside::build_type, "release");
    const VoConfigsParser::TextList languages{"EN", "RU", "DE", "FR", "ES", "IT", "PT", "JA", "KO", "ZH"};
    EXPECT_EQ(VoBuildParamsInside::language, languages);
    EXPECT_EQ(VoProjectInfoInside::availableLanguages, languages);
}

}  // namespace
