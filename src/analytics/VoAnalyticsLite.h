#pragma once
// The slot for a reduced analytics plug-in, made by the start-up bootstrap from the resource name
// "VoAnalyticsLite". It does no analytics: it makes sure a configuration reader exists, waits
// until the configuration is read, and then removes its own object. Its lifecycle operations
// exist and do nothing.

#include "diagnostics/VoLogger.h"
#include "platform/core/Component.h"

#include <string>
#include <vector>

namespace engine {
class Registry;
}

namespace VoAnalyticsLite {

class VoAnalyticsLite : public engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "VoAnalyticsLite";

    // Never set.
    static inline VoAnalyticsLite* Instance = nullptr;
    // Not read by the system.
    static inline std::vector<std::string> PERMISSION_PAYMENT{"_ALL"};

    // Removes this component's object.
    void Init();
    void StartAnalytics() {}
    void PauseApp() {}
    void ResumeApp() {}

    static void Register(engine::Registry& registry);

    void onStart() override;
    void onFrame() override {}
    void onApplicationPause(bool /*paused*/) override {}
    void onQuit() override {}
    void onDestroyed() override;

private:
    VoLogging::VoLogger voLogger = VoLogging::VoLogger::GetInstance("VoAnalyticsLite: ");
};

}  // namespace VoAnalyticsLite

// Registers VoAnalyticsLite with the reflection registry (the analytics registration calls it).
void registerLiteAnalyticsComponents(engine::Registry& registry);
