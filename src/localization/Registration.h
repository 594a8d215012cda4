#pragma once
// Registers the localization folder's component types with the reflection registry. The
// localizer itself is class-wide, not a component; the localized label components register here.

namespace engine {
class Registry;
}

namespace Localization {

void registerLocalizationComponents(engine::Registry& registry);

}  // namespace Localization
