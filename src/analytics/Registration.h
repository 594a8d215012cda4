#pragma once
// Registers the analytics kit's component types with the reflection registry: EventManager
// (its editor options and the debug overlay's operations) and the lite analytics host.
#include "platform/core/Reflection.h"

namespace VoAnalytics {
void registerAnalyticsComponents(engine::Registry& registry);
}
