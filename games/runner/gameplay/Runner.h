#pragma once
// The runner of a Coin Run level. It runs forward (+Z) on its own, faster as the run goes on,
// and changes lane when the player swipes sideways or presses the level's Left and Right buttons
// (their desktop keys press the same buttons). Coins it runs through are collected and counted
// on the HUD label; an obstacle it runs into ends the run. Reaching the finish with at least
// `coinGoal` coins wins the level, with fewer it loses; both are reported to the in-game menu.
//
//   {"name": "runner", "tag": "Player", "components": [
//     {"type": "Collider", "fields": {"shape": "capsule", "radius": 0.35, "height": 1.6,
//                                     "center": [0, 0.8, 0], "body": "moved"}},
//     {"type": "Runner", "fields": {"speed": 7, "coinGoal": 15, "CoinCounter": "CoinCounter"}}]}
//
// Everything stands still while the in-game menu is not playing (paused, won, lost, loading).
// Coins are triggers tagged "Coin"; obstacles are solid colliders tagged "Obstacle"; the finish
// is a trigger tagged "Finish".

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Widgets.h"

#include <map>
#include <string>

namespace Runner {

class RunnerController : public engine::Component {
public:
    enum class Outcome { Running, Won, Lost };

    // --- Options ---
    float speed = 7;               // units per second of game time at the start
    float speedGain = 0.08f;       // added to the speed every second of the run
    float maxSpeed = 14;
    float laneWidth = 1.6f;        // distance between lane centres
    int lanes = 3;                 // lane 0 is the leftmost; the runner starts in the middle one
    float laneChangeSeconds = 0.16f;
    float swipePixels = 40;        // sideways travel of a touch that counts as a swipe
    static constexpr int kDefaultCoinGoal = 10;
    int coinGoal = kDefaultCoinGoal;  // coins needed at the finish; --check-content wants as many coins
    engine::UILabel* CoinCounter = nullptr;  // shows "collected/goal"; found by name when unset
    engine::Object* Finish = nullptr;        // lit (FinishLit shown) once the goal is met
    engine::Object* FinishLit = nullptr;
    engine::Object* Model = nullptr;         // the runner's body, leaned into lane changes

    void onStart() override;
    void onFrame() override;
    void onTriggerEntered(const engine::Collision& c) override;
    void onContactStarted(const engine::Collision& c) override;

    // Button operations.
    void MoveLeft();
    void MoveRight();

    int coins() const { return coins_; }
    int lane() const { return lane_; }
    float currentSpeed() const { return current_; }
    bool finished() const { return outcome_ != Outcome::Running; }
    Outcome outcome() const { return outcome_; }
    // The lane's centre on the X axis.
    float laneX(int lane) const;

private:
    void readSwipes();
    void changeLane(int step);
    void collect(engine::Object& coin);
    void finish(bool won, const char* why, const char* sound);
    void showCount();

    int lane_ = 0;
    int coins_ = 0;
    float current_ = 0;
    float fromX_ = 0;
    float laneClock_ = 0;  // seconds since the last lane change began
    Outcome outcome_ = Outcome::Running;
    bool goalShown_ = false;
    std::map<int, float> swipe_;  // sideways travel of each live touch; a used one is set to NaN
};

// A coin: spins about its vertical axis and bobs; collected coins disappear.
class Coin : public engine::Component {
public:
    float degreesPerSecond = 180;
    float bobHeight = 0.12f;
    float bobSpeed = 3;
    int value = 1;

    void onStart() override;
    void onFrame() override;

private:
    float baseY_ = 0;
    float phase_ = 0;
};

void registerRunnerComponents(engine::Registry& registry);

}  // namespace Runner
