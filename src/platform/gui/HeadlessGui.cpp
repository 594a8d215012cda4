/*
 * Drives Dear ImGui's mouse without a device. newFrame advances the pointer once, then copies its
 * place and button into ImGuiIO, so each queued step lasts one frame. Touches are read only when
 * the queue is empty, and the input must be up to date by then.
 */
#include "platform/gui/HeadlessGui.h"

#include "platform/device/Device.h"
#include "platform/input/Input.h"

#include <imgui.h>

namespace engine::gui {

void SyntheticPointer::moveTo(Vec2 position) {
    steps_.clear();
    position_ = position;
}

// Presses where the queue will have left the pointer: after a queued drag to (50, 80), that is
// (50, 80), not the current position.
void SyntheticPointer::press() { steps_.push_back({steps_.empty() ? position_ : steps_.back().position, true}); }

void SyntheticPointer::release() { steps_.push_back({steps_.empty() ? position_ : steps_.back().position, false}); }

void SyntheticPointer::click(Vec2 position) {
    steps_.push_back({position, true});
    steps_.push_back({position, false});
}

void SyntheticPointer::drag(Vec2 from, Vec2 to) {
    steps_.push_back({from, true});
    steps_.push_back({to, true});
    steps_.push_back({to, false});
}

// With nothing queued and no touches to follow, place and button stay as they were, so a press
// without a release holds.
void SyntheticPointer::advance() {
    onTouch_ = false;
    if (steps_.empty()) {
        if (followTouches_) follow();
        return;
    }
    position_ = steps_.front().position;
    down_ = steps_.front().down;
    steps_.pop_front();
}

void SyntheticPointer::follow() {
    const Input& in = input();
    const Touch* touch = finger_ ? in.findTouch(*finger_) : nullptr;
    if (!touch) {
        finger_.reset();
        const auto& touches = in.touches();
        // Searches from the back for the latest touch; one already under way is not picked up.
        for (auto t = touches.rbegin(); t != touches.rend(); ++t) {
            if (t->phase != TouchPhase::Began || t->fingerId == exceptFinger_) continue;
            touch = &*t;
            finger_ = t->fingerId;
            break;
        }
    }
    if (!touch) {
        down_ = false;
        return;
    }
    // Touches count y from the bottom: on a screen 600 high, 590 becomes 10.
    position_ = {touch->position.x, static_cast<float>(device().screenHeight()) - touch->position.y};
    down_ = touch->phase != TouchPhase::Ended && touch->phase != TouchPhase::Canceled;
    onTouch_ = true;
    // onTouch_ stays true in this frame, so the caller still sees the release.
    if (!down_) finger_.reset();
}

HeadlessGuiBackend::HeadlessGuiBackend(std::shared_ptr<SyntheticPointer> pointer, float frameSeconds)
    : pointer_(pointer ? std::move(pointer) : std::make_shared<SyntheticPointer>()), frameSeconds_(frameSeconds) {}

void HeadlessGuiBackend::newFrame() {
    pointer_->advance();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(device().screenWidth()), static_cast<float>(device().screenHeight()));
    io.DeltaTime = frameSeconds_;
    io.MousePos = ImVec2(pointer_->position().x, pointer_->position().y);
    io.MouseDown[0] = pointer_->down();
}

void* HeadlessGuiBackend::texture(const Image& image) {
    // Nothing is drawn; any non-null handle lets the draw lists take the image.
    return image.pixels() ? const_cast<std::uint8_t*>(image.pixels()->data()) : nullptr;
}

}  // namespace engine::gui
