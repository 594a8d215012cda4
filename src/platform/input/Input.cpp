/*
 * Turns fed key and touch events into the state a game reads during one frame, and translates
 * between key codes and their names. The feeding methods change the current frame at once, while
 * beginFrame closes the previous one: it drops finished touches, applies ends held back in
 * endNextFrame_ and clears the per-frame key sets. It therefore has to run before a frame's events
 * are fed. The name functions share one table, searched from front to back, and a replaceable slot
 * holds the Input that the rest of the program reaches.
 */
#include "platform/input/Input.h"
#include "platform/text/Ascii.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

namespace {

// One row for each KeyCode enumerator, used for name lookup, parsing, listing and number checks,
// so a key left out here is unknown to all four. The size is spelled out: a new row needs a larger
// count, and a count larger than the rows leaves {None, ""} entries at the end. Names contain no
// blanks, underscores or hyphens, because parseKeyName compares them with folded text.
constexpr std::array<std::pair<KeyCode, std::string_view>, 128> kKeyNames{{
    {KeyCode::None, "None"}, {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"},
    {KeyCode::Clear, "Clear"}, {KeyCode::Return, "Return"}, {KeyCode::Pause, "Pause"},
    {KeyCode::Escape, "Escape"}, {KeyCode::Space, "Space"}, {KeyCode::Exclaim, "Exclaim"},
    {KeyCode::DoubleQuote, "DoubleQuote"}, {KeyCode::Hash, "Hash"}, {KeyCode::Dollar, "Dollar"},
    {KeyCode::Percent, "Percent"}, {KeyCode::Ampersand, "Ampersand"}, {KeyCode::Quote, "Quote"},
    {KeyCode::LeftParen, "LeftParen"}, {KeyCode::RightParen, "RightParen"}, {KeyCode::Asterisk, "Asterisk"},
    {KeyCode::Plus, "Plus"}, {KeyCode::Comma, "Comma"}, {KeyCode::Minus, "Minus"},
    {KeyCode::Period, "Period"}, {KeyCode::Slash, "Slash"}, {KeyCode::Alpha0, "Alpha0"},
    {KeyCode::Alpha1, "Alpha1"}, {KeyCode::Alpha2, "Alpha2"}, {KeyCode::Alpha3, "Alpha3"},
    {KeyCode::Alpha4, "Alpha4"}, {KeyCode::Alpha5, "Alpha5"}, {KeyCode::Alpha6, "Alpha6"},
    {KeyCode::Alpha7, "Alpha7"}, {KeyCode::Alpha8, "Alpha8"}, {KeyCode::Alpha9, "Alpha9"},
    {KeyCode::Colon, "Colon"}, {KeyCode::Semicolon, "Semicolon"}, {KeyCode::Less, "Less"},
    {KeyCode::Equals, "Equals"}, {KeyCode::Greater, "Greater"}, {KeyCode::Question, "Question"},
    {KeyCode::At, "At"}, {KeyCode::LeftBracket, "LeftBracket"}, {KeyCode::Backslash, "Backslash"},
    {KeyCode::RightBracket, "RightBracket"}, {KeyCode::Caret, "Caret"}, {KeyCode::Underscore, "Underscore"},
    {KeyCode::BackQuote, "BackQuote"}, {KeyCode::A, "A"}, {KeyCode::B, "B"}, {KeyCode::C, "C"},
    {KeyCode::D, "D"}, {KeyCode::E, "E"}, {KeyCode::F, "F"}, {KeyCode::G, "G"}, {KeyCode::H, "H"},
    {KeyCode::I, "I"}, {KeyCode::J, "J"}, {KeyCode::K, "K"}, {KeyCode::L, "L"}, {KeyCode::M, "M"},
    {KeyCode::N, "N"}, {KeyCode::O, "O"}, {KeyCode::P, "P"}, {KeyCode::Q, "Q"}, {KeyCode::R, "R"},
    {KeyCode::S, "S"}, {KeyCode::T, "T"}, {KeyCode::U, "U"}, {KeyCode::V, "V"}, {KeyCode::W, "W"},
    {KeyCode::X, "X"}, {KeyCode::Y, "Y"}, {KeyCode::Z, "Z"}, {KeyCode::LeftCurlyBracket, "LeftCurlyBracket"},
    {KeyCode::Pipe, "Pipe"}, {KeyCode::RightCurlyBracket, "RightCurlyBracket"}, {KeyCode::Tilde, "Tilde"},
    {KeyCode::Delete, "Delete"}, {KeyCode::Keypad0, "Keypad0"}, {KeyCode::Keypad1, "Keypad1"},
    {KeyCode::Keypad2, "Keypad2"}, {KeyCode::Keypad3, "Keypad3"}, {KeyCode::Keypad4, "Keypad4"},
    {KeyCode::Keypad5, "Keypad5"}, {KeyCode::Keypad6, "Keypad6"}, {KeyCode::Keypad7, "Keypad7"},
    {KeyCode::Keypad8, "Keypad8"}, {KeyCode::Keypad9, "Keypad9"}, {KeyCode::KeypadPeriod, "KeypadPeriod"},
    {KeyCode::KeypadDivide, "KeypadDivide"}, {KeyCode::KeypadMultiply, "KeypadMultiply"},
    {KeyCode::KeypadMinus, "KeypadMinus"}, {KeyCode::KeypadPlus, "KeypadPlus"},
    {KeyCode::KeypadEnter, "KeypadEnter"}, {KeyCode::KeypadEquals, "KeypadEquals"},
    {KeyCode::UpArrow, "UpArrow"}, {KeyCode::DownArrow, "DownArrow"}, {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::LeftArrow, "LeftArrow"}, {KeyCode::Insert, "Insert"}, {KeyCode::Home, "Home"},
    {KeyCode::End, "End"}, {KeyCode::PageUp, "PageUp"}, {KeyCode::PageDown, "PageDown"}, {KeyCode::F1, "F1"},
    {KeyCode::F2, "F2"}, {KeyCode::F3, "F3"}, {KeyCode::F4, "F4"}, {KeyCode::F5, "F5"}, {KeyCode::F6, "F6"},
    {KeyCode::F7, "F7"}, {KeyCode::F8, "F8"}, {KeyCode::F9, "F9"}, {KeyCode::F10, "F10"},
    {KeyCode::F11, "F11"}, {KeyCode::F12, "F12"}, {KeyCode::F13, "F13"}, {KeyCode::F14, "F14"},
    {KeyCode::F15, "F15"}, {KeyCode::Numlock, "Numlock"}, {KeyCode::CapsLock, "CapsLock"},
    {KeyCode::ScrollLock, "ScrollLock"}, {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftShift, "LeftShift"}, {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftControl, "LeftControl"}, {KeyCode::RightAlt, "RightAlt"}, {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::Menu, "Menu"},
}};


// Built on first call, so it is ready even when another static's initialiser asks for it. The slot
// is returned by reference so that setInput can swap the pointer in place.
std::shared_ptr<Input>& inputSlot() {
    static std::shared_ptr<Input> slot = std::make_shared<Input>();
    return slot;
}

}  // namespace

std::string_view keyName(KeyCode code) {
    for (const auto& [entry, name] : kKeyNames) {
        if (entry == code) return name;
    }
    // A code cast from a number without a row reads the same as KeyCode::None.
    return "None";
}

namespace {

// Other spellings people write for keys, compared as folded names (see foldedKeyName).
constexpr std::array<std::pair<std::string_view, KeyCode>, 40> kKeyAliases{{
    {"esc", KeyCode::Escape}, {"enter", KeyCode::Return}, {"spacebar", KeyCode::Space},
    {"backtick", KeyCode::BackQuote}, {"grave", KeyCode::BackQuote}, {"graveaccent", KeyCode::BackQuote},
    {"apostrophe", KeyCode::Quote}, {"dot", KeyCode::Period}, {"fullstop", KeyCode::Period},
    {"hyphen", KeyCode::Minus}, {"dash", KeyCode::Minus}, {"equal", KeyCode::Equals},
    {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow}, {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow}, {"arrowup", KeyCode::UpArrow}, {"arrowdown", KeyCode::DownArrow},
    {"arrowleft", KeyCode::LeftArrow}, {"arrowright", KeyCode::RightArrow},
    {"del", KeyCode::Delete}, {"ins", KeyCode::Insert}, {"pgup", KeyCode::PageUp}, {"pgdn", KeyCode::PageDown},
    {"pagedn", KeyCode::PageDown}, {"bksp", KeyCode::Backspace},
    {"shift", KeyCode::LeftShift}, {"lshift", KeyCode::LeftShift}, {"rshift", KeyCode::RightShift},
    {"ctrl", KeyCode::LeftControl}, {"control", KeyCode::LeftControl}, {"lctrl", KeyCode::LeftControl},
    {"rctrl", KeyCode::RightControl}, {"leftctrl", KeyCode::LeftControl}, {"rightctrl", KeyCode::RightControl},
    {"alt", KeyCode::LeftAlt}, {"lalt", KeyCode::LeftAlt}, {"ralt", KeyCode::RightAlt},
    {"numlock", KeyCode::Numlock}, {"capslock", KeyCode::CapsLock},
}};

// Lower-case ASCII without blanks, underscores and hyphens: "Left Shift", "left_shift" and
// "LEFTSHIFT" all fold to "leftshift".
std::string foldedKeyName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == ' ' || c == '_' || c == '-') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

}  // namespace

