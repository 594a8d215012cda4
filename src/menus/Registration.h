#pragma once
// Registers the menus' component types with the reflection registry.
#include "platform/core/Reflection.h"

namespace Menus {
void registerMenusComponents(engine::Registry& registry);
}
