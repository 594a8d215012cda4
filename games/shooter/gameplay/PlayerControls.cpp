/*
 * Looks up three buttons by name once, when the level starts, and adds to each one found the names
 * of the operations it calls on the player's object, so this component has nothing to poll
 * afterwards.
 */
#include "gameplay/PlayerControls.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"
#include "platform/ui/Widgets.h"

void PlayerControls::onStart() {
    engine::Object& target = player ? *player : object();
    auto bind = [&](const std::string& name, const char* press, const char* release) {
        engine::Object* o = engine().find(name);
        engine::UIButton* button = o ? o->getComponent<engine::UIButton>() : nullptr;
        // A missing button costs only its own binding: the warning names it and the remaining bind
        // calls still run.
        if (!button) {
            engine::log::warning("PlayerControls: no button \"" + name + "\" in the scene");
            return;
        }
        button->onPress.push_back({&target, press, std::nullopt});
        if (release) button->onRelease.push_back({&target, release, std::nullopt});
    };
    bind(forwardButton, "OnForward", "OffForward");
    bind(backButton, "OnBack", "OffBack");
    // Fire has no release operation, since OnShoot records a request rather than a held state.
    bind(fireButton, "OnShoot", nullptr);
}

void registerPlayerControls(engine::Registry& r) {
    r.add<PlayerControls>("PlayerControls", "Wires the on-screen buttons to the player")
        .field("player", &PlayerControls::player, "The Player whose buttons these are")
        .field("forwardButton", &PlayerControls::forwardButton, "Name of the on-screen widget that walks forward while held")
        .field("backButton", &PlayerControls::backButton, "Name of the on-screen widget that walks back while held")
        .field("fireButton", &PlayerControls::fireButton, "Name of the on-screen widget that fires");
}
