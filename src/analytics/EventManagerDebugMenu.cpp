// The analytics debug overlay: the opening button "DebugMenu" while DebugMode is on, and the menu
// (exit, the generator switch and one button per test event) while DebugMenu is on. Positions
// are screen pixels in whole button sizes: w is the screen width / (col + 1), h the screen
// height / (row + 1), and halves are whole-number halves.

#include "analytics/EventManager.h"
#include "platform/device/Device.h"
#include "platform/gui/Gui.h"

namespace VoAnalytics {

namespace {

engine::Rect at(double x, double y, int width, int height) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

void EventManager::onOverlay() {
    if (Instance != this) return;
    const int W = engine::device().screenWidth();
    const int H = engine::device().screenHeight();
    widthDebugButton = static_cast<std::int32_t>(static_cast<float>(W) / static_cast<float>(col + 1));
    heightDebugButton = static_cast<std::int32_t>(static_cast<float>(H) / static_cast<float>(row + 1));
    const int w = widthDebugButton;
    const int h = heightDebugButton;

    if (!DebugMode) {
        if (DebugMenu) DrawDebugMenu(w, h);
        return;
    }
    if (!DebugMenu) {
        const engine::Rect opening = at(horizontalDebugButton * w + W / 2 - w / 2, verticalDebugButton * h + H / 2 - h / 2, w, h);
        if (engine::gui::current().button(opening, "DebugMenu")) {
            if (ccDebugMenuCallback.hasSubscribers()) ccDebugMenuCallback.raise();
            DebugMenu = true;
            DrawDebugMenu(w, h);
        }
        return;
    }
    DrawDebugMenu(w, h);
}

void EventManager::DrawDebugMenu(int w, int h) {
    engine::gui::Gui& gui = engine::gui::current();
    if (gui.button(at((col - 0.5) * w - w, h - h / 2, 2 * w, h), "Exit DebugMenu")) {
        if (ccDebugMenuCloseCallback.hasSubscribers()) ccDebugMenuCloseCallback.raise();
        DebugMenu = false;
    }
    const engine::Rect generator = at(1.5 * w - w, h - h / 2, 2 * w, h);
    if (isGenerateEvent) {
        if (gui.button(generator, "Generate Event Stop")) GenerateEventsStop();
    } else {
        if (gui.button(generator, "Generate Event Start")) GenerateEventsStart();
    }
    for (std::size_t i = 0; i < listGenerateEvents.size(); ++i) {
        const int index = static_cast<int>(i);
        const engine::Rect rect = at(((index % col) + 1) * w - w / 2, ((index / col) + 3) * h - h / 2, w, h);
        if (gui.button(rect, listGenerateEvents[i])) GenerateEvent(listGenerateEvents[i]);
    }
}

}  // namespace VoAnalytics
