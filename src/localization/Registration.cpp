#include "localization/Registration.h"

#include "platform/core/Reflection.h"

namespace Localization {

void registerLocalizationComponents(engine::Registry& registry) {
    // No component type of this folder yet: Localizator has no instances.
    static_cast<void>(registry);
}

}  // namespace Localization
