/*
 * Shows a warning band for a limited time on an object made just for it. Show creates that object,
 * onStart notes the real time, and onOverlay draws the band on each call until the time is up,
 * then destroys the object.
 */
#include "audio/UnsavedSettingsNotice.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/gui/Gui.h"

#include <algorithm>

void UnsavedSettingsNotice::Show() {
    engine::Engine* running = engine::Engine::currentOrNull();
    if (!running) return;
    engine::Object& holder = running->createObject("UnsavedSettingsNotice");
    running->keepAcrossLoads(holder);
    holder.addComponent<UnsavedSettingsNotice>();
}

void UnsavedSettingsNotice::onStart() { shownAt = engine().time().realtimeSinceStartup; }

void UnsavedSettingsNotice::onOverlay() {
    if (engine().time().realtimeSinceStartup - shownAt > SHOW_SECONDS) {
        engine().destroy(object());
        return;
    }
    const float width = static_cast<float>(engine::device().screenWidth());
    const float height = static_cast<float>(engine::device().screenHeight());
    // A sixteenth of the screen height, but at least 24: a height of 1080 gives 67.5 and font size
    // 33, a height of 320 gives 24 and 12.
    const float lineHeight = std::max(24.0f, height / 16.0f);
    engine::gui::Gui& gui = engine::gui::current();
    engine::gui::Style style = engine::gui::centredStyle();
    style.fontSize = static_cast<int>(lineHeight * 0.5f);
    style.textColor = engine::Color{1.0f, 0.85f, 0.3f, 1.0f};
    const engine::Rect band{0, 0, width, lineHeight};
    gui.box(band, "");
    gui.label(band, TEXT, style);
}
