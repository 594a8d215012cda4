/*
 * Turns a JSON array of timed events into checked Event records and replays them, call by call, on
 * an Input and a Device. load() passes a file's text to parse(), which runs an EventReader over
 * the array items, so a faulty script throws before anything has been applied. apply() first
 * finishes what earlier calls left in releaseNextFrame_, endNextFrame_ and swipes_, and then
 * carries out the events that have come due, which may add to those lists. applied_ runs parallel
 * to events_ and keeps an event from happening twice. The follow-up work is counted in calls of
 * apply(), so a skipped call delays a key release or the end of a touch.
 */
#include "platform/input/InputScript.h"
#include "platform/text/Ascii.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <variant>

#include "platform/json/Json.h"

namespace engine {

// Real time accumulates from frame steps (1/60 s adds up to 0.99999... after 60 frames), so a moment
// counts as reached when the clock is within this much of it.
static constexpr double kTimeTolerance = 1e-6;

// The actions are separate types, even where their contents match (KeyPress, KeyDown, KeyUp),
// because apply() picks its branch by type.
struct InputScript::Event {
    struct KeyPress { KeyCode key; };
    struct KeyDown { KeyCode key; };
    struct KeyUp { KeyCode key; };
    // The position may be empty only for Ended and Canceled; EventReader::touch() refuses Began
    // and Moved without one, and apply() relies on that when it dereferences it.
    struct TouchAction { int id; TouchPhase phase; std::optional<Vec2> position; };
    struct SwipeAction { int id; Vec2 from; Vec2 to; double duration; };
    struct Acceleration { Vec3 value; };
    struct Orientation { ScreenOrientation value; };
    struct Screen { int width; int height; };
    struct Language { std::string name; };
    struct Internet { NetworkReachability value; };
    struct Date { DateTime moment; };
    struct Pause { bool paused; };
    struct Quit { int status; };
    struct Tap { std::string widget; };
    struct Drag { std::string widget; float to; double duration; };
    struct LogLine { std::string text; bool otherThread; };
    using Action = std::variant<KeyPress, KeyDown, KeyUp, TouchAction, SwipeAction, Acceleration, Orientation,
                                Screen, Language, Internet, Date, Pause, Quit, Tap, Drag, LogLine>;

