#pragma once
// The analytics event manager: the kit's analytics hub.
//
// The start-up bootstrap puts an EventManager on the persistent object "VoAnalytics". Once the
// configuration files are read, the component admits itself as the live Instance when the
// build's payment type passes PERMISSION_PAYMENT, tells the native plug-in that the application
// has started, and from then on survives scene loads. A second manager, or one whose build fails
// the gate, removes its own object.
//
// Every manager, live or still a candidate, watches the application each frame: a change of the
// loaded scene becomes a "StartScene" event, a time scale of 0 raises PauseEvent in every such
// frame and the return from 0 raises ResumeEvent once; the application's pause and resume go to
// the native plug-in.
//
// The class-wide event operations write one analytics line ("VoAnalytics: Event: {name},
// parametr: {parameters}"), raise the live instance's list of that event when it has subscribers,
// and hand the event to NativeInfo. They work with or without a live instance. Game code reaches
// them through SafeAnalytics (SafeAnalytics.h), never directly:
//
//   VoAnalytics::EventManager::ButtonClick("Play");
//   // VoAnalytics: Event: ButtonClick, parametr: nameButton=Play   -> generateButtonClickEvent("Play")
//
// The manager also carries the state of the analytics debug overlay (GenerateEvent and the
// random event generator); the bootstrap steers it through the "cc" switches below.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/VoLogger.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"
#include "platform/json/Json.h"

namespace VoAnalytics {

using EmptyEventHandler = engine::CallbackList<>;

class EventManager : public engine::Component {
public:
    using Text = std::optional<std::string>;  // a missing text logs as nothing, passes as Java null

    EventManager() = default;

    // ---- instance fields ----
    VoLogging::VoLogger voLogger = VoLogging::VoLogger::GetInstance("VoAnalytics: ");
    std::string currentLevel;      // the scene last reported as started
    float currentTimescale = 1.0f;  // the time scale seen in the previous frame

    EmptyEventHandler NewSceneEvent;
    EmptyEventHandler PauseEvent;
    EmptyEventHandler ResumeEvent;
    EmptyEventHandler ApplicationInactiveEvent;  // never raised
    EmptyEventHandler OrientationChangeEvent;    // never raised
    EmptyEventHandler StartLevelEvent;
    EmptyEventHandler LevelWinEvent;
    EmptyEventHandler LevelLoseEvent;
    EmptyEventHandler InappShopButtonClickEvent;
    EmptyEventHandler InappItemButtonClickEvent;
    EmptyEventHandler InappPurchaseCompletedEvent;
    EmptyEventHandler InappPurchaseFailedEvent;
    EmptyEventHandler InappPurchaseCancelledEvent;
    EmptyEventHandler InappPurchaseRefundedEvent;
    EmptyEventHandler InappPurchaseRestoredEvent;
    EmptyEventHandler LootAppendEvent;
    EmptyEventHandler LootConsumeEvent;
    EmptyEventHandler StartSceneEvent;
    EmptyEventHandler ButtonClickEvent;
    EmptyEventHandler InstallEvent;   // never raised
    EmptyEventHandler StartAppEvent;  // never raised
    EmptyEventHandler GameOverEvent;

    // The debug overlay's state.
    std::int32_t row = 7;
    std::int32_t col = 4;
    std::int32_t verticalDebugButton = 0;    // editor option
    std::int32_t horizontalDebugButton = 0;  // editor option
    bool DebugMode = false;                  // editor option
    bool DebugMenu = false;                  // editor option
    std::int32_t widthDebugButton = 1;
    std::int32_t heightDebugButton = 1;
    bool isGenerateEvent = false;
    std::array<std::string, 16> listGenerateEvents{
        "StartScene",           "ButtonClick",           "LootAppend",           "LootConsume",
        "StartLevel",           "LevelWin",              "LevelLose",            "GameOver",
        "InappShopButtonClick", "InappItemButtonClick",  "InappPurchaseCompleted", "InappPurchaseFailed",
        "InappPurchaseCancelled", "InappPurchaseRefunded", "InappPurchaseRestored", "Custom",
    };

    // ---- class-wide fields ----
    static inline EventManager* Instance = nullptr;
    static inline std::vector<Text> PERMISSION_PAYMENT{std::string("_ALL")};
    static inline bool permision = true;  // nothing reads it

    // Handed in by the bootstrap; while customCodeEnable is true an instance takes these values.
    static inline bool customCodeEnable = false;
    static inline int ccVerticalDebugButton = 0;
    static inline int ccHorizontalDebugButton = 0;
    static inline bool ccDebugMode = false;
    static inline bool ccDebugMenu = false;
    static inline engine::CallbackList<> ccDebugMenuCallback;       // raised when the debug menu opens
    static inline engine::CallbackList<> ccDebugMenuCloseCallback;  // raised when it closes

    // ---- class-wide event operations ----
    static void StartScene(std::int32_t sceneID, const Text& sceneName);
    static void StartLevel(const Text& nameLevel, const Text& mode);
    static void LevelWin(const Text& nameLevel, const Text& mode);
    static void LevelLose(const Text& nameLevel, const Text& mode);
    static void GameOver(const Text& mode);
    static void ButtonClick(const Text& nameButton);
    static void LootAppend(const Text& name, std::int32_t volume);
    static void LootConsume(const Text& name, std::int32_t volume, const Text& target);
    static void InappShopButtonClick();
    static void InappItemButtonClick(const Text& name, const Text& inappItemID);
    static void InappPurchaseCompleted(const Text& inappItemID);
    static void InappPurchaseFailed(const Text& inappItemID);
    static void InappPurchaseCancelled(const Text& inappItemID);
    static void InappPurchaseRefunded(const Text& inappItemID);
    static void InappPurchaseRestored(bool result);
    // `maps` is a JSON object; it is written once, members in their own order, and that one text
    // is both logged and sent. Any other value (an array, a text, ...) is logged as an error
    // ("VoAnalytics: Custom takes a map ...") and nothing else happens.
    static void Custom(const engine::json::Value& maps);
    static void EmptyEvent() {}

    // ---- instance operations ----
    void AppStart();
    bool isNeedStart() const { return false; }
    // Admission, once the configuration files are read (runs at once when they already are).
    void LoadPlugin();
    // The two halves of the per-frame work.
    void SetNewLevel();
    void ProcessTimescale();

    // The debug overlay's operations. GenerateEvent fires the named event with its test values
    // (a missing or unknown name fires nothing); RandomGenerate fires one of listGenerateEvents;
    // the generator fires RandomGenerate 0.3 s of game time after its start, then every 0.1 s.
    void GenerateEvent(const Text& e);
    void RandomGenerate();
    void GenerateEventsStart();
    void GenerateEventsStop();

    // ---- engine hooks ----
    void onStart() override;
    void onFrame() override;
    void onApplicationPause(bool paused) override;
    void onOverlay() override;  // the debug menu (EventManagerDebugMenu.cpp)
    void onDestroyed() override;

private:
    static std::string kindName(const engine::json::Value& value);  // "an array", "a text", ...
    void takeBootstrapSettings();
    void DrawDebugMenu(int w, int h);

    std::vector<engine::TimerId> generatorTimers_;
};

}  // namespace VoAnalytics
