/*
 * Runs the enemy soldiers and the bullets that either side fires. A living Prot patrols until the
 * player is within 7 units, then stands, faces the player and picks a shooting pose; the shot
 * itself is the separate operation Shoot1, which onFrame does not call. A Pula flies until its
 * trigger handler meets the player, a wall or a soldier. Its hit on a soldier calls Prot::Die,
 * whose dying_ flag diverts every later onFrame into lieAndFade until the object is destroyed. The
 * kill is counted in the bullet's handler, so calling Die from elsewhere adds nothing to the
 * player's count.
 */
#include "gameplay/Enemies.h"

#include "gameplay/LevelLink.h"
#include "gameplay/Player.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/random/Random.h"
#include "platform/render/RenderComponents.h"

#include <algorithm>

using engine::Vec3;

// Blends the components linearly and normalizes the sum. A quaternion and its negative are the
// same rotation, so b is negated when the dot product is negative to take the shorter way. Halfway
// from (1, 0, 0, 0) to (0, 0, 1, 0) gives (0.5, 0, 0.5, 0), normalized to a 90 degree turn about
// Y.
engine::Quat nlerp(engine::Quat a, engine::Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0) b = {-b.w, -b.x, -b.y, -b.z};
    return engine::Quat{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}.normalized();
}

// Keeps the yaw alone, so the soldier ends upright whatever its pitch or roll: a yaw of 30 becomes
// 210.
engine::Quat Prot::halfTurnOf(engine::Quat q) { return engine::Quat::euler(0, q.eulerAngles().y + 180, 0); }

void Prot::onStart() {
    speed = 0.3f;
    if (!Player) Player = engine().find("player");
}

void Prot::onFrame() {
    const float dt = engine::time().deltaTime;
    engine::Transform& t = transform();
    // Tested before anything else, so a dying soldier no longer aims, walks or turns.
    if (dying_) {
        lieAndFade(dt);
        return;
    }
    if (Player) dist = engine::distance(Player->transform().position(), t.position());
    if (Player && dist <= 7) {
        speed = 0;
        trUbivat = true;
        t.lookAt(Player->transform().position(), engine::Vec3::up());
        if (Anim) Anim->SetBool("walk", false);
        // Drawn anew each frame in range. Both bools come from the same draw, so they are never
        // true together, and Die later reads shoot2 to choose the matching fall.
        i = engine::random().range(0, 2);
        if (Anim) {
            Anim->SetBool("shoot1", i == 0);
            Anim->SetBool("shoot2", i == 1);
        }
        return;
    }
    if (Anim) {
        Anim->SetBool("shoot1", false);
        Anim->SetBool("shoot2", false);
        Anim->SetBool("walk", true);
    }
    t.translate({0, 0, speed * dt}, true);
    // Takes up the request left by onTriggerEntered once: the end rotations are fixed here and f
    // restarts, so the blend below runs between two constant poses. f grows by 0.01 a frame, which
    // makes a turn last about a hundred frames, with the walk stopped meanwhile.
    if (trPov) {
        speed = 0;
        pos1 = t.rotation();
        pos2 = halfTurnOf(pos1);
        trPov2 = true;
        f = 0;
        trPov = false;
    }
    if (trPov2) {
        t.setRotation(nlerp(pos1, pos2, f));
        if (f < 1) {
            f += 0.01f;
        } else {
            t.setRotation(pos2);
            speed = 0.3f;
            trPov2 = false;
        }
    }
    // Must stay after the turn block, which may just have restored the speed to 0.3.
    if (trUbivat) {
        speed = 0;
        pos1 = t.rotation();
        pos2 = halfTurnOf(pos1);
    }
}

void Prot::onTriggerEntered(const engine::Collision& c) {
    // Only leaves a request; if the soldier is in range of the player, it waits until a frame gets
    // past the shooting branch.
    if (c.otherTag == "Povorot") trPov = true;
}

void Prot::Shoot1() {
    if (!Vilet) return;
    const engine::Vec3 p = Vilet->transform().position();
    const engine::Vec3 e = Vilet->transform().eulerAngles();
    Gameplay::fireShot(engine(), PulaPr, Eff, p, engine::Quat::euler(0, e.y, e.z));  // level: no pitch
    // Loudness and pan are taken from where the player stands. Without a player the distance is
    // zero, which gives full volume in the centre.
    const Vec3 heard = Player ? Player->transform().position() : p;
    Gameplay::playSoundAt("EnemyShot", shotVolume(engine::distance(heard, p)), Player ? shotPan(Player->transform(), p) : 0.0f);
}

