#include "app/Autoplay.h"

#include "gameplay/Enemies.h"
#include "gameplay/Player.h"
#include "menus/NGameMenu.h"
#include "menus/NMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace game {

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;
constexpr int kFinger = 9;              // the finger that swipes
constexpr float kEyeHeight = 1.3f;      // where the player's bullets fly
constexpr float kChestHeight = 1.2f;
constexpr float kShootRange = 15;       // enemies farther than this are left for later
constexpr float kBulletSpeed = 10;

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

// A button of the level: its widget, the finger that holds it, and its desktop key, used while
// the level shows no such widget.
struct Button {
    const char* widget;
    int finger;
    engine::KeyCode key;
};
constexpr Button kForward{"Forward", 12, engine::KeyCode::W};
constexpr Button kBack{"Backward", 13, engine::KeyCode::S};
constexpr Button kFire{"Fire", 14, engine::KeyCode::Space};
constexpr int kTapFinger = 15;

// Where a widget of that name is on the screen, when one is shown.
std::optional<Vec2> widgetCentre(const std::string& name) {
    const engine::WidgetPlace place = engine::locateWidget(name);
    if (!place.problem.empty()) return std::nullopt;
    return place.centre;
}

class Autoplay {
public:
    Autoplay(engine::Engine& engine, AutoplayMode mode, bool again) : engine_(engine), mode_(mode), again_(again) {}

    void frame() {
        finishTaps();
        if (engine_.activeSceneIndex() != scene_) enterScene();
        if (done_) return;
        if (NGameMenu::Instance && NGameMenu::Instance->State() != NGameMenuState::Normal) {
            menuScreen(NGameMenu::Instance->State());
            return;
        }
        Player* player = findPlayer();
        if (player) playLevel(*player);
        else inMenu();
    }

private:
    void enterScene() {
        scene_ = engine_.activeSceneIndex();
        route_.clear();
        waypoint_ = 0;
        releaseAll();
        endSwipe();
        if (engine::Object* r = engine_.find("AutoplayRoute"))
            for (engine::Object* p : r->children()) route_.push_back(p->transform().position());
        sceneFrames_ = 0;
    }

    Player* findPlayer() {
        engine::Object* o = engine_.find("player");
        return o ? o->getComponent<Player>() : nullptr;
    }

    // --- The menus ---

    void inMenu() {
        ++sceneFrames_;
        if (leftLevel_ && engine_.activeSceneName() == "menu" && again_) {
            engine::log::info("Autoplay: back in the menu, playing again");
            leftLevel_ = false;
        }
        if (leftLevel_ && engine_.activeSceneName() == "menu") {
            engine::log::info("Autoplay: back in the menu, quitting");
            done_ = true;
            engine::device().quit(0);
            return;
        }
        // The main menu's Play button, tapped once the menu has settled.
        if (NMenu::Instance && NMenu::Instance->State() == NMenuState::Normal && sceneFrames_ % 30 == 29)
            tapWidget("Play");
    }

    void menuScreen(NGameMenuState state) {
        ++menuFrames_;
        if (menuFrames_ % 30 != 29) return;  // let the screen show a moment, as a person would
        releaseAll();
        endSwipe();
        if (state == NGameMenuState::Win) {
            const bool last = engine_.activeSceneIndex() + 1 >= engine_.sceneCount();
            if (mode_ == AutoplayMode::Win && !last) {
                tapWidget("NextLevel");
            } else {
                leftLevel_ = true;
                tapWidget("Menu");
            }
        } else if (state == NGameMenuState::Loss) {
            if (mode_ == AutoplayMode::Lose) leftLevel_ = true;
            tapWidget(mode_ == AutoplayMode::Lose ? "Menu" : "Restart");
        } else if (state == NGameMenuState::Pause) {
            tapWidget("Resume");
        }
    }

    // --- The level ---

