/*
 * Passes one registry through the register function of each gameplay module, so a single call
 * makes their component types known to it.
 */
#include "gameplay/Registration.h"

#include "gameplay/DemoComponents.h"
#include "gameplay/Enemies.h"
#include "gameplay/MotionScripts.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerFeedback.h"
#include "gameplay/PlayerControls.h"
#include "gameplay/RunEnding.h"
#include "gameplay/SplineMove.h"
#include "gameplay/ViewModel.h"

namespace Gameplay {

// A new module joins by having its own register function called here.
void registerGameplayComponents(engine::Registry& registry) {
    registerDemoComponents(registry);
    registerPlayer(registry);
    registerPlayerFeedback(registry);
    registerPlayerControls(registry);
    registerEnemies(registry);
    registerRunEnding(registry);
    registerMotionScripts(registry);
    registerSplineMove(registry);
    registerViewModel(registry);
}

}  // namespace Gameplay
