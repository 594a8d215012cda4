#pragma once
// Registers the configuration components with the reflection registry.

namespace engine {
class Registry;
}

void registerConfigComponents(engine::Registry& registry);