    // When this is set it alone decides; time is then 0 and is not looked at.
    std::optional<int> frame;  // due at this frame number, or
    double time = 0;           // due at this real time
    Action action;
    std::size_t index = 0;  // place in the file, for messages
};

// startTime is the clock of the call that began the touch, not the event's own time: a 0.5 s swipe
// due at 2.5 but applied at 2.51 runs until 3.01.
struct InputScript::Swipe {
    int id;
    Vec2 from;
    Vec2 to;
    double duration;
    double startTime;
    // Set in the call that moves the touch to its end point. The touch is lifted one call later,
    // so a frame passes with it resting there.
    bool reachedEnd = false;
};

namespace {


std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Each name here needs its own branch in EventReader::action(), which reads any name it does not
// test for as "quit". The size must match the list: a larger one would leave empty names at the
// end, and isAction() would accept an empty field name.
constexpr std::array<std::string_view, 17> kActions{"key",         "keyDown",  "keyUp",  "touch",    "swipe",
                                                    "acceleration", "orientation", "screen", "language", "internet",
                                                    "date",        "pause",    "quit",   "tap",      "drag",
                                                    "log",         "logFromThread"};

// Compares exactly, case included, so "Key" is an unknown field although the key names themselves
// ignore case.
bool isAction(std::string_view name) { return std::find(kActions.begin(), kActions.end(), name) != kActions.end(); }

std::string actionList() {
    std::string out;
    for (std::string_view name : kActions) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

// Reads one event and reports its faults as "<file>: event <n>: <what>".
class EventReader {
public:
    EventReader(const std::string& fileName, std::size_t index) : fileName_(fileName), index_(index) {}

    // [[noreturn]] lets the readers below end in fail() with no value to return after it.
    [[noreturn]] void fail(const std::string& what) const {
        throw InputScriptError(fileName_ + ": event " + std::to_string(index_) + ": " + what);
    }

    // Infinity and NaN are refused along with other kinds of value. A NaN time would compare false
    // with every clock, so its event would never come due and done() would stay false.
    double number(const json::Value& value, std::string_view field) const {
        if (!value.isNumber() || !std::isfinite(value.asNumber())) fail(inQuotes(field) + " must be a number");
        return value.asNumber();
    }

    int wholeNumber(const json::Value& value, std::string_view field) const {
        // The range is tested on the wide integer before the cast, so 2147483648 is reported
        // instead of turning into another number.
        if (!value.isInteger() || value.asInteger() < std::numeric_limits<int>::min() ||
            value.asInteger() > std::numeric_limits<int>::max()) {
            fail(inQuotes(field) + " must be a whole number");
        }
        return static_cast<int>(value.asInteger());
    }

    // Reads exactly count numbers. The shape, such as "[x, y]", serves only the messages: a wrong
    // length gives "must be [x, y]", a wrong item "must be [x, y] of numbers".
    std::vector<double> numbers(const json::Value& value, std::string_view field, std::size_t count,
                                std::string_view shape) const {
        if (!value.isArray() || value.size() != count) fail(inQuotes(field) + " must be " + std::string(shape));
        std::vector<double> out;
        for (const json::Value& item : value.items()) {
            if (!item.isNumber() || !std::isfinite(item.asNumber())) {
                fail(inQuotes(field) + " must be " + std::string(shape) + " of numbers");
            }
            out.push_back(item.asNumber());
        }
        return out;
    }

    Vec2 point(const json::Value& value, std::string_view field) const {
        const auto xy = numbers(value, field, 2, "[x, y]");
        return Vec2{static_cast<float>(xy[0]), static_cast<float>(xy[1])};
    }

    const std::string& text(const json::Value& value, std::string_view field) const {
        if (!value.isString()) fail(inQuotes(field) + " must be a text");
        return value.asString();
    }

    // Text and numbers take different routes: "1" is looked up as a key name, while 1 without
    // quotes is looked up as a key number.
    KeyCode key(const json::Value& value, std::string_view field) const {
        if (value.isString()) {
            if (auto code = parseKeyName(value.asString())) return *code;
            fail(inQuotes(field) + ": unknown key name " + inQuotes(value.asString()) + "; valid names: " + keyNameList());
        }
        if (value.isInteger()) {
            // Without this test a number too big for int could wrap round to a real key:
            // 4294967392 would become 96. Out of range, it falls through to the same message as an
            // unknown number, which shows it in full.
            if (value.asInteger() >= std::numeric_limits<int>::min() &&
                value.asInteger() <= std::numeric_limits<int>::max()) {
                if (auto code = keyFromNumber(static_cast<int>(value.asInteger()))) return *code;
            }
            fail(inQuotes(field) + ": unknown key number " + std::to_string(value.asInteger()));
        }
        fail(inQuotes(field) + " must be a key name or number");
    }

    InputScript::Event::TouchAction touch(const json::Value& value) const {
        if (!value.isObject()) fail("\"touch\" must be an object with \"id\", \"phase\", \"x\" and \"y\"");
        // Began is a placeholder here. The optional phase below records whether the script gave
        // one, and its value replaces this after the loop.
        InputScript::Event::TouchAction action{0, TouchPhase::Began, std::nullopt};
        std::optional<TouchPhase> phase;
        std::optional<double> x, y;
        for (const auto& [name, member] : value.members()) {
            if (name == "id") {
                action.id = wholeNumber(member, "touch.id");
            } else if (name == "phase") {
                phase = touchPhase(text(member, "touch.phase"));
            } else if (name == "x") {
                x = number(member, "touch.x");
            } else if (name == "y") {
                y = number(member, "touch.y");
            } else {
                fail("touch: unknown field " + inQuotes(name));
            }
        }
        if (!phase) fail("touch: needs \"phase\" (began, moved, ended or canceled)");
        action.phase = *phase;
        // The fields can come in any order, so pairs and requirements are checked once the whole
        // object has been read. One coordinate alone is an error in every phase.
        if (x.has_value() != y.has_value()) fail("touch: needs both \"x\" and \"y\"");
        if (x) action.position = Vec2{static_cast<float>(*x), static_cast<float>(*y)};
        // Ended and Canceled may leave the position out; apply() then finishes the touch without
        // moving it first.
        if (!x && (action.phase == TouchPhase::Began || action.phase == TouchPhase::Moved)) {
            fail("touch: needs \"x\" and \"y\" to " + std::string(action.phase == TouchPhase::Began ? "begin" : "move"));
        }
        return action;
    }

    InputScript::Event::SwipeAction swipe(const json::Value& value) const {
        if (!value.isObject()) fail("\"swipe\" must be an object with \"from\", \"to\" and \"duration\"");
        InputScript::Event::SwipeAction action{0, {}, {}, 0};
        // Flags are needed because the starting values are valid input too: [0, 0] is a point and
        // 0 is a duration, so they cannot show that a field was missing.
        bool hasFrom = false, hasTo = false, hasDuration = false;
        for (const auto& [name, member] : value.members()) {
            if (name == "id") {
                action.id = wholeNumber(member, "swipe.id");
            } else if (name == "from") {
                action.from = point(member, "swipe.from");
                hasFrom = true;
            } else if (name == "to") {
                action.to = point(member, "swipe.to");
                hasTo = true;
            } else if (name == "duration") {
                action.duration = number(member, "swipe.duration");
                // A duration of 0 is allowed: the touch begins in one call of apply(), reaches
                // "to" in the next and ends in the one after.
                if (action.duration < 0) fail("\"swipe.duration\" must be 0 or more seconds");
                hasDuration = true;
            } else {
                fail("swipe: unknown field " + inQuotes(name));
            }
        }
        if (!hasFrom) fail("swipe: needs \"from\"");
        if (!hasTo) fail("swipe: needs \"to\"");
        if (!hasDuration) fail("swipe: needs \"duration\"");
        return action;
    }

    InputScript::Event::Drag drag(const json::Value& value) const {
        if (!value.isObject()) fail("\"drag\" must be an object with \"widget\" and \"to\"");
        InputScript::Event::Drag action{"", 0, 0.25};
        // 0 is a valid slider value, so a flag tells whether "to" was given. The duration needs
        // none, having a default.
        bool hasTo = false;
        for (const auto& [name, member] : value.members()) {
            if (name == "widget") {
                action.widget = text(member, "drag.widget");
            } else if (name == "to") {
                const double to = number(member, "drag.to");
                // NaN would slip through this comparison, but number() has already refused it.
                if (to < 0 || to > 1) fail("\"drag.to\" must be a slider value from 0 to 1");
                action.to = static_cast<float>(to);
                hasTo = true;
            } else if (name == "duration") {
                action.duration = number(member, "drag.duration");
                if (action.duration < 0) fail("\"drag.duration\" must be 0 or more seconds");
            } else {
                fail("drag: unknown field " + inQuotes(name));
            }
        }
        if (action.widget.empty()) fail("drag: needs \"widget\"");
        if (!hasTo) fail("drag: needs \"to\"");
        return action;
    }

    // Expects a name that isAction() accepts. The tests run down to "quit", which has no test of
    // its own and takes whatever is left, so a new action has to be handled above the last return.
    InputScript::Event::Action action(std::string_view name, const json::Value& value) const {
        using E = InputScript::Event;
        if (name == "key") return E::KeyPress{key(value, name)};
        if (name == "keyDown") return E::KeyDown{key(value, name)};
        if (name == "keyUp") return E::KeyUp{key(value, name)};
        if (name == "touch") return touch(value);
        if (name == "swipe") return swipe(value);
        if (name == "acceleration") {
            const auto xyz = numbers(value, name, 3, "[x, y, z]");
            return E::Acceleration{
                Vec3{static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])}};
        }
        if (name == "orientation") {
            // this-> is required: the local variable hides the method of the same name, even
            // within its own initializer.
            const std::string& text = this->text(value, name);
            if (auto orientation = parseOrientation(text)) return E::Orientation{*orientation};
            fail(inQuotes(name) + ": unknown orientation " + inQuotes(text) +
                 " (Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation, Unknown)");
        }
        if (name == "screen") {
            // The order matters: kind and length are tested before the items are indexed, and each
            // item is known to be an integer before its value is read. Sides above 1000000 are
            // refused as well, which keeps the casts to int below exact.
            if (!value.isArray() || value.size() != 2 || !value.items()[0].isInteger() ||
                !value.items()[1].isInteger() || value.items()[0].asInteger() <= 0 ||
                value.items()[1].asInteger() <= 0 || value.items()[0].asInteger() > 1000000 ||
                value.items()[1].asInteger() > 1000000) {
                fail("\"screen\" must be [width, height] in whole pixels above 0");
            }
            return E::Screen{static_cast<int>(value.items()[0].asInteger()),
                             static_cast<int>(value.items()[1].asInteger())};
        }
        if (name == "language") {
            const std::string& text = this->text(value, name);
            for (std::string_view language : languageNames()) {
                // Stores the spelling from languageNames(), not the script's, so "russian" reaches
                // the device as "Russian". Before ::, a name is looked up only among namespaces
                // and types, so text here is the namespace and not the local string.
                if (text::equalsIgnoringCase(language, text)) return E::Language{std::string(language)};
            }
            fail(inQuotes(name) + ": unknown language " + inQuotes(text));
        }
        if (name == "internet") {
            if (value.isBool()) {
                return E::Internet{value.asBool() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                  : NetworkReachability::NotReachable};
            }
            if (value.isString()) {
                if (auto reachability = parseReachability(value.asString())) return E::Internet{*reachability};
            }
            fail("\"internet\" must be true, false or NotReachable, ReachableViaCarrierDataNetwork, "
                 "ReachableViaLocalAreaNetwork");
        }
        if (name == "date") {
            const std::string& text = this->text(value, name);
            if (auto moment = DateTime::parse(text)) return E::Date{*moment};
            fail("\"date\" " + inQuotes(text) + " is not a date and time such as \"2026-03-01T10:00:00\"");
        }
        if (name == "pause") {
            if (!value.isBool()) fail("\"pause\" must be true or false");
            return E::Pause{value.asBool()};
        }
        if (name == "tap") {
            const std::string& widget = text(value, name);
            if (widget.empty()) fail("\"tap\" needs a widget name");
            return E::Tap{widget};
        }
        if (name == "drag") return drag(value);
        // Both names give the same type; only the flag differs, and apply() uses it to choose the
        // thread.
        if (name == "log" || name == "logFromThread") return E::LogLine{text(value, name), name == "logFromThread"};
        // quit
        return E::Quit{wholeNumber(value, name)};
    }

