#include "startup/CustomResourcesManager.h"

#include "ads/VoEvents.h"
#include "ads/VoTimer.h"
#include "analytics/EventManager.h"
#include "config/VoParseJsonConfig.h"
#include "diagnostics/VoLoggerConsole.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/resources/Resources.h"

#include <array>
#include <exception>
#include <string_view>

namespace CustomCode {

namespace {

using VoAnalytics::EventManager;
using VoConfigsParser::VoParseJsonConfig;
using VoLoggingConsole::VoLoggerConsole;

// The plug-in table: resource name, name of the object made, registered names of its components
// (the first is the plug-in itself; the others are added when registered).
struct Plugin {
    std::string_view resourceName;
    const char* objectName;
    std::array<std::string_view, 2> components;
};

// A resource name and its object name may differ: "EventManager" makes an object called
// "VoAnalytics". Rows with a single component fill the second slot with an empty name, which
// MakeItems skips.
constexpr std::array<Plugin, 5> PLUGINS{{
    {"VoEvents", "VoEvents", {"VoEvents", ""}},
    {"EventManager", "VoAnalytics", {"EventManager", ""}},
    {"VoSDK", "VoSDK", {"VoSDK", ""}},
    {"VoAnalyticsLite", "VoAnalyticsLite", {"VoAnalyticsLite", ""}},
    {"VoLoggerConsole", "VoLogger", {"VoLoggerConsole", "SpriteRenderer"}},
}};

// Exact, case-sensitive match; the result points into the constant table, so it stays valid, and
// is null for a name without a row.
const Plugin* findPlugin(std::string_view name) {
    for (const Plugin& p : PLUGINS)
        if (p.resourceName == name) return &p;
    return nullptr;
}

}  // namespace

void CustomResourcesManager::onCreated() { Init(); }

void CustomResourcesManager::onDestroyed() {
    // A duplicate that Init destroys also gets here; it never owned the slot, so it must leave the
    // live instance's pointer and subscriptions alone.
    if (Instance != this) return;
    Instance = nullptr;
    VoParseJsonConfig::Init.unsubscribe(engine::SubscriberId::of(this, &CustomResourcesManager::LoadPlugin));
    EventManager::ccDebugMenuCallback.unsubscribe(this, &CustomResourcesManager::DebugMenuHandler);
    EventManager::ccDebugMenuCloseCallback.unsubscribe(this, &CustomResourcesManager::DebugMenuCloseHandler);
}

void CustomResourcesManager::Init() {
    if (Instance) {
        // A second bootstrap removes its own object before touching any setting, so the first
        // one's options stay in force.
        engine().destroy(object());
        return;
    }
    Instance = this;
    engine().keepAcrossLoads(object());
    engine().createObject(VoParseJsonConfig::OBJECT_NAME).addComponent<VoParseJsonConfig>();
    VoParseJsonConfig::isParseEnd(this, &CustomResourcesManager::LoadPlugin);
    VoLoggerConsole::customCodeEnable = true;
    // While this is set the bridge takes ccDebugMode in place of its own DebugMode.
    VoEvents::VoEvents::customCodeEnable = true;
    EventManager::customCodeEnable = true;
    VoSDK::VoTimer::customCodeEnable = true;
    ThrowParams();
}

void CustomResourcesManager::ThrowParams() {
    // These are one-time copies: changing an option field after this call does not reach the
    // static settings.
    EventManager::ccVerticalDebugButton = voAnalyticsVerticalDebugButton;
    EventManager::ccHorizontalDebugButton = voAnalyticsHorizontalDebugButton;
    EventManager::ccDebugMenuCallback.subscribe(this, &CustomResourcesManager::DebugMenuHandler);
    EventManager::ccDebugMode = voAnalyticsDebugMode;
    EventManager::ccDebugMenuCloseCallback.subscribe(this, &CustomResourcesManager::DebugMenuCloseHandler);
    EventManager::ccDebugMenu = voAnalyticsDebugMenu;
    VoEvents::VoEvents::ccDebugMode = voEventsDebugMode;
    VoEvents::VoEvents::ccAutoInterstitial = voEventsAutoInterstitial;
    VoLoggerConsole::ccDebugMode = enableLogConsole;
    VoLoggerConsole::ccToggleKey = consoleToggleKey;
    VoLoggerConsole::ccShakeAcceleration = consoleShakeAcceleration;
    VoSDK::VoTimer::ccInterval = voTimerInterval;
}

void CustomResourcesManager::DebugMenuHandler() {
    EventManager::ccDebugMenuCallback.unsubscribe(this, &CustomResourcesManager::DebugMenuHandler);
    voAnalyticsDebugMenu = true;
}

void CustomResourcesManager::DebugMenuCloseHandler() {
    EventManager::ccDebugMenuCloseCallback.unsubscribe(this, &CustomResourcesManager::DebugMenuCloseHandler);
    voAnalyticsDebugMenu = false;
}

void CustomResourcesManager::LoadPlugin() {
    LoadClassesByResources();
    MakeItems();
    // The flag is static, so another parse end or a later instance makes plug-in objects again but
    // does not repeat the scene load or EndInit.
    if (!isLoadScript) {
        isLoadScript = true;
        StartApp();
    }
}

void CustomResourcesManager::LoadClassesByResources() {
    // Emptied first so that a failed listing leaves no names: MakeItems then does nothing and
    // StartApp still runs.
    classes.clear();
    // Only the names count: the files are never read, so one that cannot be read stops nothing.
    try {
        classes = engine::resources().listTextNames(CUSTOM_ITEM_PATH);
    } catch (...) {
        voLogger.LogException(std::current_exception());
    }
}

void CustomResourcesManager::MakeItems() {
    engine::Registry& registry = engine::registry();
    for (const std::string& name : classes) {
        // The try sits inside the loop, so a plug-in that throws is logged and the next names are
        // still handled.
        try {
            const Plugin* plugin = findPlugin(name);
            if (plugin && registry.find(plugin->components[0])) {
                engine::Object& item = engine().createObject(plugin->objectName);
                for (std::string_view component : plugin->components)
                    if (!component.empty() && registry.find(component)) item.addComponent(component);
                // Copied last, once the components are on the item.
                engine().instantiate(item);
            }
            voLogger.Log("Start plugin: " + name);
        } catch (...) {
            voLogger.LogException(std::current_exception());
        }
    }
}

void CustomResourcesManager::StartApp() {
    // Index 1 of the build list; if another scene is already active, it is left running.
    if (engine().activeSceneName() == nameScene) engine().loadScene(1);
    if (EndInit.hasSubscribers()) EndInit.raise();
    isInit = true;
}

void CustomResourcesManager::isInitPlugin(engine::Subscriber<> callback) {
    // EndInit is raised once, so a late caller would wait forever if merely subscribed; it is
    // called here, before the method returns.
    if (isInit) {
        callback.call();
        return;
    }
    EndInit.subscribe(std::move(callback));
}

// The ad bridge's forwarder is inline in its header, so start-up still links none of the ad kit.
void CustomResourcesManager::OnApplicationInactive() { VoEvents::VoEvents::OnApplicationInactive(); }

void CustomResourcesManager::Register(engine::Registry& registry) {
    registry.add<CustomResourcesManager>("CustomResourcesManager", "The boot scene's bootstrap: starts the kit and loads the menu")
        .field("voAnalyticsVerticalDebugButton", &CustomResourcesManager::voAnalyticsVerticalDebugButton, "Vertical place of the analytics debug button, handed to EventManager")
        .field("voAnalyticsHorizontalDebugButton", &CustomResourcesManager::voAnalyticsHorizontalDebugButton, "Horizontal place of the analytics debug button, handed to EventManager")
        .field("voAnalyticsDebugMode", &CustomResourcesManager::voAnalyticsDebugMode, "Analytics debug mode, handed to EventManager")
        .field("voAnalyticsDebugMenu", &CustomResourcesManager::voAnalyticsDebugMenu, "Show the analytics debug menu, handed to EventManager")
        .field("voEventsDebugMode", &CustomResourcesManager::voEventsDebugMode, "Ad bridge debug mode, handed to VoEvents")
        .field("voEventsAutoInterstitial", &CustomResourcesManager::voEventsAutoInterstitial, "Tell the ad plug-in of scene changes and pauses, handed to VoEvents")
        .field("enableLogConsole", &CustomResourcesManager::enableLogConsole, "Enable the on-screen log console, handed to VoLoggerConsole")
        .field("consoleToggleKey", &CustomResourcesManager::consoleToggleKey, "Key code that toggles the log console, handed to VoLoggerConsole")
        .field("consoleShakeAcceleration", &CustomResourcesManager::consoleShakeAcceleration, "Shake threshold of the log console, handed to VoLoggerConsole")
        .field("voTimerInterval", &CustomResourcesManager::voTimerInterval, "Seconds between the banner timer's ticks, handed to VoTimer")
        .operation("OnApplicationInactive", &CustomResourcesManager::OnApplicationInactive)
        .operation("DebugMenuHandler", &CustomResourcesManager::DebugMenuHandler)
        .operation("DebugMenuCloseHandler", &CustomResourcesManager::DebugMenuCloseHandler);
}

}  // namespace CustomCode
