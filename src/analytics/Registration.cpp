/*
 * Tells the reflection registry which EventManager fields and operations can be reached by name,
 * then lets the lite component add its own entry.
 */
#include "analytics/Registration.h"

#include "analytics/EventManager.h"
#include "analytics/VoAnalyticsLite.h"

namespace VoAnalytics {

// The compiler checks the member pointers but not the strings beside them, so renaming a member
// leaves its registered name unchanged. The lite function is declared at global scope, hence the
// leading colons.
void registerAnalyticsComponents(engine::Registry& registry) {
    registry.add<EventManager>("EventManager")
        .field("verticalDebugButton", &EventManager::verticalDebugButton)
        .field("horizontalDebugButton", &EventManager::horizontalDebugButton)
        .field("DebugMode", &EventManager::DebugMode)
        .field("DebugMenu", &EventManager::DebugMenu)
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
