/*
 * Turns key edges into the same Player calls the on-screen buttons make: onStart parses the three
 * key names once, and onFrame compares the results with the current input.
 */
#include "gameplay/PlayerKeys.h"

#include "gameplay/Player.h"
#include "platform/core/Object.h"

#include <string>
#include <utility>

void PlayerKeys::onStart() {
    forward_ = engine::parseKeyName(forwardKey).value_or(engine::KeyCode::None);
    back_ = engine::parseKeyName(backKey).value_or(engine::KeyCode::None);
    fire_ = engine::parseKeyName(fireKey).value_or(engine::KeyCode::None);
}

void PlayerKeys::onFrame() {
    Player* p = player ? player : object().getComponent<Player>();
    // Without a Player in the field or on this object, the keys do nothing.
    if (!p) return;
    const engine::Input& in = engine::input();
    // Down is handled before up, so a key pressed and released within one frame ends with the flag
    // off instead of leaving the player walking.
    if (in.keyDown(forward_)) p->OnForward();
    if (in.keyUp(forward_)) p->OffForward();
    if (in.keyDown(back_)) p->OnBack();
    if (in.keyUp(back_)) p->OffBack();
    if (in.keyDown(fire_)) p->OnShoot();
}

void registerPlayerKeys(engine::Registry& r) {
    r.add<PlayerKeys>("PlayerKeys")
        .field("player", &PlayerKeys::player)
        .field("forwardKey", &PlayerKeys::forwardKey)
        .field("backKey", &PlayerKeys::backKey)
        .field("fireKey", &PlayerKeys::fireKey)
        .check([](const PlayerKeys& k) {
            for (const auto& [field, name] : {std::pair<const char*, const std::string*>{"forwardKey", &k.forwardKey},
                                              {"backKey", &k.backKey}, {"fireKey", &k.fireKey}})
                if (!engine::parseKeyName(*name)) throw engine::CheckError(field, "unknown key name \"" + *name + "\"");
        });
}
