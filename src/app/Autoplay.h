#pragma once
// The demo player (--autoplay): plays the game through the same input a person uses. The
// template's part walks the menus (taps Play, NextLevel, Menu, Restart and Resume by widget name,
// quits back in the menu); in a level, the game's own strategy (GameDefinition::makeBotStrategy)
// plays each frame through BotControls: it looks at the scene and then only swipes (a touch it
// moves), holds and taps the level's buttons (by widget name, or their desktop keys while no
// widget takes the press).
//
//   --autoplay        wins every level in order from the menu, returns to the menu after the
//                     last one (game over) and quits with status 0
//   --autoplay=lose   plays each level to lose it, then goes back to the menu and quits with 0
//   --autoplay=again  as --autoplay, but back in the menu it plays again, for as long as the run
//                     lasts (soak runs)

#include "platform/core/Math.h"
#include "platform/input/Input.h"

#include <memory>

namespace engine {
class Engine;
}

namespace game {

enum class AutoplayMode { Win, Lose };

// A button of a level: its widget, the finger that presses it, and its desktop key, used while
// the level shows no such widget.
struct BotButton {
    const char* widget;
    int finger;
    engine::KeyCode key;
};

// What a strategy may do: read the scene and the clock, and give input.
class BotControls {
public:
    virtual ~BotControls() = default;
    virtual engine::Engine& engine() = 0;
    virtual AutoplayMode mode() const = 0;
    // Frames since the scene began (counted once a frame outside the in-game menu's screens).
    virtual int sceneFrames() const = 0;
    // A finger held on the button's widget (or its key held) until hold(b, false).
    virtual void hold(const BotButton& button, bool down) = 0;
    // A touch on the button that ends in the next frame, or its key tapped.
    virtual void tap(const BotButton& button) = 0;
    // Moves the swiping finger by d pixels (it goes down first, and back to its place when far off).
    virtual void swipeBy(engine::Vec2 d) = 0;
};

// How one game plays its levels. Called once a frame, after the platform's input has arrived,
// while no in-game menu screen (win, loss, pause) shows.
class BotStrategy {
public:
    virtual ~BotStrategy() = default;
    // A new scene became active (a level or a menu).
    virtual void enterScene(engine::Engine& engine) = 0;
    // Plays one frame of a level; false when the active scene is not a level (the menus then take
    // the frame).
    virtual bool playFrame(BotControls& controls) = 0;
};

// Without a strategy the demo player only walks the menus.
void installAutoplay(engine::Engine& engine, AutoplayMode mode, bool again, std::unique_ptr<BotStrategy> strategy);

}  // namespace game
