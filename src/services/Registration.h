#pragma once
// Registers the services components with the reflection registry, so that scene files can place
// them by name: "VoNetwork" and "VoFiles". Neither has editor fields or operations of its own;
// their work is done by class-wide calls from game code.

namespace engine {
class Registry;
}

void registerServicesComponents(engine::Registry& registry);