    // Faults within a field are thrown as the loop meets it; faults in the combination of fields
    // wait until the end, since a moment may stand before or after its action.
    InputScript::Event event(const json::Value& value) const {
        if (!value.isObject()) fail("an event must be an object, not " + std::string(json::kindName(value.kind())));
        InputScript::Event event;
        std::optional<double> time;
        std::optional<std::string> actionName;
        std::optional<InputScript::Event::Action> action;
        for (const auto& [name, member] : value.members()) {
            if (name == "time") {
                time = number(member, name);
                if (*time < 0) fail("\"time\" must be 0 or more seconds");
            } else if (name == "frame") {
                event.frame = wholeNumber(member, name);
                if (*event.frame < 0) fail("\"frame\" must be 0 or more");
            } else if (name == "comment") {
                // for the reader of the script
            } else if (isAction(name)) {
                // Tested before the second action's value is read, so the message names the two
                // actions even if that value is faulty as well.
                if (actionName) fail("has two actions, " + inQuotes(*actionName) + " and " + inQuotes(name));
                actionName = name;
                action = this->action(name, member);
            } else {
                fail("unknown field " + inQuotes(name));
            }
        }
        if (time && event.frame) fail("has both \"time\" and \"frame\"; give one");
        if (!time && !event.frame) fail("needs \"time\" (seconds) or \"frame\"");
        if (!action) fail("needs an action: one of " + actionList());
        // With "frame" given, time becomes 0, which apply() ignores for such an event.
        event.time = time.value_or(0);
        event.action = std::move(*action);
        return event;
    }

private:
    TouchPhase touchPhase(const std::string& name) const {
        // Compares against touchPhaseName(), so the accepted words are those that function gives
        // for these four phases, in any case.
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Canceled}) {
            if (text::equalsIgnoringCase(touchPhaseName(phase), name)) return phase;
        }
        fail("\"touch.phase\": unknown phase " + inQuotes(name) + " (began, moved, ended or canceled)");
    }

    // A reference, not a copy: the name must outlive the reader. parse() makes a reader for one
    // item and drops it at once, while its fileName is still alive.
    const std::string& fileName_;
    std::size_t index_;
};

