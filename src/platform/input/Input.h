#pragma once
// What the player does: keys, touches and the device's acceleration, as the game reads them during
// a frame. Backends (the window's event pump, a phone), input scripts and tests feed it; the game's
// components only read it.
//
//   if (engine::input().keyDown(engine::KeyCode::Escape)) openPauseMenu();
//   for (const engine::Touch& t : engine::input().touches())
//       if (t.phase == engine::TouchPhase::Moved) turn(t.deltaPosition);
//
// Frames. The engine calls beginFrame() once at the start of every frame, before anything feeds
// input for that frame and before any component runs. Feeding changes what the current frame
// reads at once. beginFrame() then does, in this order:
//   1. touches that were Ended or Canceled in the last frame are removed;
//   2. a touch that began and was ended (or canceled) within the last frame becomes Ended (or
//      Canceled) now, so that its Began was seen for one whole frame;
//   3. every other Began or Moved touch becomes Stationary; Stationary stays Stationary;
//   4. every touch's deltaPosition becomes zero;
//   5. "went down / went up this frame" is cleared for every key (held keys stay held).
//
// Keys. pressKey makes a key held and, unless it was already held, "down this frame"; releaseKey
// makes a held key not held and "up this frame". A key pressed and released within one frame reads
// keyDown and keyUp true and key false in that frame. KeyCode::None is never down. A key observer
// (setKeyObserver) hears each of these changes as it happens, whoever feeds the key (a window's
// key events, an input script, a test): the desktop key table (DesktopKeyMap.h) presses on-screen
// widgets through it.
//
// Touches, in pixels with the origin at the bottom left of the screen:
//   touchBegin(id, p)  starts a touch (Began, delta zero); a live touch with the same id is replaced.
//   touchMove(id, p)   moves a live touch: it becomes Moved and deltaPosition grows by the
//                      movement; a touch that began this frame only takes the new position (it
//                      stays Began, delta zero). A move to the same position, or of an unknown or
//                      ending touch, changes nothing.
//   touchEnd(id), touchCancel(id)  end a live touch: it is Ended / Canceled in this frame, or in
//                      the next one when it began in this frame. Unknown ids are ignored.
// touches() lists the live touches in the order in which they began.
//
// A touch that the debug overlay takes (it began on one of the overlay's buttons or windows) is
// marked with takeTouch(id) before the components run; the UI toolkit passes over it, as the
// widgets under an overlay window get no touch on a phone either. The mark lasts as long as the
// touch.
//
// The engine reaches the input in use through engine::input(); the application or a test installs
// another with engine::setInput. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

// Key codes as the phone engine numbers them: printable keys by their ASCII code, letters by the
// lower-case letter, the rest from 256 on.
enum class KeyCode : int {
    None = 0,
    Backspace = 8, Tab = 9, Clear = 12, Return = 13, Pause = 19, Escape = 27, Space = 32,
    Exclaim = 33, DoubleQuote = 34, Hash = 35, Dollar = 36, Percent = 37, Ampersand = 38, Quote = 39,
    LeftParen = 40, RightParen = 41, Asterisk = 42, Plus = 43, Comma = 44, Minus = 45, Period = 46,
    Slash = 47,
    Alpha0 = 48, Alpha1 = 49, Alpha2 = 50, Alpha3 = 51, Alpha4 = 52,
    Alpha5 = 53, Alpha6 = 54, Alpha7 = 55, Alpha8 = 56, Alpha9 = 57,
    Colon = 58, Semicolon = 59, Less = 60, Equals = 61, Greater = 62, Question = 63, At = 64,
    LeftBracket = 91, Backslash = 92, RightBracket = 93, Caret = 94, Underscore = 95, BackQuote = 96,
    A = 97, B = 98, C = 99, D = 100, E = 101, F = 102, G = 103, H = 104, I = 105, J = 106, K = 107,
    L = 108, M = 109, N = 110, O = 111, P = 112, Q = 113, R = 114, S = 115, T = 116, U = 117,
    V = 118, W = 119, X = 120, Y = 121, Z = 122,
    LeftCurlyBracket = 123, Pipe = 124, RightCurlyBracket = 125, Tilde = 126, Delete = 127,
    Keypad0 = 256, Keypad1 = 257, Keypad2 = 258, Keypad3 = 259, Keypad4 = 260,
    Keypad5 = 261, Keypad6 = 262, Keypad7 = 263, Keypad8 = 264, Keypad9 = 265,
    KeypadPeriod = 266, KeypadDivide = 267, KeypadMultiply = 268, KeypadMinus = 269, KeypadPlus = 270,
    KeypadEnter = 271, KeypadEquals = 272,
    UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
    Insert = 277, Home = 278, End = 279, PageUp = 280, PageDown = 281,
    F1 = 282, F2 = 283, F3 = 284, F4 = 285, F5 = 286, F6 = 287, F7 = 288, F8 = 289,
    F9 = 290, F10 = 291, F11 = 292, F12 = 293, F13 = 294, F14 = 295, F15 = 296,
    Numlock = 300, CapsLock = 301, ScrollLock = 302,
    RightShift = 303, LeftShift = 304, RightControl = 305, LeftControl = 306, RightAlt = 307, LeftAlt = 308,
    Menu = 319,
};