// Tries three readings in turn: a single character, a table name, then an alias. "None" is a valid
// name and yields KeyCode::None, which differs from the empty result for unknown text.
std::optional<KeyCode> parseKeyName(std::string_view name) {
    // A printable character names its own key: "`", "w", "W", "1", " ", "-" (letters by the
    // lower-case letter, the rest by their ASCII code, as the key codes are numbered).
    if (name.size() == 1 && name[0] >= ' ' && name[0] <= '~') {
        char c = name[0];
        // No key has the codes 65 to 90, so "W" (87) must become 119 before the lookup. This
        // branch also has to come before folding, which would reduce " ", "_" and "-" to nothing.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return keyFromNumber(c);
    }
    const std::string folded = foldedKeyName(name);
    // Reached for an empty name and for one made only of separators, such as "--".
    if (folded.empty()) return std::nullopt;
    for (const auto& [code, entry] : kKeyNames) {
        if (text::equalsIgnoringCase(entry, folded)) return code;
    }
    // Aliases are compared exactly, so each must be stored in folded form; one written with a
    // capital or a hyphen would never match.
    for (const auto& [alias, code] : kKeyAliases) {
        if (alias == folded) return code;
    }
    return std::nullopt;
}

std::string keyNameList() {
    std::string out;
    for (const auto& [code, entry] : kKeyNames) {
        // None is left out of the list although parseKeyName accepts it.
        if (code == KeyCode::None) continue;
        if (!out.empty()) out += ", ";
        out += entry;
    }
    return out + ", or a key's own character (\"`\", \"w\", \"1\")";
}

