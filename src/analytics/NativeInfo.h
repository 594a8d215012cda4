#pragma once
// The native analytics bridge: the one place where analytics leave the game.
//
// NativeInfo has class-wide state and operations only. Each operation makes one static call on a
// Java class of the native analytics plug-in, through the engine's Java bridge: the events go to
// "com.vo.analytics.EventGenerator", application start and stop to
// "com.vo.analytics.LifecycleListener". Every call is fire-and-forget: nothing comes back, and a
// failure (no Java environment, a missing class or method, a Java exception) is caught here and
// written through the "NativeInfo: " logger; the event is then lost.
//
//   VoAnalytics::NativeInfo::StartApp();                  // once, when analytics goes live
//   VoAnalytics::NativeInfo::buttonClick("Play");
//   VoAnalytics::NativeInfo::lootConsume("Gold", 5, "shop"); // Java gets ("Gold", "shop", 5)
//
// Its only caller is the analytics event manager (EventManager.h), which logs each event and
// raises its callback lists first. Calls come from the main thread only; there is no lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/VoLogger.h"
#include "platform/java/JavaBridge.h"

namespace VoAnalytics {

class NativeInfo {
public:
    using Text = std::optional<std::string>;  // none passes as Java null

    NativeInfo() = delete;

    // Class-wide state, made on first use of the class.
    static inline VoLogging::VoLogger voLogger = VoLogging::VoLogger::GetInstance("NativeInfo: ");
    static inline Text appId = std::string();
    static inline Text statUrl = std::string();     // nothing sets it
    static inline Text deviceInfo = std::string();  // nothing sets it
    static inline Text geoInfo = std::string();     // nothing sets it
    static inline Text appInfo = std::string();     // nothing sets it
    static inline Text payment = std::string();
    // The cached handle of the event class; made on the first event or by StartApp.
    static inline std::optional<engine::JavaClass> eventGenerator;

    // Lifecycle. StartApp and ResumeApp pass the current activity to "onApplicationStart" and
    // renew the event-class handle; PauseApp calls "onApplicationStop".
    static void StartApp();
    static void PauseApp();
    static void ResumeApp();

    static void SetParams(const Text& _appID, const Text& _payment);
    static Text GetAppID() { return appId; }
    static Text GetURL() { return statUrl; }
    static Text GetDeviceInfo() { return deviceInfo; }
    static Text GetGeoInfo() { return geoInfo; }
    static Text GetAppInfo() { return appInfo; }

    // Events: one static method of the event class each, arguments in the order noted.
    static void startScene(std::int32_t sceneID, const Text& sceneName);  // (sceneID, sceneName)
    static void buttonClick(const Text& buttonName);
    static void lootAppend(const Text& name, std::int32_t volume);
    static void lootConsume(const Text& name, std::int32_t volume, const Text& target);  // (name, target, volume)
    static void startLevel(const Text& name, const Text& mode);
    static void levelWin(const Text& name, const Text& mode);
    static void levelLose(const Text& name, const Text& mode);
    static void gameOver(const Text& mode);
    static void inappShopButtonClick();
    static void inappItemButtonClick(const Text& name, const Text& inappItemID);
    static void inappPurchaseCompleted(const Text& inappItemID);
    static void inappPurchaseFailed(const Text& inappItemID);
    static void inappPurchaseCancelled(const Text& inappItemID);
    static void inappPurchaseRefunded(const Text& inappItemID);
    static void inappPurchaseRestored(bool result);
    static void Custom(const Text& data);  // data: a JSON object text

private:
    static void callEvent(std::string_view method, const engine::JavaArgs& args);
    static void logFailure();
};

}  // namespace VoAnalytics
