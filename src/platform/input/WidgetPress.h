#pragma once
// Pressing an on-screen widget by its object name, as a finger would: the seam through which
// desktop keys (W, S, Space) and scripts reach the UI toolkit's buttons without knowing it.
//
//   engine::setWidgetPressHandler([](std::string_view widget, bool pressed) { ...; return found; });
//   engine::pressWidget("FireButton", true);    // finger down on the widget
//   engine::pressWidget("FireButton", false);   // finger up (a button clicks)
//
// The UI toolkit installs the handler; until one is installed every press answers false.
// Main thread only.

#include <functional>
#include <string_view>

namespace engine {

using WidgetPressHandler = std::function<bool(std::string_view widget, bool pressed)>;

// Installs the handler (an empty function removes it).
void setWidgetPressHandler(WidgetPressHandler handler);
// True when a handler took the press (the widget exists and is pressable).
bool pressWidget(std::string_view widget, bool pressed);

}  // namespace engine
