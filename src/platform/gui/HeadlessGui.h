#pragma once
// The GUI's headless backend: a synthetic pointer instead of a mouse or a finger, a fixed clock,
// the screen size of engine::device(), and no drawing. Tests and scripted runs press buttons with
// it at their rectangles:
//
//   auto pointer = std::make_shared<engine::gui::SyntheticPointer>();
//   auto gui = std::make_shared<engine::gui::Gui>();
//   gui->setBackend(std::make_shared<engine::gui::HeadlessGuiBackend>(pointer));
//   engine::gui::attach(engine, gui);
//   pointer->click({108 + 5, 600 + 5});   // down in the next frame, up in the one after
//   engine.runFrame(); engine.runFrame(); // the button's press is seen in the second frame
//
// Positions are screen pixels from the top-left corner (the GUI's own coordinates).
//
// In a game run the pointer follows the input's touches instead (followTouches), as a window's
// mouse is the GUI's pointer, so that an input script's taps press the overlay's buttons headless
// as a click does in a window: the pointer takes the newest touch that begins, lies on it and is
// down while it lasts, comes up where it ends, and waits there for the next one. Steps queued by
// the calls above still come first.

#include "platform/gui/Gui.h"

#include <deque>
#include <memory>
#include <optional>

namespace engine::gui {

class SyntheticPointer {
public:
    // Moves the pointer at once (from the next frame on).
    void moveTo(Vec2 position);
    void press();
    void release();
    // A press at `position` in the next frame and its release in the frame after.
    void click(Vec2 position);
    // A press at `from`, a move to `to` one frame later, and the release the frame after that.
    void drag(Vec2 from, Vec2 to);

    // From now on follows engine::input()'s touches (see above), all but `exceptFinger` (a
    // window's mouse, which the GUI has already).
    void followTouches(std::optional<int> exceptFinger = std::nullopt) {
        followTouches_ = true;
        exceptFinger_ = exceptFinger;
    }
    // Whether this frame's place and button came from a touch (the frame it lifts included).
    bool onTouch() const { return onTouch_; }

    // Called by the backend once per frame: applies the next queued step, if any, or follows the
    // touches.
    void advance();
    Vec2 position() const { return position_; }
    bool down() const { return down_; }

private:
    struct Step {
        Vec2 position;
        bool down;
    };
    void follow();

    std::deque<Step> steps_;
    Vec2 position_{-1e6f, -1e6f};  // nowhere on the screen until moved
    bool down_ = false;
    bool followTouches_ = false;
    std::optional<int> exceptFinger_;
    std::optional<int> finger_;  // the touch followed
    bool onTouch_ = false;
};

class HeadlessGuiBackend : public GuiBackend {
public:
    explicit HeadlessGuiBackend(std::shared_ptr<SyntheticPointer> pointer = std::make_shared<SyntheticPointer>(),
                                float frameSeconds = 1.0f / 60.0f);
    void newFrame() override;
    void render() override {}
    void* texture(const Image& image) override;

    SyntheticPointer& pointer() const { return *pointer_; }

private:
    std::shared_ptr<SyntheticPointer> pointer_;
    float frameSeconds_;
};

}  // namespace engine::gui
