#pragma once
// Registers the start-up components with the reflection registry.

namespace engine {
class Registry;
}

void registerStartupComponents(engine::Registry& registry);