// "Escape", "BackQuote", "W", "Alpha1", "UpArrow", ... Parsing ignores ASCII case, blanks,
// underscores and hyphens ("left shift" is LeftShift), takes a printable character for its own key
// ("`" is BackQuote, "1" is Alpha1, "w" is W) and the common other spellings ("Esc", "Enter",
// "Up", "Ctrl", "Backtick", ...), and returns none for an unknown name.
std::string_view keyName(KeyCode code);
std::optional<KeyCode> parseKeyName(std::string_view name);
// The valid key names, comma separated, for an error message about an unknown one.
std::string keyNameList();
// The key with this number, or none when no key has it.
std::optional<KeyCode> keyFromNumber(int number);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

std::string_view touchPhaseName(TouchPhase phase);  // "Began", "Moved", ...

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // pixels, origin bottom left
    Vec2 deltaPosition;  // movement since the start of this frame; zero while Began
};

// Hears a key going down (true) or up (false), once per change of the key's held state.
using KeyObserver = std::function<void(KeyCode key, bool down)>;

class Input {
public:
    // Read by the game.
    bool keyDown(KeyCode code) const { return down_.contains(code); }  // went down this frame
    bool keyUp(KeyCode code) const { return up_.contains(code); }      // went up this frame
    bool key(KeyCode code) const { return held_.contains(code); }      // held now
    bool anyKeyDown() const { return !down_.empty(); }

    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* findTouch(int fingerId) const;
    // The debug overlay took this touch (see above).
    bool touchTaken(int fingerId) const { return taken_.contains(fingerId); }

    Vec3 acceleration() const { return acceleration_; }  // in units of g; zero on a desktop

    // Called by the engine once at the start of each frame (see the rule above).
    void beginFrame();

    // Fed by backends, scripts and tests.
    void pressKey(KeyCode code);
    void releaseKey(KeyCode code);
    void touchBegin(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchEnd(int fingerId);
    void touchCancel(int fingerId);
    void setAcceleration(Vec3 acceleration) { acceleration_ = acceleration; }
    // Marks a live touch as the overlay's; unknown ids are ignored.
    void takeTouch(int fingerId);
    // Installs the observer of key changes (an empty function removes it).
    void setKeyObserver(KeyObserver observer) { keyObserver_ = std::move(observer); }

private:
    Touch* find(int fingerId);
    void finish(int fingerId, TouchPhase phase);

    std::set<KeyCode> held_;
    std::set<KeyCode> down_;
    std::set<KeyCode> up_;
    std::vector<Touch> touches_;
    std::map<int, TouchPhase> endNextFrame_;  // touches ended or canceled in the frame they began
    std::set<int> taken_;                     // touches the overlay took
    KeyObserver keyObserver_;
    Vec3 acceleration_;
};

// The input in use. Never keep the reference across a call of setInput.
Input& input();
// Installs the input in use; nullptr installs a fresh empty one.
void setInput(std::shared_ptr<Input> input);

}  // namespace engine
