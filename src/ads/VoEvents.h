#pragma once
// The ad plug-in bridge: the one component through which the game talks to the native ad
// plug-in (the Java class "com.vo.events.Event").
//
//   VoEvents::VoEvents::isInitPlugin(&HandleAdsReady);      // now, or once the bridge has started
//   VoEvents::VoEvents::showInterstitial();                  // fire and forget
//   if (VoEvents::VoEvents::IsInterstitialLoaded()) ...      // false on any failure
//   VoEvents::VoEvents::PauseEvent.subscribe(this, &Music::HandlePause);
//
// It lives on the object "VoEvents", which survives scene loads; the bootstrap creates it (an
// object and a copy of it) and the first one whose configuration is read becomes Instance. Each
// frame every instance watches scene changes, the global time scale reaching or leaving 0 and the
// screen orientation, and raises the class-wide lists below; while AutoInterstitial is on the live
// instance tells the plug-in of scene changes, pauses and resumes. The plug-in's messages
// (onAdEvent, onInterstitialLoaded, onInterstitialFailed) arrive as operations of the object.
//
// No failure of the Java bridge reaches a caller: every plug-in call is caught and logged.
// The start-up pop-up sequence (isShowStartPopup, SetStatus, ChangeStatus, EndShowStatus) and
// the debug panel's test mode and button actions are members of this class too; see
// VoEventsStartup.cpp and VoEventsDebug.cpp.

#include "diagnostics/VoLogger.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/device/Device.h"
#include "platform/java/JavaBridge.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VoEvents {

class VoEvents : public engine::Component {
public:
    // --- Options (editor-set per object; these are the defaults) ---
    bool DebugMode = false;        // shows the debug panel; test mode when the bridge starts with it
    bool AutoInterstitial = true;  // tell the plug-in of scene changes, pauses and resumes

    // --- Instance state ---
    std::string msg = "VoEvents";  // caption of the debug panel
    std::string currentLevel;      // name of the last scene seen
    float time = 0;                // own clock since the last scene change
    float currentTimescale = 1;    // the global time scale last seen
    engine::ScreenOrientation CurrentOrientation = engine::ScreenOrientation::Unknown;
    engine::Vec2 scrollPosition;   // scroll position of the debug panel

    // --- Handed in by the bootstrap; while customCodeEnable is true an instance follows them ---
    static inline bool customCodeEnable = false;
    static inline bool ccDebugMode = false;
    static inline bool ccAutoInterstitial = false;

    // --- Class-wide state ---
    static inline VoEvents* Instance = nullptr;  // the one admitted instance
    static inline bool isInit = false;           // the live instance has finished its start-up
    static inline std::string currentObjectName; // passed to the plug-in so that it can call back
    static inline std::optional<engine::JavaClass> playerActivityContext;  // "com.vo.events.Event"
    static inline VoLogging::VoLogger voLogger = VoLogging::VoLogger::GetInstance("VoEvents: ");
    static inline std::string DebugConsole = "Console\n";
    static inline std::vector<std::string> PERMISSION_PAYMENT{"_ALL"};
    static inline bool ListenerReady = false;    // the plug-in accepted the interstitial listener

    // The start-up pop-up sequence (VoEventsStartup.cpp).
    static inline bool adsLoaded = false;
    static inline bool TokenCancel = false;
    static inline std::optional<std::vector<std::string>> statuses;
    static inline std::int32_t indexStatus = 0;
    static inline bool isProcessStatus = false;
    static inline bool fastChange = false;
    static inline std::int32_t ALL_TIME = 30;
    static inline bool shown = false;
    static inline bool firstShow = false;
    static inline float acum = 0;
    static inline float deltaInterval = 0.5f;

    // --- Class-wide callback lists ---
    static inline engine::CallbackList<> NewSceneEvent;
    static inline engine::CallbackList<> PauseEvent;
    static inline engine::CallbackList<> ResumeEvent;
    static inline engine::CallbackList<> ApplicationInactiveEvent;  // the bootstrap forwards a level restart
    static inline engine::CallbackList<> OrientationChangeEvent;
    static inline engine::CallbackList<> InterstitialLoadedEvent;
    static inline engine::CallbackList<> InterstitialFailedEvent;
    static inline engine::CallbackList<> EndShowStatus;
    static inline engine::CallbackList<std::string, float> ChangeStatus;  // status line, spinner speed
    static inline engine::CallbackList<> EndInit;  // the live instance has started; never cleared

    // --- Names of the plug-in's methods, and the preference of the start-up sequence ---
    static constexpr const char* SHOW_INTERSTITIAL = "showInterstitial";
    static constexpr const char* SHOW_INTERSTITIAL_ON_EXIT = "showInterstitialOnExit";
    static constexpr const char* SHOW_MANDATORY_INTERSTITIAL = "showMandatoryInterstitial";
    static constexpr const char* SET_INTERSTITIAL_LISTENER = "setInterstitialListener";
    static constexpr const char* OLD_SET_INTERSTITIAL_LISTENER = "oldSetInterstitialListener";
    static constexpr const char* REMOVE_INTERSTITIAL_LISTENER = "removeInterstitialListener";
    static constexpr const char* IS_INTERSTITIAL_LOADED = "isInterstitialLoaded";
    static constexpr const char* NAME_LAST_STARTUP_DAY = "LastStartupDay";