    void playLevel(Player& p) {
        menuFrames_ = 0;
        const Vec3 at = p.transform().position();
        if (++sceneFrames_ % 300 == 0) report(p, at);
        if (mode_ == AutoplayMode::Lose) {
            standInFire(p, at);
            return;
        }
        if (Prot* target = pickTarget(p, at)) {
            hold(kForward, false);
            const Vec3 aim = leadOf(*target, at);
            // The muzzle sits right of the view's axis; turn that much left so its line meets the aim.
            const float side = p.Vilet ? p.Vilet->transform().localPosition.x + p.Anim->object().transform().localPosition.x : 0;
            const float d = std::max(1.0f, engine::distance(flat(at), flat(aim)));
            const float want = yawTowards(at, aim) - std::asin(std::clamp(side / d, -1.0f, 1.0f)) * 180 / kPi;
            turnTo(p, want);
            const float off = std::fabs(wrapDegrees(p.transform().eulerAngles().y - want));
            const float dist = engine::distance(at, aim);
            const float tolerance = std::max(0.6f, std::atan2(0.18f, dist) * 180 / kPi);
            if (off < tolerance && p.Anim && p.Anim->stateName() == "Idle" && !p.shoot) tap(kFire);
            return;
        }
        // Nothing to shoot: walk the route, then to the finish once it shows; hunt what is left.
        engine::Object* finish = p.Finish && p.Finish->activeInHierarchy() ? p.Finish : nullptr;
        Vec3 goal;
        if (waypoint_ < route_.size()) {
            goal = route_[waypoint_];
            if (engine::distance(flat(at), flat(goal)) < 0.5f) {
                ++waypoint_;
                return;
            }
        } else if (finish) {
            goal = finish->transform().position();
        } else if (Prot* nearest = nearestEnemy(at, false)) {
            goal = nearest->transform().position();
            if (engine::distance(at, goal) < 9) {
                hold(kForward, false);
                turnTo(p, yawTowards(at, goal));
                return;
            }
        } else {
            hold(kForward, false);
            return;
        }
        walkTo(p, at, goal);
    }

    // A line every five seconds of play, so that a demo run can be followed in the log.
    void report(const Player& p, Vec3 at) {
        char line[200];
        std::snprintf(line, sizeof line, "Autoplay: %s at (%.1f, %.1f) facing %.0f, %s kills, health %.2f, route point %zu of %zu",
                      engine_.activeSceneName().c_str(), at.x, at.z, p.y, shortestDecimal(p.prot).c_str(), p.health(), waypoint_,
                      route_.size());
        engine::log::info(line);
        if (Prot* e = nearestEnemy(at, false)) {
            const Vec3 q = e->transform().position();
            std::snprintf(line, sizeof line, "Autoplay:   nearest %s at (%.1f, %.1f) %s", e->object().name().c_str(), q.x, q.z,
                          visible(p, *e) ? "in sight" : "out of sight");
            engine::log::info(line);
        }
    }

    void standInFire(Player& p, Vec3 at) {
        Prot* nearest = nearestEnemy(at, false);
        if (!nearest) {
            hold(kForward, false);
            return;
        }
        const Vec3 goal = nearest->transform().position();
        if (engine::distance(at, goal) > 5) walkTo(p, at, goal);
        else {
            hold(kForward, false);
            turnTo(p, yawTowards(at, goal));
        }
    }

    // Turns toward the goal and walks once facing it. Held against something for a second and a
    // half, it steps aside (to the right, then the left) for a while and tries again.
    void walkTo(Player& p, Vec3 at, Vec3 goal) {
        float want = yawTowards(at, goal);
        if (detourFrames_ > 0) {
            --detourFrames_;
            want += detourSide_ * 80;
        }
        turnTo(p, want);
        const float off = std::fabs(wrapDegrees(p.transform().eulerAngles().y - want));
        const bool walking = off < 12;
        hold(kForward, walking);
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
        physics::CollisionWorld* world = physics::currentWorld();
        if (!world) return true;
        const Vec3 eye = p.Vilet ? p.Vilet->transform().position() : p.transform().position() + Vec3{0, kEyeHeight, 0};
        const Vec3 chest = e.transform().position() + Vec3{0, kChestHeight, 0};
        auto hit = world->raycast(eye, chest, &p.object());
        return !hit || hit->object == &e.object() || hit->object->compareTag("Prot");
    }

    // The enemy to shoot now: those that fire at the player first, then the nearest in sight.
    Prot* pickTarget(const Player& p, Vec3 at) {
        Prot* best = nullptr;
        float bestScore = 1e9f;
        for (Prot* e : engine_.findComponents<Prot>()) {
            if (isDying(*e)) continue;
            const float d = engine::distance(at, e->transform().position());
            if (d > kShootRange || !visible(p, *e)) continue;
            const float score = d - (e->trUbivat ? 100 : 0);
            if (score < bestScore) {
                bestScore = score;
                best = e;
            }
        }
        return best;
    }