// Share 0 gives from and 1 gives to; nothing is clamped. From x 200 to 900, a share of 0.5 gives
// 550. Besides swipes, "drag" uses it to turn a slider value into a point.
Vec2 along(Vec2 from, Vec2 to, double share) { return from + (to - from) * static_cast<float>(share); }

}  // namespace

// These are defaulted here and not in the header because the vectors of Event and Swipe need the
// complete types to destroy or move their items, and the header only declares them.
InputScript::InputScript() = default;
InputScript::InputScript(InputScript&&) noexcept = default;
InputScript& InputScript::operator=(InputScript&&) noexcept = default;
InputScript::~InputScript() = default;

InputScript InputScript::load(const std::string& path) {
    constexpr std::streamoff kMaxScriptBytes = 16 * 1024 * 1024;  // a bigger script is damaged or runaway
    // Opened at the end so that tellg() gives the size before anything is read; binary mode keeps
    // the bytes as they are in the file.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw InputScriptError(path + ": cannot read the file");
    if (const std::streamoff size = in.tellg(); size > kMaxScriptBytes)
        throw InputScriptError(path + ": too large to read (" + std::to_string(size) + " bytes)");
    // Back to the start, or the copy below would find nothing to read.
    in.seekg(0);
    std::ostringstream content;
    content << in.rdbuf();
    // Only a read error ends here. An empty file marks content as failed, not in, and goes on to
    // parse() as empty text.
    if (in.bad()) throw InputScriptError(path + ": cannot read the file");
    return parse(content.str(), path);
}

