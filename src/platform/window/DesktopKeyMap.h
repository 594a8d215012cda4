#pragma once
// Which desktop keys stand for which on-screen widgets, read from a JSON file so that a game
// changes its controls without code (the shipped table is content/desktop_keys.json):
//
//   {"keys": [
//     {"key": "W", "widget": "ForwardButton"},
//     {"key": "UpArrow", "widget": "ForwardButton"},
//     {"key": "Space", "widget": "FireButton"}
//   ]}
//
// A bound key still reaches the input as a key; in addition, going down presses the widget and
// going up releases it (engine::pressWidget), as a finger on the phone's button would. The table
// watches the input (bindKeysToWidgets), not a window, so that every key pressed in a run presses
// the same widgets: a real window's key events, an input script's "key" and "keyDown", a test's
// pressKey. Key names are those of engine::keyName ("W", "UpArrow", "Space", ...).
//
//   engine::bindKeysToWidgets(engine::input(), engine::DesktopKeyMap::load("content/desktop_keys.json"));
//   engine::pressWidgetsWithTouches(engine::locateWidget);   // how a press reaches the UI

#include "platform/input/Input.h"
#include "platform/input/WidgetPlace.h"
#include "platform/log/Log.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct KeyToWidget {
    KeyCode key = KeyCode::None;
    std::string widget;
};

class DesktopKeyMap {
public:
    DesktopKeyMap() = default;
    explicit DesktopKeyMap(std::vector<KeyToWidget> bindings) : bindings_(std::move(bindings)) {}

    // Reads a table; throws engine::Exception naming the file, the entry and the field.
    static DesktopKeyMap load(const std::string& path);
    static DesktopKeyMap parse(std::string_view text, const std::string& fileName);

    // The widget a key stands for, if any.
    const std::string* widgetFor(KeyCode key) const;
    const std::vector<KeyToWidget>& bindings() const { return bindings_; }

private:
    std::vector<KeyToWidget> bindings_;
};

// Makes the table watch the input's keys: each bound key going down presses its widget, going
// up releases it (a key bound twice presses its first widget). An empty table unbinds every key.
void bindKeysToWidgets(Input& input, DesktopKeyMap map);

// Installs the widget-press handler (WidgetPress.h) that presses a widget with a finger of its
// own: pressing begins a touch at the widget's centre (found by `locate`, as input scripts find
// widgets), releasing ends it, so the UI toolkit's hit test and bindings run as for any touch.
// A widget that is not there (a problem from `locate`) is not pressed. Fingers are numbered from
// kFirstKeyFinger, one per widget name.
constexpr int kFirstKeyFinger = 30;
void pressWidgetsWithTouches(WidgetLocator locate);

}  // namespace engine
