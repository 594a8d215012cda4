#include "gameplay/PlayerKeys.h"

#include "gameplay/Player.h"
#include "platform/core/Object.h"

#include <string>

// Key fields are written by name ("W", "Space", "UpArrow").
template <>
struct engine::FieldTraits<engine::KeyCode> {
    static constexpr const char* kind = "key name";
    static void read(const json::Value& v, engine::KeyCode& out, ReferenceResolver&) {
        if (!v.isString()) detail::wrongKind(kind, v);
        auto key = parseKeyName(v.asString());
        if (!key) throw FieldError("unknown key name \"" + v.asString() + "\"");
        out = *key;
    }
};

void PlayerKeys::onFrame() {
    Player* p = player ? player : object().getComponent<Player>();
    if (!p) return;
    const engine::Input& in = engine::input();
    if (in.keyDown(forwardKey)) p->OnForward();
    if (in.keyUp(forwardKey)) p->OffForward();
    if (in.keyDown(backKey)) p->OnBack();
    if (in.keyUp(backKey)) p->OffBack();
    if (in.keyDown(fireKey)) p->OnShoot();
}

void registerPlayerKeys(engine::Registry& r) {
    r.add<PlayerKeys>("PlayerKeys")
        .field("player", &PlayerKeys::player)
        .field("forwardKey", &PlayerKeys::forwardKey)
        .field("backKey", &PlayerKeys::backKey)
        .field("fireKey", &PlayerKeys::fireKey);
}