InputScript InputScript::parse(std::string_view text, const std::string& fileName) {
    json::Value root;
    // Turns the JSON error into an InputScriptError that adds the file name to the place, so
    // faults of syntax and of events reach the caller as one type.
    try {
        root = json::parse(text);
    } catch (const json::ParseError& error) {
        throw InputScriptError(fileName + ": line " + std::to_string(error.line) + ", column " +
                               std::to_string(error.column) + ": " + error.what());
    }
    if (!root.isArray()) {
        throw InputScriptError(fileName + ": a script is a JSON array of events, not " +
                               std::string(json::kindName(root.kind())));
    }
    InputScript script;
    script.fileName_ = fileName;
    const auto& items = root.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first faulty event throws and the half-built script is dropped. An empty array gives
        // a script that is done() from the start.
        script.events_.push_back(EventReader(fileName, i).event(items[i]));
        script.events_.back().index = i;
    }
    // One flag per event, in the same order; apply() uses the same i for both vectors.
    script.applied_.assign(script.events_.size(), false);
    return script;
}

void InputScript::apply(int frame, double realTime, Input& input, Device& device) {
    // Releases come before the new events. With "key" on the same key in frames 10 and 11, frame
    // 11 releases it and then presses it anew; the other way round, the release would undo the new
    // press.
    for (KeyCode key : releaseNextFrame_) input.releaseKey(key);
    releaseNextFrame_.clear();
    for (int id : endNextFrame_) input.touchEnd(id);
    endNextFrame_.clear();

    // Runs before the events too, so a swipe begun in this call stays at its starting point until
    // the next one.
    for (auto swipe = swipes_.begin(); swipe != swipes_.end();) {
        if (swipe->reachedEnd) {
            input.touchEnd(swipe->id);
            // erase() returns the following swipe, so this path must skip the increment at the
            // bottom.
            swipe = swipes_.erase(swipe);
            continue;
        }
        const double elapsed = realTime - swipe->startTime;
        // A swipe of 0.5 s begun at 2.5 is half way at 2.75 and counts as finished at 2.9999999. A
        // duration of 0 ends up here as long as the clock does not run backwards, which keeps the
        // division below away from zero.
        if (elapsed + kTimeTolerance >= swipe->duration) {
            input.touchMove(swipe->id, swipe->to);
            swipe->reachedEnd = true;
        } else {
            input.touchMove(swipe->id, along(swipe->from, swipe->to, elapsed / swipe->duration));
        }
        ++swipe;
    }

    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event& event = events_[i];
        // At or past, not equal: if frame numbers jump from 119 to 122, an event for frame 120 is
        // applied in 122. Only times get the tolerance; frame numbers are exact.
        const bool due = event.frame ? frame >= *event.frame : realTime + kTimeTolerance >= event.time;
        if (applied_[i] || !due) continue;
        // Marked before the action runs. If the action throws, as a tap on a widget that is not
        // found does, a later call will not try it again, while due events after it are still
        // waiting to be applied.
        applied_[i] = true;
        std::visit(
            [&](const auto& action) {
                using A = std::decay_t<decltype(action)>;
                if constexpr (std::is_same_v<A, Event::KeyPress>) {
                    input.pressKey(action.key);
                    releaseNextFrame_.push_back(action.key);
                } else if constexpr (std::is_same_v<A, Event::KeyDown>) {
                    // Nothing is queued here, so the script leaves the key down until a "keyUp"
                    // event, and done() does not wait for one.
                    input.pressKey(action.key);
                } else if constexpr (std::is_same_v<A, Event::KeyUp>) {
                    input.releaseKey(action.key);
                } else if constexpr (std::is_same_v<A, Event::TouchAction>) {
                    if (action.phase == TouchPhase::Began) {
                        // The return leaves only the lambda; the loop goes on with the next event.
                        input.touchBegin(action.id, *action.position);
                        return;
                    }
                    // For Ended or Canceled with a position, the move and the finish happen in
                    // this same call, in that order.
                    if (action.position) input.touchMove(action.id, *action.position);
                    if (action.phase == TouchPhase::Ended) input.touchEnd(action.id);
                    if (action.phase == TouchPhase::Canceled) input.touchCancel(action.id);
                } else if constexpr (std::is_same_v<A, Event::SwipeAction>) {
                    input.touchBegin(action.id, action.from);
                    swipes_.push_back(Swipe{action.id, action.from, action.to, action.duration, realTime});
                } else if constexpr (std::is_same_v<A, Event::Acceleration>) {
                    input.setAcceleration(action.value);
                } else if constexpr (std::is_same_v<A, Event::Orientation>) {
                    device.setOrientation(action.value);
                } else if constexpr (std::is_same_v<A, Event::Screen>) {
                    device.setScreenSize(action.width, action.height);
                } else if constexpr (std::is_same_v<A, Event::Language>) {
                    device.setLanguage(action.name);
                } else if constexpr (std::is_same_v<A, Event::Internet>) {
                    device.setInternetReachability(action.value);
                } else if constexpr (std::is_same_v<A, Event::Date>) {
                    device.setFixedTime(action.moment);
                } else if constexpr (std::is_same_v<A, Event::Pause>) {
                    device.notifyPause(action.paused);
                } else if constexpr (std::is_same_v<A, Event::Tap>) {
                    // Looked up now, not at load, so the place is that of the current layout. A
                    // failed lookup throws before any touch has begun.
                    const WidgetPlace place = locate(event, "tap", action.widget);
                    input.touchBegin(TAP_TOUCH_ID, place.centre);
                    endNextFrame_.push_back(TAP_TOUCH_ID);
                } else if constexpr (std::is_same_v<A, Event::Drag>) {
                    const WidgetPlace place = locate(event, "drag", action.widget);
                    if (!place.slider) fail(event, "\"drag\": " + inQuotes(action.widget) + " is not a slider");
                    // A slider running from x 100 to 300 with value 0.25 is touched at 150; a "to"
                    // of 1 then leads to 300. From here on the drag is handled as an ordinary
                    // swipe, under its own touch id.
                    const Vec2 from = along(place.valueStart, place.valueEnd, place.value);
                    const Vec2 to = along(place.valueStart, place.valueEnd, action.to);
                    input.touchBegin(DRAG_TOUCH_ID, from);
                    swipes_.push_back(Swipe{DRAG_TOUCH_ID, from, to, action.duration, realTime});
                } else if constexpr (std::is_same_v<A, Event::LogLine>) {
                    if (action.otherThread) {
                        // Joining at once is what allows the capture by reference, and it keeps
                        // this line ahead of those logged by later events.
                        std::thread([&action] { log::info(action.text); }).join();
                    } else {
                        log::info(action.text);
                    }
                } else {
                    // Quit is what remains after the other types. A new action type without a
                    // branch would land here and fail to compile unless it had a status. The loop
                    // is not stopped, so events due in this frame but later in the file follow.
                    device.quit(action.status);
                }
            },
            event.action);
    }
}

