/*
 * Keeps one handler for the whole process in a function-local static and forwards a press to it,
 * answering false while none is set.
 */
#include "platform/input/WidgetPress.h"

namespace engine {

namespace {
WidgetPressHandler& slot() {
    static WidgetPressHandler handler;
    return handler;
}
}  // namespace

void setWidgetPressHandler(WidgetPressHandler handler) { slot() = std::move(handler); }

bool pressWidget(std::string_view widget, bool pressed) {
    const WidgetPressHandler handler = slot();  // a handler may replace itself
    return handler ? handler(widget, pressed) : false;
}

}  // namespace engine