// Projects the horizontal direction of the sound onto the listener's right. For a sound 3 to the
// right and 4 ahead this is 3 / 5 = 0.6, scaled to a pan of 0.48. A source straight above or at
// the listener has no horizontal direction and is centred, which also avoids dividing by zero.
float Prot::shotPan(const engine::Transform& listener, Vec3 from) {
    Vec3 d = from - listener.position();
    d.y = 0;
    const float len = engine::distance(d, Vec3{});
    if (len < 1e-4f) return 0;
    const Vec3 right = listener.right();
    return 0.8f * std::clamp((d.x * right.x + d.z * right.z) / len, -1.0f, 1.0f);
}

// Halves at 3 units, falls to 0.1 at 27 and stays at the floor of 0.08 from 34.5 on.
float Prot::shotVolume(float distance) { return std::clamp(3.0f / (3.0f + std::max(0.0f, distance)), 0.08f, 1.0f) ; }

void Pula::onFrame() {
    // Outside the Normal state the bullet hangs where it is, and the countdown of its drawn offset
    // stops with it.
    if (Gameplay::levelState() != NGameMenuState::Normal) return;
    transform().translate({0, 0, 10 * engine::time().deltaTime}, true);
    if (drawnLeft_ > 0) {
        drawnLeft_ = std::max(0.0f, drawnLeft_ - engine::time().deltaTime);
        placeDrawnParts();
    }
}

// Makes the bullet's children appear to start at worldPoint and slide back to their places over
// the given seconds. The object itself, with its collider, is not moved, so what it hits is
// unaffected. Call it while the children are at rest, as their present positions are recorded as
// the ones to return to.
void Pula::DrawFrom(engine::Vec3 worldPoint, float seconds) {
    if (seconds <= 0) return;
    // Turned into the bullet's own frame because it is added to the children's local positions.
    drawnShift_ = transform().rotation().inverse() * (worldPoint - transform().position());
    drawnFor_ = drawnLeft_ = seconds;
    partsAt_.clear();
    for (const engine::Object* child : object().children()) partsAt_.push_back(child->transform().localPosition);
    placeDrawnParts();
}

void Pula::placeDrawnParts() {
    const auto& parts = object().children();
    // Positions are paired by index, so nothing is moved if the number of children has changed
    // since DrawFrom.
    if (parts.size() != partsAt_.size()) return;
    // The share falls from 1 to 0: of 0.2 s with 0.15 left, 0.75 of the shift remains. The
    // countdown is clamped at zero, so the last call puts each part exactly back.
    const float share = drawnFor_ > 0 ? drawnLeft_ / drawnFor_ : 0;
    for (std::size_t k = 0; k < parts.size(); ++k) parts[k]->transform().localPosition = partsAt_[k] + drawnShift_ * share;
}

void Pula::onTriggerEntered(const engine::Collision& c) {
    engine::Engine& e = engine();
    if (c.otherTag == "Player") {
        if (engine::Object* p = e.find("player"))
            if (auto* player = p->getComponent<::Player>()) {
                // The shot came from behind the bullet, along its line.
                player->HitFrom(transform().position() - transform().forward() * 5.0f);
                player->Damage(0.05f);
            }
        e.destroy(object());
    }
    if (c.otherTag == "Loca") {
        // Set 0.15 back along the flight so that the puff appears on the near side of the impact,
        // and its removal is arranged at once, as nothing keeps a pointer to it.
        if (Puff) e.destroy(e.instantiate(*Puff, transform().position() - transform().forward() * 0.15f, transform().rotation()), 1.0f);
        e.destroy(object());
    }
    if (c.otherTag == "Prot" && c.other) {
        // Each enemy counts once, when it is killed: a second bullet into a dying one is absorbed.
        Prot* enemy = c.other->getComponent<Prot>();
        const bool killed = !enemy || enemy->Die();
        ::Player* player = nullptr;
        if (engine::Object* p = e.find("player")) player = p->getComponent<::Player>();
        if (killed) {
            if (!enemy) e.destroy(*c.other, 1.5f);  // a "Prot" object without the component: it just goes
            if (player) player->prot += 1;
        }
        if (byPlayer && player) player->LandedHit(killed);
        e.destroy(object());
    }
}

// True only for the call that kills, which is what lets the bullet count each soldier once. The
// object stays alive here; lieAndFade removes it.
bool Prot::Die() {
    if (dying_) return false;
    dying_ = true;
    deadFor_ = 0;
    if (Anim) Anim->SetTrigger(Anim->GetBool("shoot2") ? "dead2" : "dead1");
    return true;
}

namespace {

// Visits an object before its children, in a fixed order, since lieAndFade matches meshes to saved
// alphas by index.
void collectMeshes(const engine::Object& o, std::vector<engine::MeshRenderer*>& out) {
    for (engine::MeshRenderer* m : o.getComponents<engine::MeshRenderer>()) out.push_back(m);
    for (const engine::Object* child : o.children()) collectMeshes(*child, out);
}

}  // namespace

