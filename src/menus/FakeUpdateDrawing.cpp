// The stand-alone update notice's drawing: its status line as a label in the middle of the
// screen, in the default label style at a font size of a twentieth of the screen width.

#include "menus/FakeUpdate.h"
#include "platform/device/Device.h"
#include "platform/gui/Gui.h"

void DefaultFakeUpdate::DrawNotice() {
    engine::gui::Gui& gui = engine::gui::current();
    const Placement place = LabelRect(engine::device().screenWidth(), engine::device().screenHeight());
    engine::gui::Style& style = gui.skin().label;
    style.fontSize = place.fontSize;
    style.fixedWidth = 0;
    style.fixedHeight = 0;
    gui.label(engine::Rect{static_cast<float>(place.x), static_cast<float>(place.y), static_cast<float>(place.width),
                           static_cast<float>(place.height)},
              loading);
}