    // --- Class-wide operations ---
    // Runs the callback now when the bridge has started, else when EndInit is raised.
    static void isInitPlugin(void (*callback)());
    template <class C>
    static void isInitPlugin(C* owner, void (C::*method)()) {
        if (isInit)
            (owner->*method)();
        else
            EndInit.subscribe(owner, method);
    }
    static void isInitPlugin(engine::Subscriber<> callback);

    static void showInterstitial();
    static void showInterstitialOnExit();
    static void showMandatoryInterstitial();
    static void ShowMandatoryInterstitial();
    // showInterstitialOnExit when exit is true, else showMandatoryInterstitial.
    static void ShowExitInterstitials(bool exit);
    static bool IsInterstitialLoaded();
    static bool setInterstitialListener();
    static bool OldSetInterstitialListener();
    static void removeInterstitialListener();
    // Whether the plug-in accepted the interstitial listener (asked before the exit offer).
    static bool isShowExitPopup();
    // Raises ApplicationInactiveEvent (the bootstrap forwards the in-game menu's level restart).
    static void OnApplicationInactive() {
        if (ApplicationInactiveEvent.hasSubscribers()) ApplicationInactiveEvent.raise();
    }

    // The generic plug-in calls: no arguments ("setInterstitialListener" passes the object name
    // and is retried without it when that fails). Failures are logged; callBoolMethod then
    // answers false. callIntMethod answers 0 without calling the plug-in.
    static void callVoidMethod(const std::string& name);
    static bool callBoolMethod(const std::string& name);
    static std::int32_t callIntMethod(const std::string& name);

    // Plug-in callbacks for code that does not hold the instance: passed to the live instance.
    static void onAdEventStatic(const std::string& events);
    static void onInterstitialLoadedStatic();
    static void onInterstitialFailedStatic();

    // The start-up pop-up sequence: whether it is due now, and starting it with its status lines.
    static bool isShowStartPopup();
    static void SetStatus(const std::vector<std::string>& lines, bool isProgress);

    // --- Instance operations ---
    void OnNewScene();
    void OnPauseEvent();
    void OnResumeEvent();
    void AddAdListener(const std::string& bannerType);
    void RemoveAdListener(const std::string& bannerType);

    // Messages from the plug-in.
    void onAdEvent(const std::string& events);  // an ad event as JSON text
    void onInterstitialLoaded();
    void onInterstitialFailed();

    // Test mode: subscribes the seven recorders that write every ad event to DebugConsole.
    void InitTestParvexSDK();

    // The debug panel's eight buttons. A press counts only while DebugMode is on (the panel is
    // drawn only then).
    void OnClearLog_Click();
    void OnShowInterstitial_Click();
    void OnBannerAddAdListener_Click();
    void OnBannerRemoveAdListener_Click();
    void OnInterstitialAddAdListener_Click();
    void OnInterstitialRemoveAdListener_Click();
    void OnSocialFB_Click();
    void OnSocialVK_Click();

    // Where the panel's buttons sit on a screen of width × height pixels, with what they do.
    struct DebugPanelButton {
        std::string caption;
        int left = 0, top = 0, width = 0, height = 0;
        void (VoEvents::*action)() = nullptr;
    };
    static std::vector<DebugPanelButton> DebugPanelButtons(int screenWidth, int screenHeight);

    // --- Hooks ---
    void onCreated() override;
    void onFrame() override;
    void onOverlay() override;  // the debug panel (VoEventsPanel.cpp)
    void onDestroyed() override;

private:
    // Start-up once the configuration is read: admits the first instance, registers listeners.
    void LoadPlugin();
    void SubscribeAutoInterstitial();
    void UnsubscribeAutoInterstitial();
    void UnsubscribeEverything();
    // The sequence has ended: the bridge no longer follows interstitial loaded and failed reports.
    void unsubscribeLoadHandlers();

    // Lifecycle handlers of the live instance.
    void HandleNewSceneEvent();
    void HandlePauseEvent();
    void HandleResumeEvent();
    void HandleApplicationInactiveEvent();
    void HandleOrientationChangeEvent();
    void HandleInterstitialLoadedEvent();
    void HandleInterstitialFailedEvent();

    // The start-up pop-up sequence, on the live instance.
    bool isShowStartPopupInside();
    void SetStatusInside(const std::vector<std::string>& lines, bool isProcess);
    void NextStatus();
    // Waits `interval` seconds of game time in half-second steps (or until TokenCancel), then
    // runs the callback on this instance.
    engine::Routine StatusTimer(float interval, void (VoEvents::*callback)());

    // Writes the handler's name, then calls the plug-in's method without arguments.
    static void notifyPlugin(const char* handler, const char* method);
    // The plug-in's class, or a failure naming `method` when it could not be obtained.
    static const engine::JavaClass& pluginClass(const char* method);
};

}  // namespace VoEvents
