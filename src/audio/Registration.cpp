#include "audio/Registration.h"

#include "platform/core/Reflection.h"

namespace Audio {

void registerAudioComponents(engine::Registry& registry) {
    // No component type of this folder yet: UserSettings and PrefsHelper have no instances.
    static_cast<void>(registry);
}

}  // namespace Audio