// Searches the table instead of casting, so numbers in the gaps, such as 65 or 297, give no key.
// Zero does give a key: KeyCode::None.
std::optional<KeyCode> keyFromNumber(int number) {
    for (const auto& [code, entry] : kKeyNames) {
        if (static_cast<int>(code) == number) return code;
    }
    return std::nullopt;
}

std::string_view touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// The pointer leads into touches_, so a later touchBegin or beginFrame can invalidate it; look the
// touch up again instead of keeping it.
const Touch* Input::findTouch(int fingerId) const {
    for (const Touch& touch : touches_) {
        if (touch.fingerId == fingerId) return &touch;
    }
    return nullptr;
}

Touch* Input::find(int fingerId) {
    for (Touch& touch : touches_) {
        if (touch.fingerId == fingerId) return &touch;
    }
    return nullptr;
}

void Input::beginFrame() {
    // Removal comes before the held-back ends are applied; the other way round, a tap would vanish
    // without being seen as ended. A tap begun and ended in frame 1 reads Began there, Ended in
    // frame 2, and is gone in frame 3. The overlay mark goes with its touch.
    std::erase_if(touches_, [this](const Touch& touch) {
        const bool over = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (over) taken_.erase(touch.fingerId);
        return over;
    });
    for (Touch& touch : touches_) {
        if (auto pending = endNextFrame_.find(touch.fingerId); pending != endNextFrame_.end()) {
            touch.phase = pending->second;
        } else if (touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Moved) {
            touch.phase = TouchPhase::Stationary;
        }
        touch.deltaPosition = Vec2{};
    }
    endNextFrame_.clear();
    down_.clear();
    up_.clear();
}

