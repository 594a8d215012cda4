#pragma once
// A script of timed input and device events, written by hand as a JSON file, that drives a headless
// run or a test the way a player and a phone would:
//
//   [
//     {"time": 1.0,  "key": "Escape", "comment": "open the pause menu"},
//     {"frame": 120, "touch": {"id": 0, "phase": "began", "x": 640, "y": 360}},
//     {"frame": 121, "touch": {"id": 0, "phase": "ended"}},
//     {"time": 2.5,  "swipe": {"from": [200, 360], "to": [900, 360], "duration": 0.5}},
//     {"time": 4,    "language": "Russian"},
//     {"time": 10,   "quit": 0}
//   ]
//
// Each event is an object with a moment, one action and, if wanted, a "comment" (ignored). The
// moment is either "time", seconds of real (unscaled) time since start-up, or "frame", the frame
// number. An event is due in the first frame whose time or number is at or past its moment, and is
// applied in that frame, once. Events due in the same frame are applied in the order of the file;
// the file need not be sorted.
//
// Actions (names of keys, orientations, languages and touch phases ignore case):
//   "key": "Escape"                  the key goes down in that frame and up in the next one
//   "keyDown": "W", "keyUp": "W"     the key goes down / up (a key name or its number, e.g. 96);
//                                    keys of the desktop key table press their widgets, as in a
//                                    window (DesktopKeyMap.h)
//                                    names as engine::parseKeyName reads them: "BackQuote" or
//                                    "`", "Escape" or "Esc", "UpArrow" or "Up", "Alpha1" or "1"
//   "touch": {"id": 0, "phase": "began", "x": 100, "y": 200}
//                                    phases "began", "moved", "ended", "canceled"; "id" is 0 when
//                                    left out; "x" and "y" (pixels from the bottom left) are needed
//                                    to begin or move, and move the touch first when given to end
//   "swipe": {"from": [x, y], "to": [x, y], "duration": 0.5, "id": 0}
//                                    a touch begins at "from" in that frame, moves along the straight
//                                    line in each following frame (to the point the elapsed share of
//                                    the duration gives), reaches "to" in the first frame at or past
//                                    the duration, and ends in the frame after that
//   "acceleration": [x, y, z]        the device's acceleration in g, from then on
//   "orientation": "LandscapeLeft"   Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight,
//                                    AutoRotation or Unknown (the screen size is set separately)
//   "screen": [1280, 720]            the screen size in pixels
//   "language": "Russian"            the device language (one of engine::languageNames())
//   "internet": true                 reachable over a local network (false: not reachable), or a
//                                    reachability name such as "ReachableViaCarrierDataNetwork"
//   "date": "2026-03-01T10:00:00"    the local clock stands at that moment from then on
//                                    ("2026-03-01" is midnight)
//   "pause": true                    the application is paused (false: resumed)
//   "quit": 0                        the application quits after that frame with this exit status
//   "tap": "Play"                    a touch (id 10) begins at the centre of the active UI widget of
//                                    that name (or path, "TemplateWidget/Settings") and ends in the
//                                    next frame; the UI's hit test decides what it presses, so a
//                                    covered widget is not pressed. In the game, a name that no UI
//                                    widget has is looked for among the debug overlay's button
//                                    captions ("SocialSDK FB"), which the tap then presses
//   "drag": {"widget": "SoundBar", "to": 0, "duration": 0.25}
//                                    a touch (id 11) begins on the slider at its current value, moves
//                                    to the point of value "to" (0..1) over the duration (default
//                                    0.25 s) and ends, like a swipe
//   "log": "text"                    the text is written to the log at information level
//   "logFromThread": "text"          the same, written from a thread of its own (the frame waits for it)
//
// Widgets are found when the event is applied, through the locator the UI installs
// (setWidgetLocator); a name that matches no active widget, or several, or a drag of something
// that is not a slider, makes apply() throw an InputScriptError naming the event.
//
// Mistakes are reported when the script is loaded, as an InputScriptError naming the file, the
// event (counted from 0) and the field: script.json: event 3: "key": unknown key name "Escpe";
// valid names: Backspace, Tab, ... (an unknown key name's error lists the valid names).
//
//   auto script = engine::InputScript::load("scripts/walk.json");
//   each frame, after input.beginFrame():  script.apply(frame, realTime, input, device);

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/WidgetPlace.h"
#include "platform/log/Log.h"

namespace engine {

class InputScriptError : public Exception {
public:
    using Exception::Exception;
};

class InputScript {
public:
    static constexpr int TAP_TOUCH_ID = 10;
    static constexpr int DRAG_TOUCH_ID = 11;

    // How "tap" and "drag" find widgets by name.
    void setWidgetLocator(WidgetLocator locator) { locator_ = std::move(locator); }

    // Reads and checks a script file. Throws InputScriptError.
    static InputScript load(const std::string& path);
    // Checks a script given as text; fileName is used in error messages. Throws InputScriptError.
    static InputScript parse(std::string_view text, const std::string& fileName);

    InputScript(InputScript&&) noexcept;
    InputScript& operator=(InputScript&&) noexcept;
    ~InputScript();

    // Call once per frame, after Input::beginFrame() and before the components' frame steps, with
    // the frame number and the real time since start-up. Finishes what earlier frames started (key
    // releases, swipes), then applies every event that has become due, in file order.
    void apply(int frame, double realTime, Input& input, Device& device);

    // Every event applied and nothing left to finish.
    bool done() const;
    std::size_t eventCount() const;

    // An event as read from the file, and a swipe under way (both defined where they are used).
    struct Event;
    struct Swipe;

private:
    InputScript();

    std::vector<Event> events_;
    std::vector<bool> applied_;
    std::vector<KeyCode> releaseNextFrame_;
    std::vector<Swipe> swipes_;
    [[noreturn]] void fail(const Event& event, const std::string& what) const;
    WidgetPlace locate(const Event& event, const char* action, const std::string& widget) const;

    std::string fileName_;
    std::vector<int> endNextFrame_;
    WidgetLocator locator_;
};

}  // namespace engine
