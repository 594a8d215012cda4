/*
 * Drives the game from a frame hook by feeding touches and key presses into the engine's input.
 * Each frame first lifts the last frame's taps, then handles a change of scene, and then goes to
 * the in-game menu screens, the game's strategy or the main menu. The strategy acts through the
 * BotControls side of the same object, so its holds and swipes share state with the menu code,
 * which lets go of them before it taps on a menu screen.
 */
#include "app/Autoplay.h"

#include "menus/NGameMenu.h"
#include "menus/NMenu.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"
#include "platform/log/Log.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

namespace {

using engine::Vec2;

constexpr int kFinger = 9;  // the finger that swipes
constexpr int kTapFinger = 15;

// Where a widget of that name is on the screen, when one is shown.
std::optional<Vec2> widgetCentre(const std::string& name) {
    const engine::WidgetPlace place = engine::locateWidget(name);
    if (!place.problem.empty()) return std::nullopt;
    return place.centre;
}

class Autoplay : public BotControls {
public:
    Autoplay(engine::Engine& engine, AutoplayMode mode, bool again, std::unique_ptr<BotStrategy> strategy)
        : engine_(engine), mode_(mode), again_(again), strategy_(std::move(strategy)) {}

    // Taps are finished before the done_ check, so a touch or key from the last frame is lifted
    // even once the player has stopped. A menu screen takes the frame before sceneFrames_ is
    // counted, so the strategy's clock stands still under it.
    void frame() {
        finishTaps();
        if (engine_.activeSceneIndex() != scene_) enterScene();
        if (done_) return;
        if (NGameMenu::Instance && NGameMenu::Instance->State() != NGameMenuState::Normal) {
            menuScreen(NGameMenu::Instance->State());
            return;
        }
        ++sceneFrames_;
        if (strategy_ && strategy_->playFrame(*this)) {
            // A frame of play restarts the wait, so the next menu screen is again acted on only at
            // its 29th frame.
            menuFrames_ = 0;
            return;
        }
        inMenu();
    }

    // --- What the strategy may do ---

    engine::Engine& engine() override { return engine_; }
    AutoplayMode mode() const override { return mode_; }
    int sceneFrames() const override { return sceneFrames_; }

    // A call that asks for the present state changes nothing, so a strategy may repeat it every
    // frame. held_ is keyed by finger, so two buttons with the same finger count as one.
    void hold(const BotButton& b, bool down) override {
        const bool wasHeld = held_.count(b.finger) != 0;
        if (wasHeld == down) return;
        engine::Input& in = engine::input();
        if (!down) {
            held_.erase(b.finger);
            // The press went in as a touch or as a key, depending on whether the widget was shown
            // at that moment, so both are looked for.
            if (in.findTouch(b.finger)) in.touchEnd(b.finger);
            if (in.key(b.key)) in.releaseKey(b.key);
            return;
        }
        held_.emplace(b.finger, b);
        if (auto at = widgetCentre(b.widget)) in.touchBegin(b.finger, *at);
        else in.pressKey(b.key);
    }

    void tap(const BotButton& b) override {
        engine::Input& in = engine::input();
        if (auto at = widgetCentre(b.widget)) {
            in.touchBegin(b.finger, *at);
            pendingFingers_.push_back(b.finger);
        } else {
            in.pressKey(b.key);
            pendingKeys_.push_back(b.key);
        }
    }

    void swipeBy(Vec2 d) override {
        engine::Input& in = engine::input();
        const engine::Touch* t = in.findTouch(kFinger);
        // The distance is tested before d is added. On a screen 1000 pixels wide home is at x 500:
        // a finger at 905 is 405 away, so this call lifts it, puts it down at 500 and leaves d
        // out.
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

private:
    void enterScene() {
        scene_ = engine_.activeSceneIndex();
        // Without this, held_ would still list the old scene's buttons, and a hold on the same
        // finger in the new scene would be ignored as already down.
        releaseAll();
        endSwipe();
        if (strategy_) strategy_->enterScene(engine_);
        sceneFrames_ = 0;
    }

    // --- The menus ---

    void inMenu() {
        // leftLevel_ tells a return from a level apart from the first visit to the menu. Clearing
        // it lets the Play tap below start another round.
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
        // Passes at counts 29, 59, 89 and so on, so a tap that found no widget is tried again 30
        // frames later.
        if (menuFrames_ % 30 != 29) return;  // let the screen show a moment, as a person would
        releaseAll();
        endSwipe();
        if (state == NGameMenuState::Win) {
            // After the build list's last level the game is over: back to the menu.
            const bool last = engine_.isLastLevel(engine_.activeSceneIndex()) || !engine_.nextOf(engine_.activeSceneIndex());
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

    // --- Fingers and keys ---

    static Vec2 home() {
        const auto& d = engine::device();
        return {d.screenWidth() * 0.5f, d.screenHeight() * 0.6f};
    }

    void endSwipe() {
        if (engine::input().findTouch(kFinger)) engine::input().touchEnd(kFinger);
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
        // A copy, because hold erases from held_ while the loop runs.
        const auto held = held_;
        for (const auto& [finger, button] : held) hold(button, false);
    }

    engine::Engine& engine_;
    AutoplayMode mode_;
    bool again_;  // back in the menu, play again instead of quitting
    std::unique_ptr<BotStrategy> strategy_;
    int scene_ = -2;
    int sceneFrames_ = 0;
    int menuFrames_ = 0;
    bool leftLevel_ = false;
    bool done_ = false;
    std::map<int, BotButton> held_;  // by finger
    Vec2 finger_;
    std::vector<int> pendingFingers_;
    std::vector<engine::KeyCode> pendingKeys_;
};

}  // namespace

void installAutoplay(engine::Engine& engine, AutoplayMode mode, bool again, std::unique_ptr<BotStrategy> strategy) {
    auto bot = std::make_shared<Autoplay>(engine, mode, again, std::move(strategy));
    // The lambda's shared pointer keeps the player alive for as long as the hook exists.
    engine.addFrameHook(engine::FramePhase::Players, [bot] { bot->frame(); });  // after the frame's input
    engine::log::info(std::string("Autoplay: playing to ") + (mode == AutoplayMode::Win ? "win" : "lose"));
}

}  // namespace game
