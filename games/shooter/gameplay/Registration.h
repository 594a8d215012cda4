#pragma once
// Registers the game's own component types with the reflection registry.
#include "platform/core/Reflection.h"

namespace Gameplay {
void registerGameplayComponents(engine::Registry& registry);
}
