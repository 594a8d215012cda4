#pragma once
// Registers the diagnostics components with the reflection registry.

namespace engine {
class Registry;
}

void registerDiagnosticsComponents(engine::Registry& registry);
