#pragma once
// Registers the audio folder's component types with the reflection registry. The settings store
// and the preferences wrapper are class-wide helpers, not components; the music, sound and volume
// bar components register here.

namespace engine {
class Registry;
}

namespace Audio {

void registerAudioComponents(engine::Registry& registry);

}  // namespace Audio