void Input::pressKey(KeyCode code) {
    // Repeated presses of a held key stop here, so they neither count as a new press nor reach the
    // observer.
    if (code == KeyCode::None || !held_.insert(code).second) return;
    down_.insert(code);
    // The sets are already updated, so an observer that queries this Input sees the new state.
    // Calling through a copy keeps the running function alive if it installs another.
    if (keyObserver_) {
        const KeyObserver observer = keyObserver_;  // it may replace itself
        observer(code, true);
    }
}

void Input::releaseKey(KeyCode code) {
    // Only a held key can go up. Its entry in down_ stays, which lets a quick press and release
    // show both changes in one frame.
    if (held_.erase(code) == 0) return;
    up_.insert(code);
    if (keyObserver_) {
        const KeyObserver observer = keyObserver_;
        observer(code, false);
    }
}

void Input::takeTouch(int fingerId) {
    // A mark without a touch would not be cleaned up by beginFrame, which erases marks only along
    // with touches.
    if (find(fingerId)) taken_.insert(fingerId);
}

void Input::touchBegin(int fingerId, Vec2 position) {
    // Without this, an end held back for the replaced touch would finish the new one at the next
    // beginFrame.
    endNextFrame_.erase(fingerId);
    taken_.erase(fingerId);  // a new touch with an old id starts untaken
    const Touch fresh{fingerId, TouchPhase::Began, position, Vec2{}};
    if (Touch* existing = find(fingerId)) {
        *existing = fresh;
    } else {
        touches_.push_back(fresh);
    }
}

void Input::touchMove(int fingerId, Vec2 position) {
    Touch* touch = find(fingerId);
    if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) return;
    // A touch with a held-back end still reads Began, so the phase test above does not catch it.
    if (endNextFrame_.contains(fingerId) || position == touch->position) return;
    if (touch->phase != TouchPhase::Began) {
        // Movement adds up over a frame: going from x 10 to 12 and then to 15 gives a delta of 5.
        // Returning to 10 brings the delta back to zero, but the phase stays Moved.
        touch->deltaPosition = touch->deltaPosition + (position - touch->position);
        touch->phase = TouchPhase::Moved;
    }
    touch->position = position;
}

void Input::touchEnd(int fingerId) { finish(fingerId, TouchPhase::Ended); }

void Input::touchCancel(int fingerId) { finish(fingerId, TouchPhase::Canceled); }

// Common end of touchEnd and touchCancel. A touch past Began changes phase at once and stays
// listed until the next beginFrame removes it.
void Input::finish(int fingerId, TouchPhase phase) {
    Touch* touch = find(fingerId);
    if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled) return;
    if (touch->phase == TouchPhase::Began) {
        // try_emplace keeps the first ending, so a cancel that follows an end in the same frame
        // changes nothing.
        endNextFrame_.try_emplace(fingerId, phase);
    } else {
        touch->phase = phase;
    }
}

Input& input() { return *inputSlot(); }

void setInput(std::shared_ptr<Input> input) {
    // The slot is never left null, which input() relies on when it dereferences it. Held keys,
    // touches and the key observer are not carried over to the new Input.
    inputSlot() = input ? std::move(input) : std::make_shared<Input>();
}

}  // namespace engine