// Gives faults found while running the same form as EventReader::fail() gives those found at load,
// using the name and index kept from parsing.
void InputScript::fail(const Event& event, const std::string& what) const {
    throw InputScriptError(fileName_ + ": event " + std::to_string(event.index) + ": " + what);
}

WidgetPlace InputScript::locate(const Event& event, const char* action, const std::string& widget) const {
    // An unset locator is reported as a script error naming the event and widget, before it would
    // be called.
    if (!locator_) fail(event, inQuotes(action) + ": no UI to find the widget " + inQuotes(widget) + " in");
    WidgetPlace place = locator_(widget);
    // The locator reports failure through this text: anything in it means the rest of the place is
    // not to be used.
    if (!place.problem.empty()) fail(event, inQuotes(action) + ": " + place.problem);
    return place;
}

// Applying the last event is not enough: after a closing "key" this stays false until the next
// apply() has released it, and after a swipe until its touch has ended. An event whose moment is
// not reached keeps it false too.
bool InputScript::done() const {
    return releaseNextFrame_.empty() && swipes_.empty() && endNextFrame_.empty() &&
           std::all_of(applied_.begin(), applied_.end(), [](bool applied) { return applied; });
}

// Counts the events read from the script; it does not go down as they are applied.
std::size_t InputScript::eventCount() const { return events_.size(); }

}  // namespace engine
