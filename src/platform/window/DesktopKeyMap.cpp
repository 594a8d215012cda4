/*
 * Turns a JSON key table into touches on on-screen widgets. load reads the file and parse checks
 * it; bindKeysToWidgets then hands the table to the input's key observer, which calls pressWidget
 * for bound keys. pressWidgetsWithTouches installs the handler that turns such a press into a
 * touch. The two halves meet only in the widget name.
 */
#include "platform/window/DesktopKeyMap.h"

#include "platform/input/WidgetPress.h"
#include "platform/json/Json.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace engine {

DesktopKeyMap DesktopKeyMap::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Exception(path + ": cannot read the key table");
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

DesktopKeyMap DesktopKeyMap::parse(std::string_view text, const std::string& fileName) {
    json::Value root;
    try {
        root = json::parse(text);
    } catch (const std::exception& e) {
        throw Exception(fileName + ": " + e.what());
    }
    // A root that is not an object and an object without "keys" both leave a null pointer here, so
    // they share one error. An empty array passes and gives an empty map.
    const json::Value* keys = root.isObject() ? root.find("keys") : nullptr;
    if (!keys || !keys->isArray()) throw Exception(fileName + ": expected {\"keys\": [...]}");
    std::vector<KeyToWidget> bindings;
    std::size_t index = 0;
    for (const json::Value& entry : keys->items()) {
        // Entries count from 0 in messages: the second bad entry of a table is reported as "entry
        // 1".
        const std::string where = fileName + ": entry " + std::to_string(index++) + ": ";
        if (!entry.isObject()) throw Exception(where + "expected an object");
        const json::Value* key = entry.find("key");
        const json::Value* widget = entry.find("widget");
        if (!key || !key->isString()) throw Exception(where + "\"key\": expected a key name");
        if (!widget || !widget->isString() || widget->asString().empty())
            throw Exception(where + "\"widget\": expected a widget name");
        const auto code = parseKeyName(key->asString());
        if (!code || *code == KeyCode::None) throw Exception(where + "\"key\": unknown key name \"" + key->asString() + "\"");
        bindings.push_back({*code, widget->asString()});
    }
    return DesktopKeyMap(std::move(bindings));
}

const std::string* DesktopKeyMap::widgetFor(KeyCode key) const {
    // The result points into bindings_, so it is valid only while this map lives unchanged.
    for (const KeyToWidget& b : bindings_)
        if (b.key == key) return &b.widget;
    return nullptr;
}

void bindKeysToWidgets(Input& input, DesktopKeyMap map) {
    if (map.bindings().empty()) {
        input.setKeyObserver({});
        return;
    }
    // The observer owns the moved table, which keeps the name from widgetFor alive during the
    // press.
    input.setKeyObserver([map = std::move(map)](KeyCode key, bool down) {
        if (const std::string* widget = map.widgetFor(key)) pressWidget(*widget, down);
    });
}

void pressWidgetsWithTouches(WidgetLocator locate) {
    struct Finger {
        int id;
        bool down = false;
    };
    // Shared: the handler is copied each time it is called.
    auto state = std::make_shared<std::map<std::string, Finger, std::less<>>>();
    setWidgetPressHandler([locate = std::move(locate), state](std::string_view widget, bool pressed) {
        auto& fingers = *state;
        auto it = fingers.find(widget);
        // The id comes from the map's size before insertion: the first widget gets 30, the second
        // 31. Entries are never erased, so ids stay distinct.
        if (it == fingers.end())
            it = fingers.emplace(std::string(widget), Finger{kFirstKeyFinger + static_cast<int>(fingers.size())}).first;
        Finger& finger = it->second;
        if (!pressed) {
            if (!finger.down) return false;
            finger.down = false;
            input().touchEnd(finger.id);
            return true;
        }
        // The place is looked up at each press, so a widget that has moved is touched where it is
        // now. After a failed lookup the finger stays up, and the release returns false.
        const WidgetPlace place = locate(widget);
        if (!place.problem.empty()) return false;
        input().touchBegin(finger.id, place.centre);
        finger.down = true;
        return true;
    });
}

}  // namespace engine
