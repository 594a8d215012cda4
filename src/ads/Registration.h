#pragma once
// Registers the advertising kit's components with the reflection registry: their system names,
// editor fields and named operations (the plug-in's messages arrive as operations of "VoEvents").

namespace engine {
class Registry;
}

void registerAdsComponents(engine::Registry& registry);
