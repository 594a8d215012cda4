/*
 * Describes EventManager to the reflection registry, pairing each text name with a pointer to the
 * member behind it, then passes the same registry on to the lite analytics host.
 */
#include "analytics/Registration.h"

#include "analytics/EventManager.h"
#include "analytics/VoAnalyticsLite.h"

namespace VoAnalytics {

// The leading :: on the last call picks the global function, because the lite registration is
// declared outside this namespace.
void registerAnalyticsComponents(engine::Registry& registry) {
    // The registry is given the quoted names, so renaming a C++ member leaves them as they are,
    // while editing a text changes the name under which the member is registered.
    registry.add<EventManager>("EventManager", "The analytics event manager")
        .field("verticalDebugButton", &EventManager::verticalDebugButton, "Vertical place of the analytics debug button")
        .field("horizontalDebugButton", &EventManager::horizontalDebugButton, "Horizontal place of the analytics debug button")
        .field("DebugMode", &EventManager::DebugMode, "Write analytics trace lines and show the event generator")
        .field("DebugMenu", &EventManager::DebugMenu, "Show the analytics debug menu")
        .operation("AppStart", &EventManager::AppStart)
        .operation("LoadPlugin", &EventManager::LoadPlugin)
        .operation("SetNewLevel", &EventManager::SetNewLevel)
        .operation("ProcessTimescale", &EventManager::ProcessTimescale)
        .operation("GenerateEvent", &EventManager::GenerateEvent)
        .operation("RandomGenerate", &EventManager::RandomGenerate)
        .operation("GenerateEventsStart", &EventManager::GenerateEventsStart)
        .operation("GenerateEventsStop", &EventManager::GenerateEventsStop);
    ::registerLiteAnalyticsComponents(registry);
}

}  // namespace VoAnalytics
