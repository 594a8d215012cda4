// Every component type the scene files may name, registered once at start-up.
#include "app/Game.h"
#include "app/GameDefinition.h"

#include "ads/Registration.h"
#include "analytics/Registration.h"
#include "audio/Registration.h"
#include "config/Registration.h"
#include "diagnostics/Registration.h"
#include "localization/Registration.h"
#include "menus/Registration.h"
#include "platform/animation/Animator.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Widgets.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderComponents.h"
#include "services/Registration.h"
#include "startup/Registration.h"

namespace game {

// Hands the registry from engine::registry() to each part's registration function in turn: first
// the platform's types, then the shared parts of the game kit. A new part needs its call added
// here, since nothing in this function finds parts by itself.
void registerAllComponents(const GameDefinition& game) {
    engine::Registry& r = engine::registry();
    engine::registerUiComponents(r);
    physics::registerPhysicsComponents(r);
    animation::registerAnimationComponents(r);
    engine::registerRenderComponents(r);
    registerDiagnosticsComponents(r);
    registerConfigComponents(r);
    registerStartupComponents(r);
    Audio::registerAudioComponents(r);
    Localization::registerLocalizationComponents(r);
    VoAnalytics::registerAnalyticsComponents(r);
    registerAdsComponents(r);
    registerServicesComponents(r);
    Menus::registerMenusComponents(r);
    // The game's own types come last, after the shared ones are in. The callback is optional: a
    // game that leaves it empty gets the shared types alone.
    if (game.registerComponents) game.registerComponents(r);
}

}  // namespace game