// With fall 1, lie 3 and fade 2 seconds, the collider goes off at 1, fading starts at 4, half the
// alpha is left at 5 and the object is destroyed at 6. Negative durations count as zero.
void Prot::lieAndFade(float dt) {
    deadFor_ += dt;
    const float fall = std::max(0.0f, fallSeconds);
    const float fadeAt = fall + std::max(0.0f, lieSeconds);
    const float fade = std::max(0.0f, fadeSeconds);
    // Fallen, the body no longer stands in the way of bullets.
    if (deadFor_ >= fall)
        if (auto* c = object().getComponent<engine::physics::Collider>(); c && c->enabled()) c->setEnabled(false);
    if (deadFor_ < fadeAt) return;
    // Also catches a fade of zero seconds, so the division by fade below never sees zero.
    if (deadFor_ >= fadeAt + fade) {
        if (!object().isDestroyed()) engine().destroy(object());
        return;
    }
    std::vector<engine::MeshRenderer*> meshes;
    collectMeshes(object(), meshes);
    // Saved on the first fading frame, before any alpha is changed. Scaling from the saved values
    // keeps the fade linear instead of compounding, and a mesh that began at 0.5 passes through
    // 0.25 halfway.
    if (opaqueAlpha_.size() != meshes.size()) {
        opaqueAlpha_.clear();
        for (const engine::MeshRenderer* m : meshes) opaqueAlpha_.push_back(m->color.a);
    }
    const float left = 1 - (deadFor_ - fadeAt) / fade;
    for (std::size_t k = 0; k < meshes.size(); ++k) meshes[k]->color.a = opaqueAlpha_[k] * left;
}

void registerEnemies(engine::Registry& r) {
    r.add<Prot>("Prot", "An enemy soldier: patrols, turns at markers, fires at the player in range")
        .field("Anim", &Prot::Anim, "The soldier's animator: bools walk, shoot1, shoot2; triggers dead1, dead2")
        .field("dist", &Prot::dist, "Distance to the player, refreshed each frame; within 7 units it stops and fires")
        .field("speed", &Prot::speed, "Walking speed, units a second (0.3 from the first frame)")
        .field("f", &Prot::f, "Progress of the half turn under way, 0..1")
        .field("Player", &Prot::Player, "The player it fights; found by the name \"player\" when not set")
        .field("trPov", &Prot::trPov, "A turn marker (tag Povorot) was entered and the turn has not begun")
        .field("trPov2", &Prot::trPov2, "A half turn is under way")
        .field("trUbivat", &Prot::trUbivat, "It has once come within range of the player (it never walks again)")
        .field("PulaPr", &Prot::PulaPr, "Template of its bullet")
        .field("Vilet", &Prot::Vilet, "The muzzle: where its bullets leave")
        .field("Eff", &Prot::Eff, "Template of its muzzle flash")
        .field("i", &Prot::i, "Shooting pose of this frame: 0 (shoot1) or 1 (shoot2)")
        .field("fallSeconds", &Prot::fallSeconds, "Seconds a killed soldier takes to fall; its body stops bullets until then")
        .field("lieSeconds", &Prot::lieSeconds, "Seconds the fallen body then lies still before it fades")
        .field("fadeSeconds", &Prot::fadeSeconds, "Seconds the body takes to fade out; it is removed when faded")
        .operation("Shoot1", &Prot::Shoot1)
        .check([](const Prot& p) {
            // The first failed test throws, so one problem is reported at a time. Player is not
            // tested because onStart can find it by name.
            if (!p.object().getComponent<engine::physics::Collider>())
                throw engine::CheckError("Collider", "an enemy's object needs a Collider (bullets and markers find it)");
            if (!p.Anim) throw engine::CheckError("Anim", "not set");
            if (!p.Vilet) throw engine::CheckError("Vilet", "not set: the enemy has no muzzle");
            if (!p.PulaPr) throw engine::CheckError("PulaPr", "not set: the enemy has no bullet");
        });
    r.add<Pula>("Pula", "A bullet: flies straight, hurts the player, kills enemies")
        .field("byPlayer", &Pula::byPlayer, "Fired by the player: a hit shows the player's hit marker")
        .field("Puff", &Pula::Puff, "Template of the puff left where the bullet strikes a wall")
        .check([](const Pula& p) {
        const auto* c = p.object().getComponent<engine::physics::Collider>();
        if (!c || !c->isTrigger) throw engine::CheckError("Collider", "a bullet needs a trigger Collider");
    });
}