    Prot* nearestEnemy(Vec3 at, bool includeDying) {
        Prot* best = nullptr;
        float bestD = 1e9f;
        for (Prot* e : engine_.findComponents<Prot>()) {
            if (!includeDying && isDying(*e)) continue;
            const float d = engine::distance(at, e->transform().position());
            if (d < bestD) {
                bestD = d;
                best = e;
            }
        }
        return best;
    }

    // Swipes so that the view's yaw heads for `want`; every frame moves the finger a little so
    // that the view keeps easing toward where the player looks.
    void turnTo(const Player& p, float want) {
        const float dt = engine_.time().deltaTime;
        if (dt <= 0) return;
        const float degreesPerPixel = dt * 30;
        float error = wrapDegrees(want - p.y);
        float dx = std::clamp(error / degreesPerPixel, -80.0f, 80.0f);
        if (std::fabs(dx) < 0.01f) dx = (frameParity_ ^= true) ? 0.01f : -0.01f;
        swipeBy({dx, 0});
    }

    void swipeBy(Vec2 d) {
        engine::Input& in = engine::input();
        const engine::Touch* t = in.findTouch(kFinger);
        if (!t || t->phase == engine::TouchPhase::Ended || t->phase == engine::TouchPhase::Canceled ||
            std::fabs(finger_.x - home().x) > 400) {
            if (t) in.touchEnd(kFinger);
            finger_ = home();
            in.touchBegin(kFinger, finger_);
            return;
        }
        finger_ = finger_ + d;
        in.touchMove(kFinger, finger_);
    }

    static Vec2 home() {
        const auto& d = engine::device();
        return {d.screenWidth() * 0.5f, d.screenHeight() * 0.6f};
    }

    void endSwipe() {
        if (engine::input().findTouch(kFinger)) engine::input().touchEnd(kFinger);
    }

    // --- Buttons ---

    // A finger held on the button's widget, or its key held.
    void hold(const Button& b, bool down) {
        bool& held = b.finger == kForward.finger ? forwardHeld_ : backHeld_;
        if (held == down) return;
        held = down;
        engine::Input& in = engine::input();
        if (!down) {
            if (in.findTouch(b.finger)) in.touchEnd(b.finger);
            if (in.key(b.key)) in.releaseKey(b.key);
            return;
        }
        if (auto at = widgetCentre(b.widget)) in.touchBegin(b.finger, *at);
        else in.pressKey(b.key);
    }

    // A touch on the button that ends in the next frame, or its key tapped.
    void tap(const Button& b) {
        engine::Input& in = engine::input();
        if (auto at = widgetCentre(b.widget)) {
            in.touchBegin(b.finger, *at);
            pendingFingers_.push_back(b.finger);
        } else {
            in.pressKey(b.key);
            pendingKeys_.push_back(b.key);
        }
    }

    void tapWidget(const std::string& name) {
        auto at = widgetCentre(name);
        if (!at) return;
        engine::log::info("Autoplay: tap " + name);
        engine::input().touchBegin(kTapFinger, *at);
        pendingFingers_.push_back(kTapFinger);
    }

    // Lifts what was tapped in the last frame.
    void finishTaps() {
        for (int finger : pendingFingers_)
            if (engine::input().findTouch(finger)) engine::input().touchEnd(finger);
        pendingFingers_.clear();
        for (engine::KeyCode k : pendingKeys_) engine::input().releaseKey(k);
        pendingKeys_.clear();
    }

    void releaseAll() {
        hold(kForward, false);
        hold(kBack, false);
    }

    engine::Engine& engine_;
    AutoplayMode mode_;
    bool again_;  // back in the menu, play again instead of quitting
    int scene_ = -2;
    int sceneFrames_ = 0;
    int menuFrames_ = 0;
    bool leftLevel_ = false;
    bool done_ = false;
    bool forwardHeld_ = false, backHeld_ = false;
    bool frameParity_ = false;
    int stuckFrames_ = 0, detourFrames_ = 0;
    float detourSide_ = -1;
    Vec3 lastAt_;
    Vec2 finger_;
    std::vector<Vec3> route_;
    std::size_t waypoint_ = 0;
    std::vector<int> pendingFingers_;
    std::vector<engine::KeyCode> pendingKeys_;
};

}  // namespace

void installAutoplay(engine::Engine& engine, AutoplayMode mode, bool again) {
    auto bot = std::make_shared<Autoplay>(engine, mode, again);
    engine.addFrameStartHook([bot] { bot->frame(); });
    engine::log::info(std::string("Autoplay: playing to ") + (mode == AutoplayMode::Win ? "win" : "lose"));
}

}  // namespace game
