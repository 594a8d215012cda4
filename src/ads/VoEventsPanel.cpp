// The ad bridge's debug panel, drawn over the game while DebugMode is on: the bridge's caption
// over the whole screen, the running DebugConsole text in a scroll view down the left half, and
// the eight buttons of DebugPanelButtons, whose presses run at once.

#include "ads/VoEvents.h"
#include "platform/device/Device.h"
#include "platform/gui/Gui.h"

namespace VoEvents {

void VoEvents::onOverlay() {
    if (!DebugMode || Instance != this) return;
    engine::gui::Gui& gui = engine::gui::current();
    const int W = engine::device().screenWidth();
    const int H = engine::device().screenHeight();

    gui.label(engine::Rect{0, 0, static_cast<float>(W), static_cast<float>(H)}, msg);

    const engine::Rect consoleArea{0, 0, static_cast<float>(W / 2 - 50), static_cast<float>(H)};
    scrollPosition = gui.beginScrollView(consoleArea, scrollPosition);
    gui.box(DebugConsole);
    gui.endScrollView();

    for (const DebugPanelButton& b : DebugPanelButtons(W, H)) {
        const engine::Rect rect{static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.width),
                                static_cast<float>(b.height)};
        if (gui.button(rect, b.caption)) (this->*b.action)();
    }
}

}  // namespace VoEvents
