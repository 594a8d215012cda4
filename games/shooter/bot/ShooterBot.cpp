#include "bot/ShooterBot.h"

#include "audio/UserSettings.h"
#include "gameplay/Enemies.h"
#include "gameplay/Player.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace shooter {

namespace {

using engine::Vec3;
using game::AutoplayMode;
using game::BotButton;
using game::BotControls;

constexpr float kPi = 3.14159265358979f;
constexpr float kEyeHeight = 1.3f;      // where the player's bullets fly
constexpr float kChestHeight = 1.2f;
constexpr float kShootRange = 15;       // enemies farther than this are left for later
constexpr float kBulletSpeed = 10;

constexpr BotButton kForward{"Forward", 12, engine::KeyCode::W};
constexpr BotButton kFire{"Fire", 14, engine::KeyCode::Space};

float wrapDegrees(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

float yawTowards(Vec3 from, Vec3 to) { return std::atan2(to.x - from.x, to.z - from.z) * 180 / kPi; }

bool isDying(const Prot& p) {
    const auto state = p.Anim ? p.Anim->stateName() : std::string_view();
    return state == "Dead1" || state == "Dead2" || p.object().isDestroyed();
}

class ShooterBot : public game::BotStrategy {
public:
    void enterScene(engine::Engine& engine) override {
        if (!playedScene_.empty()) {
            char line[160];
            std::snprintf(line, sizeof line, "Autoplay: left %s with health %.2f", playedScene_.c_str(), lastHealth_);
            engine::log::info(line);
            playedScene_.clear();
        }
        route_.clear();
        waypoint_ = 0;
        back_ = 0;
        skipped_.clear();
        current_ = nullptr;
        aimFrames_ = 0;
        killsSeen_ = 0;
        if (engine::Object* r = engine.find("AutoplayRoute"))
            for (engine::Object* p : r->children()) route_.push_back(p->transform().position());
    }

    bool playFrame(BotControls& c) override {
        engine::Object* o = c.engine().find("player");
        Player* player = o ? o->getComponent<Player>() : nullptr;
        if (!player) return false;
        playedScene_ = c.engine().activeSceneName();
        lastHealth_ = player->health();
        playLevel(c, *player);
        return true;
    }

private:
    void playLevel(BotControls& c, Player& p) {
        const Vec3 at = p.transform().position();
        if (c.sceneFrames() % 300 == 0) report(c, p, at);
        if (c.mode() == AutoplayMode::Lose) {
            // Along the route without firing, standing wherever a soldier has it in its sights.
            for (Prot* e : c.engine().findComponents<Prot>())
                if (!isDying(*e) && e->dist <= 7 && visible(p, *e)) {
                    standInFire(c, p, at);
                    return;
                }
        }
        Prot* target = c.mode() == AutoplayMode::Lose ? nullptr : pickTarget(c, p, at);
        // Five seconds of aiming without a kill: what it aims at is behind something. Leave those
        // for four seconds and walk on.
        for (auto& [enemy, frames] : skipped_) --frames;
        std::erase_if(skipped_, [](const auto& s) { return s.second <= 0; });
        if (p.prot != killsSeen_) {
            killsSeen_ = p.prot;
            aimFrames_ = 0;
        }
        if (target && ++aimFrames_ > 300) {
            skipped_.push_back({target, 240});
            current_ = nullptr;
            aimFrames_ = 0;
            target = nullptr;
        }
        if (target) {
            c.hold(kForward, false);
            const Vec3 aim = leadOf(*target, at);
            // The muzzle sits right of the view's axis; turn that much left so its line meets the aim.
            const float side = p.Vilet ? p.transform().inverseTransformPoint(p.Vilet->transform().position()).x : 0;
            const float d = std::max(1.0f, engine::distance(flat(at), flat(aim)));
            const float want = yawTowards(at, aim) - std::asin(std::clamp(side / d, -1.0f, 1.0f)) * 180 / kPi;
            turnTo(c, p, want);
            const float off = std::fabs(wrapDegrees(p.transform().eulerAngles().y - want));
            const float dist = engine::distance(at, aim);
            const float tolerance = std::max(0.6f, std::atan2(0.18f, dist) * 180 / kPi);
            if (off < tolerance && p.Anim && p.Anim->stateName() == "Idle" && !p.shoot) c.tap(kFire);
            return;
        }
        // Nothing to shoot: walk the route, then to the finish once it shows; hunt what is left.
        engine::Object* finish = p.Finish && p.Finish->activeInHierarchy() ? p.Finish : nullptr;
        Vec3 goal;
        if (waypoint_ < route_.size()) {
            goal = route_[waypoint_];
            if (engine::distance(flat(at), flat(goal)) < 0.5f) {
                ++waypoint_;
                back_ = waypoint_;
                return;
            }
        } else if (finish) {
            goal = finish->transform().position();
        } else if (Prot* nearest = nearestEnemy(c, at, false)) {
            goal = nearest->transform().position();
            if (!visible(p, *nearest) && back_ > 0) {
                // Back through the rooms the way it came, a route point at a time (the doors are on
                // it), until the enemy is in sight; then straight at it.
                goal = route_[back_ - 1];
                if (engine::distance(flat(at), flat(goal)) < 0.5f) {
                    --back_;
                    return;
                }
            } else if (engine::distance(at, goal) < 9 && visible(p, *nearest)) {
                c.hold(kForward, false);
                turnTo(c, p, yawTowards(at, goal));
                return;
            }
        } else {
            c.hold(kForward, false);
            return;
        }
        walkTo(c, p, at, goal);
    }

    // A line every five seconds of play, so that a demo run can be followed in the log.
    void report(BotControls& c, const Player& p, Vec3 at) {
        char line[200];
        std::snprintf(line, sizeof line, "Autoplay: %s at (%.1f, %.1f) facing %.0f (view %.0f)%s%s%s, %s kills, health %.2f, route point %zu of %zu",
                      c.engine().activeSceneName().c_str(), at.x, at.z, p.y, p.transform().eulerAngles().y, p.forw ? " walking" : "", current_ ? " aiming at " : "",
                      current_ ? current_->object().name().c_str() : "", shortestDecimal(p.prot).c_str(), p.health(), waypoint_,
                      route_.size());
        engine::log::info(line);
        if (Prot* e = nearestEnemy(c, at, false)) {
            const Vec3 q = e->transform().position();
            std::snprintf(line, sizeof line, "Autoplay:   nearest %s at (%.1f, %.1f) %s", e->object().name().c_str(), q.x, q.z,
                          visible(p, *e) ? "in sight" : "out of sight");
            engine::log::info(line);
        }
    }

    void standInFire(BotControls& c, Player& p, Vec3 at) {
        Prot* nearest = nearestEnemy(c, at, false);
        if (!nearest) {
            c.hold(kForward, false);
            return;
        }
        const Vec3 goal = nearest->transform().position();
        if (engine::distance(at, goal) > 5) walkTo(c, p, at, goal);
        else {
            c.hold(kForward, false);
            turnTo(c, p, yawTowards(at, goal));
        }
    }

    // Turns toward the goal and walks once facing it. Held against something for a second and a
    // half, it steps aside (to the right, then the left) for a while and tries again.
    void walkTo(BotControls& c, Player& p, Vec3 at, Vec3 goal) {
        float want = yawTowards(at, goal);
        if (detourFrames_ > 0) {
            --detourFrames_;
            want += detourSide_ * 80;
        }
        turnTo(c, p, want);
        const float off = std::fabs(wrapDegrees(p.transform().eulerAngles().y - want));
        const bool walking = off < 12;
        c.hold(kForward, walking);
        if (!walking) {
            stuckFrames_ = 0;
            lastAt_ = at;
            return;
        }
        if (engine::distance(flat(at), flat(lastAt_)) > 0.3f) {
            stuckFrames_ = 0;
            lastAt_ = at;
        } else if (++stuckFrames_ > 90) {
            stuckFrames_ = 0;
            detourSide_ = -detourSide_;
            detourFrames_ = 120;
        }
    }

    static Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

    Vec3 leadOf(const Prot& e, Vec3 from) const {
        const Vec3 chest = e.transform().position() + Vec3{0, kChestHeight, 0};
        const float t = engine::distance(from, chest) / kBulletSpeed;
        return chest + e.transform().forward() * (e.speed * t);
    }

    // Whether a shot from the muzzle would reach the enemy's chest.
    bool visible(const Player& p, const Prot& e) const {
        engine::physics::CollisionWorld& world = engine::physics::currentWorld();
        if (world.colliderCount() == 0) return true;  // no world to see through: everything is in sight
        const Vec3 eye = p.Vilet ? p.Vilet->transform().position() : p.transform().position() + Vec3{0, kEyeHeight, 0};
        const Vec3 chest = e.transform().position() + Vec3{0, kChestHeight, 0};
        // A bullet is half a unit thick: the line must clear a wall's edge on both sides too.
        Vec3 side = engine::cross(chest - eye, Vec3::up());
        const float len = engine::distance(side, Vec3{});
        side = len > 1e-4f ? side * (0.45f / len) : Vec3{};
        for (const Vec3 offset : {Vec3{}, side, side * -1.0f}) {
            auto hit = world.raycast(eye + offset, chest + offset, &p.object());
            if (hit && hit->object != &e.object() && !hit->object->compareTag("Prot")) return false;
        }
        return true;
    }

    // The enemy to shoot now: those that fire at the player first, then the nearest in sight.
    Prot* pickTarget(BotControls& c, const Player& p, Vec3 at) {
        // Stay on the enemy being aimed at while it can still be shot: turning moves the muzzle,
        // and two enemies that take turns being in sight would hold the view between them.
        const auto all = c.engine().findComponents<Prot>();
        if (std::find(all.begin(), all.end(), current_) == all.end()) current_ = nullptr;  // removed
        if (current_ && !isDying(*current_) && !isSkipped(current_) &&
            engine::distance(at, current_->transform().position()) <= kShootRange) {
            // Out of sight for a third of a second: gone behind something; leave it a second.
            lostSight_ = visible(p, *current_) ? 0 : lostSight_ + 1;
            if (lostSight_ < 20) return current_;
            skipped_.push_back({current_, 60});
        }
        lostSight_ = 0;
        current_ = nullptr;
        Prot* best = nullptr;
        float bestScore = 1e9f;
        for (Prot* e : all) {
            if (isDying(*e) || isSkipped(e)) continue;
            const float d = engine::distance(at, e->transform().position());
            if (d > kShootRange || !visible(p, *e)) continue;
            const float score = d - (e->trUbivat ? 100 : 0);
            if (score < bestScore) {
                bestScore = score;
                best = e;
            }
        }
        current_ = best;
        return best;
    }

    bool isSkipped(const Prot* e) const {
        return std::any_of(skipped_.begin(), skipped_.end(), [&](const auto& s) { return s.first == e; });
    }

    Prot* nearestEnemy(BotControls& c, Vec3 at, bool includeDying) {
        Prot* best = nullptr;
        float bestD = 1e9f;
        for (Prot* e : c.engine().findComponents<Prot>()) {
            if (!includeDying && isDying(*e)) continue;
            const float d = engine::distance(at, e->transform().position());
            if (d < bestD) {
                bestD = d;
                best = e;
            }
        }
        return best;
    }

    // Swipes so that the view's yaw heads for `want`, as far as a thumb moves in a frame.
    void turnTo(BotControls& c, const Player& p, float want) {
        const float degreesPerPoint = p.lookSpeed > 0 ? p.lookSpeed : UserSettings::LookDegreesPerPoint();
        const float error = wrapDegrees(want - p.y);
        const float dx = std::clamp(error / degreesPerPoint, -60.0f, 60.0f);
        if (std::fabs(dx) >= 0.05f) c.swipeBy({dx, 0});
    }

    int stuckFrames_ = 0, detourFrames_ = 0;
    std::vector<std::pair<Prot*, int>> skipped_;  // enemies left alone, frames to go
    Prot* current_ = nullptr;
    std::string playedScene_;
    float lastHealth_ = 1;
    int lostSight_ = 0;
    int aimFrames_ = 0;
    float killsSeen_ = 0;
    float detourSide_ = -1;
    Vec3 lastAt_;
    std::vector<Vec3> route_;
    std::size_t waypoint_ = 0;
    std::size_t back_ = 0;  // hunting back along the route: the point after the next one to reach
};

}  // namespace

std::unique_ptr<game::BotStrategy> makeBot() { return std::make_unique<ShooterBot>(); }

}  // namespace shooter
