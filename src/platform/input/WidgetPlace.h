#pragma once
// Where a UI widget is on the screen, found by its object name: what input scripts, the desktop
// key table and the demo player aim their touches at, so that they drive the game by names, not
// pixels. The UI toolkit answers (ui/Widgets.h, engine::locateWidget); the input only asks.
//
//   const engine::WidgetPlace place = locator("Fire");
//   if (place.problem.empty()) input.touchBegin(id, place.centre);

#include "platform/core/Math.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// A UI widget as a script sees it: its centre in screen pixels (bottom-left origin) and, for a
// slider, the pixel points of the values 0 and 1 and its value now. `problem` tells why no widget
// was found (empty when one was).
struct WidgetPlace {
    Vec2 centre;
    bool slider = false;
    Vec2 valueStart, valueEnd;
    float value = 0;
    std::string problem;
};

using WidgetLocator = std::function<WidgetPlace(std::string_view path)>;

}  // namespace engine
