/*
 * Plays a level by reading the track and tapping one lane step at a time. The obstacles and coins
 * ahead are summed up per lane, a target lane is chosen from that by mode, and a tap follows once
 * the last one is old enough. The lane views are rebuilt from the scene's objects, so only two
 * frame numbers survive between frames, and entering a scene resets them.
 */
#include "bot/RunnerBot.h"

#include "gameplay/Runner.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace runner {

namespace {

constexpr game::BotButton kLeft{"Left", 12, engine::KeyCode::A};
constexpr game::BotButton kRight{"Right", 13, engine::KeyCode::D};
constexpr float kLookAhead = 30;  // units of track it reads ahead
// Stands for no obstacle in view; it lies beyond kLookAhead, so a real sighting is always smaller.
constexpr float kFar = 1000;

// What lies ahead in one lane: the distance to its next obstacle and the coins before it.
struct LaneView {
    float obstacle = kFar;
    int coins = 0;
};

class RunnerBot : public game::BotStrategy {
public:
    void enterScene(engine::Engine&) override {
        // Far enough back that the 14-frame wait is already over at frame 0.
        lastTap_ = -1000;
        lastReport_ = 0;
    }

    // Returns false only when there is no runner to steer; waiting or a finished run returns true
    // without a tap.
    bool playFrame(game::BotControls& controls) override {
        engine::Engine& e = controls.engine();
        engine::Object* o = e.find("runner");
        Runner::RunnerController* r = o ? o->getComponent<Runner::RunnerController>() : nullptr;
        if (!r) return false;
        if (r->finished()) return true;
        const int frame = controls.sceneFrames();
        const std::vector<LaneView> lanes = look(e, *r);
        if (frame - lastReport_ >= 300) {
            lastReport_ = frame;
            char line[160];
            std::snprintf(line, sizeof line, "Autoplay: %s at %.0f m, lane %d, %d of %d coins", e.activeSceneName().c_str(),
                          r->transform().position().z, r->lane(), r->coins(), r->coinGoal);
            engine::log::info(line);
        }
        // A lane change takes a moment; one tap at a time.
        if (frame - lastTap_ < 14) return true;
        const int target = controls.mode() == game::AutoplayMode::Lose ? crashLane(lanes, r->lane()) : bestLane(lanes, *r);
        if (target == r->lane()) return true;
        const int step = target > r->lane() ? 1 : -1;
        // Room wanted in the next lane: 0.45 seconds of running plus 1.2 units, so 5.7 units at
        // speed 10.
        const float clearance = r->currentSpeed() * 0.45f + 1.2f;
        if (controls.mode() == game::AutoplayMode::Win && lanes[static_cast<std::size_t>(r->lane() + step)].obstacle < clearance) return true;
        controls.tap(step > 0 ? kRight : kLeft);
        lastTap_ = frame;
        return true;
    }

private:
    static int laneOf(const Runner::RunnerController& r, float x) {
        // Inverse of RunnerController::laneX: with 3 lanes 2 apart, x = 2 gives 1 + 1 = lane 2.
        // Objects beside the track count for the edge lane.
        const float f = x / r.laneWidth + static_cast<float>(r.lanes - 1) / 2;
        return std::clamp(static_cast<int>(std::lround(f)), 0, r.lanes - 1);
    }

    static std::vector<LaneView> look(engine::Engine& e, const Runner::RunnerController& r) {
        std::vector<LaneView> lanes(static_cast<std::size_t>(r.lanes));
        const float z = r.transform().position().z;
        for (engine::Object* o : e.findAllWithTag("Obstacle")) {
            if (!o->activeInHierarchy()) continue;
            const engine::Vec3 p = o->transform().position();
            const float dz = p.z - z;
            if (dz < -0.9f || dz > kLookAhead) continue;
            LaneView& v = lanes[static_cast<std::size_t>(laneOf(r, p.x))];
            v.obstacle = std::min(v.obstacle, dz);
        }
        // Coins need a second pass, because the test below relies on each lane's nearest obstacle
        // being final.
        for (engine::Object* o : e.findAllWithTag("Coin")) {
            if (!o->activeInHierarchy()) continue;
            const engine::Vec3 p = o->transform().position();
            const float dz = p.z - z;
            LaneView& v = lanes[static_cast<std::size_t>(laneOf(r, p.x))];
            if (dz > 0 && dz < kLookAhead && dz < v.obstacle) ++v.coins;
        }
        return lanes;
    }

    // The lane that keeps the run going longest, with the most coins on the way.
    static int bestLane(const std::vector<LaneView>& lanes, const Runner::RunnerController& r) {
        int best = r.lane();
        float bestScore = -std::numeric_limits<float>::infinity();
        for (int l = 0; l < r.lanes; ++l) {
            const LaneView& v = lanes[static_cast<std::size_t>(l)];
            // An obstacle at 12 with 2 coins before it, one lane over, scores 12 + 8 - 1.5 = 18.5;
            // staying in an empty open lane scores 30. On a tie the lower lane number is kept.
            float score = std::min(v.obstacle, kLookAhead) + 4.0f * static_cast<float>(v.coins);
            score -= 1.5f * static_cast<float>(std::abs(l - r.lane()));  // do not wander for nothing
            if (score > bestScore) {
                bestScore = score;
                best = l;
            }
        }
        return best;
    }

    // The lane of the nearest obstacle ahead: where a losing run goes.
    static int crashLane(const std::vector<LaneView>& lanes, int current) {
        int lane = current;
        float nearest = kFar;
        // Obstacles within 0.5 or already passed are ignored; if no other is in view, the current
        // lane stays the target.
        for (std::size_t l = 0; l < lanes.size(); ++l)
            if (lanes[l].obstacle > 0.5f && lanes[l].obstacle < nearest) {
                nearest = lanes[l].obstacle;
                lane = static_cast<int>(l);
            }
        return lane;
    }

    int lastTap_ = -1000;
    int lastReport_ = 0;
};

}  // namespace

std::unique_ptr<game::BotStrategy> makeBot() { return std::make_unique<RunnerBot>(); }

}  // namespace runner
