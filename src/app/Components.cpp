// Every component type the scene files may name, registered once at start-up.
#include "app/Game.h"

#include "gameplay/Registration.h"
#include "services/Registration.h"
#include "platform/core/Reflection.h"

namespace game {

void registerAllComponents() {
    engine::Registry& r = engine::registry();
    registerServicesComponents(r);
    Gameplay::registerGameplayComponents(r);
}

}  // namespace game
