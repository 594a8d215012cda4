#pragma once
// The start-up bootstrap, the one component of the boot scene "SceneCustomCode".
//
// When created it makes its object survive scene loads, starts the configuration reader
// (VoParseJsonConfig on a new object "VoConfigsParser"), and hands its options into the
// class-wide "cc" settings of the kit's components. Once both configuration files are read it
// creates one object per plug-in name found among the text resources of the folder "CustomCode"
// (an object and a copy of it, each component keeping at most one live instance by its own
// rule), loads scene 1 and raises EndInit.
//
//   CustomCode::CustomResourcesManager::isInitPlugin(this, &NMenu::HandleInit);  // now or later
//
// Plug-in components are created by their registered type names ("VoEvents", "EventManager",
// ...); a name whose component is not registered in this build is only logged.

#include "diagnostics/VoLogger.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/input/Input.h"
#include "platform/input/KeyField.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Registry;
}

namespace CustomCode {

class CustomResourcesManager : public engine::Component {
public:
    // The resource folder whose text resources name the plug-ins.
    static constexpr const char* CUSTOM_ITEM_PATH = "CustomCode";

    // Options set in the boot scene, handed to the kit's class-wide settings.
    std::int32_t voAnalyticsVerticalDebugButton = 0;
    std::int32_t voAnalyticsHorizontalDebugButton = 0;
    bool voAnalyticsDebugMode = false;
    bool voAnalyticsDebugMenu = false;
    bool voEventsDebugMode = false;
    bool voEventsAutoInterstitial = true;
    bool enableLogConsole = false;
    engine::KeyCode consoleToggleKey = engine::KeyCode::BackQuote;
    float consoleShakeAcceleration = 5;
    float voTimerInterval = 1;

    // The plug-in names read from the resource folder, in listing order.
    std::vector<std::string> classes;

    static inline CustomResourcesManager* Instance = nullptr;
    // True once start-up has finished (after EndInit was raised).
    static inline bool isInit = false;
    // True once StartApp has run; guards it against a second run.
    static inline bool isLoadScript = false;
    // The init-finished callbacks; subscribe and unsubscribe from any thread.
    static inline engine::CallbackList<> EndInit;

    // Runs the callback now when start-up has finished, otherwise subscribes it to EndInit.
    static void isInitPlugin(engine::Subscriber<> callback);
    template <class C>
    static void isInitPlugin(C* owner, void (C::*method)()) {
        isInitPlugin(engine::Subscriber<>{engine::SubscriberId::of(owner, method), [owner, method] { (owner->*method)(); }});
    }

    // Forwards a level restart to the ad bridge's ApplicationInactiveEvent.
    void OnApplicationInactive();
    // One-shot handlers of the analytics debug menu's open and close lists.
    void DebugMenuHandler();
    void DebugMenuCloseHandler();

    static void Register(engine::Registry& registry);

    void onCreated() override;
    void onDestroyed() override;

private:
    void Init();
    void ThrowParams();
    void LoadPlugin();
    void LoadClassesByResources();
    void MakeItems();
    void StartApp();

    std::string nameScene = "SceneCustomCode";
    VoLogging::VoLogger voLogger = VoLogging::VoLogger::GetInstance("CustomResourceManager: ");
};

}  // namespace CustomCode
