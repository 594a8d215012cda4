/*
 * Runs the player forward at a growing speed, shifts it between lanes and decides the outcome from
 * what it touches. Swipes and the two button operations meet in changeLane, which only notes a
 * starting x and a target lane; the frame update then eases x from one to the other. Triggers
 * bring coins and the finish, contacts bring obstacles, and either can end the run, after which
 * movement and collisions are ignored. Coins animate themselves, and the registration at the end
 * exposes fields, operations and checks to scene files.
 */
#include "gameplay/Runner.h"

#include "analytics/SafeAnalytics.h"
#include "audio/SoundPlayer.h"
#include "menus/NGameMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Runner {

namespace {

// A scene without a game menu counts as playing, so a level also runs on its own.
bool playing() { return !NGameMenu::Instance || NGameMenu::Instance->State() == NGameMenuState::Normal; }

void playSound(const std::string& name) {
    if (SoundPlayer::Instance) SoundPlayer::Instance->Play(name, 1);
}

// Eases in and out: 0.25 gives 0.156, 0.5 gives 0.5. The clamp lets callers pass a t that has run
// past 1, which holds the end position.
float smoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

// Lanes are centred on x = 0: 3 lanes 2 apart lie at -2, 0 and 2, and 4 lanes at -3, -1, 1 and 3.
float RunnerController::laneX(int lane) const { return (static_cast<float>(lane) - static_cast<float>(lanes - 1) / 2) * laneWidth; }

void RunnerController::onStart() {
    // With an even number of lanes this is the one right of the centre: 4 lanes start in lane 2.
    lane_ = lanes / 2;
    current_ = speed;
    // A full clock means no lane change is under way, so the first frames neither slide nor lean.
    laneClock_ = laneChangeSeconds;
    engine::Vec3 p = transform().position();
    p.x = laneX(lane_);
    fromX_ = p.x;
    transform().setPosition(p);
    if (!CoinCounter)
        if (engine::Object* label = engine().find("CoinCounter")) CoinCounter = label->getComponent<engine::UILabel>();
    if (FinishLit) FinishLit->setActive(false);
    showCount();
}

void RunnerController::onFrame() {
    if (finished() || !playing()) return;
    const float dt = engine::time().deltaTime;
    readSwipes();
    current_ = std::min(maxSpeed, current_ + speedGain * dt);
    laneClock_ += dt;
    engine::Vec3 p = transform().position();
    // A duration of 0 or less makes the change immediate and avoids dividing by zero.
    const float t = laneChangeSeconds > 0 ? laneClock_ / laneChangeSeconds : 1;
    // Computed afresh from both ends instead of adding steps, so the runner lands exactly on the
    // lane centre.
    p.x = fromX_ + (laneX(lane_) - fromX_) * smoothStep(t);
    p.z += current_ * dt;
    transform().setPosition(p);
    // Lean into a lane change, as a runner would.
    const float lean = t < 1 ? (laneX(lane_) > fromX_ ? -10.0f : 10.0f) * std::sin(std::min(t, 1.0f) * 3.14159f) : 0.0f;
    // The lean peaks at 10 degrees halfway through the change. This replaces the model's whole
    // local rotation, so a rotation set on the model in the scene does not last.
    if (Model) Model->transform().localRotation = engine::Quat::euler(0, 0, lean);
}

// Adds up each finger's sideways travel across frames until it reaches swipePixels. With a
// threshold of 60, moves of 25, 25 and 20 change lane on the third; moves back and forth cancel
// out.
void RunnerController::readSwipes() {
    const engine::Input& in = engine::input();
    std::map<int, float> live;
    for (const engine::Touch& touch : in.touches()) {
        auto it = swipe_.find(touch.fingerId);
        float travel = it == swipe_.end() ? 0.0f : it->second;
        // NaN marks a finger whose swipe is spent; it stays so until the finger lifts, even if the
        // lane change was refused at the edge.
        if (touch.phase == engine::TouchPhase::Moved && !std::isnan(travel)) {
            travel += touch.deltaPosition.x;
            if (std::fabs(travel) >= swipePixels) {
                changeLane(travel > 0 ? 1 : -1);
                travel = std::numeric_limits<float>::quiet_NaN();  // one lane per swipe
            }
        }
        if (touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled) live[touch.fingerId] = travel;
    }
    // Replacing the whole map drops fingers that lifted or vanished, so a reused finger id starts
    // again from 0.
    swipe_ = std::move(live);
}

void RunnerController::MoveLeft() { changeLane(-1); }
void RunnerController::MoveRight() { changeLane(1); }

void RunnerController::changeLane(int step) {
    // Needed here as well as in onFrame, since MoveLeft and MoveRight can be called outside it.
    if (finished() || !playing()) return;
    const int next = std::clamp(lane_ + step, 0, lanes - 1);
    if (next == lane_) return;
    // Starts from where the runner is, not from the old lane's centre, so turning back halfway
    // does not make it jump.
    fromX_ = transform().position().x;
    lane_ = next;
    laneClock_ = 0;
    playSound("Swish");
}

void RunnerController::onTriggerEntered(const engine::Collision& c) {
    // collect takes a reference, so a missing object has to be turned away first.
    if (finished() || !c.other) return;
    if (c.otherTag == "Coin") collect(*c.other);
    else if (c.otherTag == "Finish" && coins_ >= coinGoal) finish(true, "reached the finish", "Win");
    else if (c.otherTag == "Finish") finish(false, "reached the finish short of coins", "Lose");
}

void RunnerController::onContactStarted(const engine::Collision& c) {
    if (finished() || c.otherTag != "Obstacle") return;
    finish(false, "ran into an obstacle", "Crash");
}

void RunnerController::collect(engine::Object& coin) {
    // A coin already collected is inactive, so a repeated trigger does not count it twice.
    if (!coin.activeSelf()) return;
    const Coin* value = coin.getComponent<Coin>();
    // An object tagged Coin but without the component counts as one.
    coins_ += value ? value->value : 1;
    coin.setActive(false);
    playSound("Coin");
    showCount();
    // The flag keeps the goal sound to one playing, as later coins also satisfy the test. The
    // comparison is not for equality because a coin worth 3 can take the count from 9 to 12, past
    // a goal of 10.
    if (!goalShown_ && coins_ >= coinGoal) {
        goalShown_ = true;
        if (FinishLit) FinishLit->setActive(true);
        playSound("Goal");
    }
}

void RunnerController::finish(bool won, const char* why, const char* sound) {
    outcome_ = won ? Outcome::Won : Outcome::Lost;
    engine::log::info("Runner: " + std::string(why) + " with " + std::to_string(coins_) + " of " + std::to_string(coinGoal) + " coins");
    SafeAnalytics::LootAppend(std::string("coins"), coins_);
    playSound(sound);
    // Without a menu the run still ends; only the result screen calls are left out.
    if (!NGameMenu::Instance) return;
    if (won) NGameMenu::Instance->OnWon();
    else NGameMenu::Instance->OnLost();
}

void RunnerController::showCount() {
    if (CoinCounter) CoinCounter->text = std::to_string(coins_) + "/" + std::to_string(coinGoal);
}

void Coin::onStart() {
    baseY_ = transform().localPosition.y;
    // The starting phase follows the position along the track, so coins 2 units apart are 1.4
    // radians out of step and a row moves like a wave.
    phase_ = transform().position().z * 0.7f;
}

void Coin::onFrame() {
    const float dt = engine::time().deltaTime;
    transform().rotate({0, degreesPerSecond * dt, 0}, false);
    phase_ += bobSpeed * dt;
    // Set from the height stored at the start, so the bobbing cannot drift.
    transform().localPosition.y = baseY_ + bobHeight * std::sin(phase_);
}

// Scene files refer to these names. The level check in RunnerGame.cpp also looks up "Runner",
// "Coin" and "coinGoal" as text, so a rename must be made there too.
void registerRunnerComponents(engine::Registry& r) {
    r.add<RunnerController>("Runner", "The Coin Run runner: runs on, changes lane by swipe or button, collects coins")
        .field("speed", &RunnerController::speed, "Running speed at the start, units a second of game time")
        .field("speedGain", &RunnerController::speedGain, "Added to the speed every second of the run")
        .field("maxSpeed", &RunnerController::maxSpeed, "Fastest the runner gets, units a second")
        .field("laneWidth", &RunnerController::laneWidth, "Distance between lane centres")
        .field("lanes", &RunnerController::lanes, "Number of lanes (1 to 9); lane 0 is the leftmost, the run starts in the middle one")
        .field("laneChangeSeconds", &RunnerController::laneChangeSeconds, "Seconds a lane change takes")
        .field("swipePixels", &RunnerController::swipePixels, "Sideways travel of a touch, in pixels, that counts as a swipe")
        .field("coinGoal", &RunnerController::coinGoal, "Coins needed at the finish to win")
        .field("CoinCounter", &RunnerController::CoinCounter, "Label that shows collected/goal; found by name when not set")
        .field("Finish", &RunnerController::Finish, "The finish, lit once the goal is met")
        .field("FinishLit", &RunnerController::FinishLit, "Shown on the finish once the goal is met")
        .field("Model", &RunnerController::Model, "The runner's body, leaned into lane changes")
        .operation("MoveLeft", &RunnerController::MoveLeft)
        .operation("MoveRight", &RunnerController::MoveRight)
        .check([](const RunnerController& runner) {
            if (!runner.object().getComponent<engine::physics::Collider>())
                throw engine::CheckError("Collider", "the runner's object needs a Collider (it meets coins, obstacles and the finish)");
            // At least one lane is required because changeLane clamps to the range 0 to lanes - 1,
            // which must not be reversed.
            if (runner.lanes < 1 || runner.lanes > 9) throw engine::CheckError("lanes", "must be 1 to 9");
            // A goal of 0 is allowed: reaching the finish then wins with no coins.
            if (runner.coinGoal < 0) throw engine::CheckError("coinGoal", "must be 0 or more");
        });
    r.add<Coin>("Coin", "A coin that spins and bobs; collected when the runner passes through it")
        .field("degreesPerSecond", &Coin::degreesPerSecond, "Spin about the vertical axis, degrees a second")
        .field("bobHeight", &Coin::bobHeight, "How far it bobs up and down")
        .field("bobSpeed", &Coin::bobSpeed, "Bobbing speed, radians a second")
        .field("value", &Coin::value, "Coins it counts for");
}

}  // namespace Runner
