/*
 * Forwards the given registry to registerDemoComponents, the one registration made here.
 */
#include "gameplay/Registration.h"

#include "gameplay/DemoComponents.h"

namespace Gameplay {

void registerGameplayComponents(engine::Registry& registry) { registerDemoComponents(registry); }

}  // namespace Gameplay
