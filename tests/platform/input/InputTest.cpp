/*
 * Drives an engine::Input by hand, frame by frame, and checks what a reader of it would see. The
 * usual path is to feed key, touch or acceleration events, then read the state they left, then
 * call beginFrame(), which ends the one-frame states and applies whatever was held back. Events
 * fed before the first beginFrame() count as well. The tests of key names and numbers need no
 * Input, because they call free functions. Each Input is local to its test; the shared one behind
 * engine::input() is touched in the last test, which finishes by installing null.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Input;
using engine::KeyCode;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Sends each key through all four conversions, so that the enum, the names and the two reverse
// lookups cannot drift apart unnoticed.
TEST(KeyCodes, NumberedAsThePhoneEngineNumbersThem) {
    struct Case {
        KeyCode code;
        int number;
        const char* name;
    };
    // None is a row like the others: "None" and 0 are found and give KeyCode::None. A caller must
    // therefore tell a None that was found from an empty optional, which means nothing was found.
    for (const Case& c : {Case{KeyCode::None, 0, "None"}, Case{KeyCode::Backspace, 8, "Backspace"},
                          Case{KeyCode::Tab, 9, "Tab"}, Case{KeyCode::Return, 13, "Return"},
                          Case{KeyCode::Escape, 27, "Escape"}, Case{KeyCode::Space, 32, "Space"},
                          Case{KeyCode::Alpha0, 48, "Alpha0"}, Case{KeyCode::BackQuote, 96, "BackQuote"},
                          Case{KeyCode::A, 97, "A"}, Case{KeyCode::W, 119, "W"}, Case{KeyCode::Z, 122, "Z"},
                          Case{KeyCode::Delete, 127, "Delete"}, Case{KeyCode::UpArrow, 273, "UpArrow"},
                          Case{KeyCode::DownArrow, 274, "DownArrow"}, Case{KeyCode::RightArrow, 275, "RightArrow"},
                          Case{KeyCode::LeftArrow, 276, "LeftArrow"}, Case{KeyCode::F1, 282, "F1"},
                          Case{KeyCode::LeftShift, 304, "LeftShift"}, Case{KeyCode::Menu, 319, "Menu"}}) {
        EXPECT_EQ(static_cast<int>(c.code), c.number) << c.name;
        EXPECT_EQ(engine::keyName(c.code), c.name);
        EXPECT_EQ(engine::parseKeyName(c.name), c.code);
        // An empty optional never equals a plain KeyCode, so this fails for a number that is not
        // found as well as for a wrong key.
        EXPECT_EQ(engine::keyFromNumber(c.number), c.code);
    }
}

// "None" in the test's name means an empty optional here, not KeyCode::None.
TEST(KeyCodes, NamesParseIgnoringCaseAndUnknownOnesAreNone) {
    EXPECT_EQ(engine::parseKeyName("escape"), KeyCode::Escape);
    EXPECT_EQ(engine::parseKeyName("w"), KeyCode::W);
    EXPECT_EQ(engine::parseKeyName("BACKQUOTE"), KeyCode::BackQuote);
    EXPECT_FALSE(engine::parseKeyName("Escpe").has_value());
    EXPECT_FALSE(engine::parseKeyName("").has_value());
    // A number without a key must come back empty rather than be cast to an enum value that has no
    // name.
    EXPECT_FALSE(engine::keyFromNumber(1000).has_value());
    EXPECT_FALSE(engine::keyFromNumber(65).has_value());  // upper-case letters have no codes of their own
}

TEST(KeyCodes, CommonSpellingsAndTheCharacterItselfNameTheKey) {
    struct Case {
        const char* name;
        KeyCode code;
    };
    // The rows cover several rules at once: case is ignored, as are a space or underscore between
    // words; a single printable character names its key; and a modifier without a side means the
    // left one, so "Shift" gives LeftShift.
    for (const Case& c : {Case{"`", KeyCode::BackQuote}, Case{"Backtick", KeyCode::BackQuote}, Case{"W", KeyCode::W},
                          Case{"w", KeyCode::W}, Case{"1", KeyCode::Alpha1}, Case{" ", KeyCode::Space},
                          Case{"-", KeyCode::Minus}, Case{"~", KeyCode::Tilde}, Case{"[", KeyCode::LeftBracket},
                          Case{"Esc", KeyCode::Escape}, Case{"Enter", KeyCode::Return}, Case{"Up", KeyCode::UpArrow},
                          Case{"down", KeyCode::DownArrow}, Case{"ArrowLeft", KeyCode::LeftArrow},
                          Case{"Left Shift", KeyCode::LeftShift}, Case{"left_shift", KeyCode::LeftShift},
                          Case{"Shift", KeyCode::LeftShift}, Case{"Ctrl", KeyCode::LeftControl},
                          Case{"Page Up", KeyCode::PageUp}, Case{"Spacebar", KeyCode::Space}}) {
        EXPECT_EQ(engine::parseKeyName(c.name), c.code) << '"' << c.name << '"';
    }
    // Near misses that must not match. " _- " is made only of separators: dropping them leaves an
    // empty name, and it must not pass for Space or Minus, although " " and "-" alone are valid.
    // "\x80" is a byte outside ASCII, negative where char is signed.
    for (const char* unknown : {"``", "\t", "\x80", "Shft", " _- ", "Upp"})
        EXPECT_FALSE(engine::parseKeyName(unknown).has_value()) << '"' << unknown << '"';
}

TEST(KeyCodes, TheListOfValidNamesHoldsEveryNamedKeyButNone) {
    const std::string list = engine::keyNameList();
    for (const char* name : {"Backspace", "Escape", "BackQuote", "W", "Alpha1", "UpArrow", "Menu"})
        EXPECT_NE(list.find(name), std::string::npos) << name;
    EXPECT_EQ(list.find("None"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the list opens with codes 8 and 9.
    EXPECT_EQ(list.rfind("Backspace, Tab, ", 0), 0u) << list;
}

// Three readings are kept apart: keyDown and keyUp mark a change within the current frame, while
// key tells whether the key is held.
TEST(Keys, AKeyIsDownForTheFrameItWentDownOnly) {
    Input input;
    input.beginFrame();
    input.pressKey(KeyCode::Escape);
    EXPECT_TRUE(input.keyDown(KeyCode::Escape));
    EXPECT_TRUE(input.key(KeyCode::Escape));
    EXPECT_TRUE(input.anyKeyDown());
    EXPECT_FALSE(input.keyDown(KeyCode::BackQuote));

    // A new frame clears the marks of change but keeps the held state, so keyDown turns false
    // while key stays true.
    input.beginFrame();
    EXPECT_FALSE(input.keyDown(KeyCode::Escape));
    EXPECT_TRUE(input.key(KeyCode::Escape));
    EXPECT_FALSE(input.anyKeyDown());

    input.pressKey(KeyCode::Escape);  // auto-repeat of a held key is not a new press
    EXPECT_FALSE(input.keyDown(KeyCode::Escape));

    input.beginFrame();
    input.releaseKey(KeyCode::Escape);
    EXPECT_TRUE(input.keyUp(KeyCode::Escape));
    EXPECT_FALSE(input.key(KeyCode::Escape));

    input.beginFrame();
    EXPECT_FALSE(input.keyUp(KeyCode::Escape));
    input.pressKey(KeyCode::Escape);
    EXPECT_TRUE(input.keyDown(KeyCode::Escape));
}

// Both changes are remembered until the next frame although the key is no longer held. Code that
// looks once per frame would otherwise miss a quick tap.
TEST(Keys, PressedAndReleasedWithinOneFrame) {
    Input input;
    input.beginFrame();
    input.pressKey(KeyCode::BackQuote);
    input.releaseKey(KeyCode::BackQuote);
    EXPECT_TRUE(input.keyDown(KeyCode::BackQuote));
    EXPECT_TRUE(input.keyUp(KeyCode::BackQuote));
    EXPECT_FALSE(input.key(KeyCode::BackQuote));
    input.beginFrame();
    EXPECT_FALSE(input.keyDown(KeyCode::BackQuote));
    EXPECT_FALSE(input.keyUp(KeyCode::BackQuote));
}

// There is no beginFrame() here, so a false reading comes from the event having been ignored and
// not from a frame having passed.
TEST(Keys, NoneIsNeverDownAndReleasingAnUnheldKeyIsNothing) {
    Input input;
    input.pressKey(KeyCode::None);
    EXPECT_FALSE(input.keyDown(KeyCode::None));
    EXPECT_FALSE(input.anyKeyDown());
    input.releaseKey(KeyCode::A);
    EXPECT_FALSE(input.keyUp(KeyCode::A));
}

// One frame of a touch as a test expects it.
struct Seen {
    TouchPhase phase;
    Vec2 position;
    Vec2 delta;
};

// Returns void because ASSERT_NE needs that. A missing touch leaves only this helper, before the
// pointer is used, and the calling test goes on.
void expectTouch(const Input& input, int id, const Seen& seen) {
    const Touch* touch = input.findTouch(id);
    ASSERT_NE(touch, nullptr) << "touch " << id;
    EXPECT_EQ(touch->phase, seen.phase) << engine::touchPhaseName(touch->phase);
    EXPECT_EQ(touch->position, seen.position);
    EXPECT_EQ(touch->deltaPosition, seen.delta);
}

TEST(Touches, PhasesAdvanceOverFrames) {
    Input input;
    input.beginFrame();
    input.touchBegin(0, {100, 200});
    expectTouch(input, 0, {TouchPhase::Began, {100, 200}, {0, 0}});

    input.beginFrame();  // not moved: stationary
    expectTouch(input, 0, {TouchPhase::Stationary, {100, 200}, {0, 0}});

    input.beginFrame();
    input.touchMove(0, {110, 195});
    input.touchMove(0, {130, 190});  // two moves in one frame add up
    // The delta is measured from where the frame began: (130, 190) minus (100, 200) is (30, -10),
    // made up of (10, -5) and (20, -5).
    expectTouch(input, 0, {TouchPhase::Moved, {130, 190}, {30, -10}});

    input.beginFrame();  // moved last frame, not this one: stationary, delta reset
    expectTouch(input, 0, {TouchPhase::Stationary, {130, 190}, {0, 0}});

    input.beginFrame();
    input.touchMove(0, {140, 190});
    expectTouch(input, 0, {TouchPhase::Moved, {140, 190}, {10, 0}});

    input.beginFrame();
    input.touchEnd(0);
    expectTouch(input, 0, {TouchPhase::Ended, {140, 190}, {0, 0}});
    // An ended touch is still listed for one frame, so that readers get to see the Ended phase
    // before it disappears.
    EXPECT_EQ(input.touchCount(), 1);

    input.beginFrame();  // ended last frame: gone
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(input.findTouch(0), nullptr);
}

TEST(Touches, MovedThenEndedInOneFrameKeepsItsMovement) {
    Input input;
    // Begun before beginFrame(), so the touch is past its Began frame when it moves and the
    // movement counts as a delta.
    input.touchBegin(1, {0, 0});
    input.beginFrame();
    input.touchMove(1, {5, 5});
    input.touchEnd(1);
    expectTouch(input, 1, {TouchPhase::Ended, {5, 5}, {5, 5}});
    input.touchMove(1, {9, 9});  // an ended touch no longer moves
    expectTouch(input, 1, {TouchPhase::Ended, {5, 5}, {5, 5}});
}

// A touch shows one phase per frame. An end that arrives in the frame of the beginning is
// therefore held back until the next beginFrame(), or readers would never see Began.
TEST(Touches, ATapWithinOneFrameIsSeenAsBeganThenEnded) {
    Input input;
    input.beginFrame();
    input.touchBegin(0, {10, 10});
    input.touchMove(0, {12, 10});  // a touch that began this frame only takes the position
    input.touchEnd(0);
    expectTouch(input, 0, {TouchPhase::Began, {12, 10}, {0, 0}});

    input.beginFrame();
    expectTouch(input, 0, {TouchPhase::Ended, {12, 10}, {0, 0}});

    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(Touches, CanceledLikeEnded) {
    Input input;
    input.touchBegin(0, {1, 1});
    input.touchBegin(1, {2, 2});
    input.touchCancel(1);  // began this frame: canceled next frame
    input.beginFrame();
    input.touchCancel(0);
    // Finger 1 was canceled a frame earlier than finger 0, yet both show Canceled now, because the
    // cancel of finger 1 had to wait for its Began frame to pass.
    expectTouch(input, 0, {TouchPhase::Canceled, {1, 1}, {0, 0}});
    expectTouch(input, 1, {TouchPhase::Canceled, {2, 2}, {0, 0}});
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(Touches, SeveralFingersKeepTheOrderInWhichTheyBegan) {
    Input input;
    input.touchBegin(7, {1, 1});
    input.touchBegin(2, {2, 2});
    input.touchBegin(5, {3, 3});
    input.beginFrame();
    // The middle touch ends. It keeps index 1 for its last frame, then finger 5 moves up from
    // index 2 to 1, so an index does not identify a finger across frames; fingerId does.
    input.touchEnd(2);
    input.touchMove(5, {4, 3});
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.touches()[0].fingerId, 7);
    EXPECT_EQ(input.touches()[1].fingerId, 2);
    EXPECT_EQ(input.touches()[2].fingerId, 5);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Ended);
    EXPECT_EQ(input.touches()[2].phase, TouchPhase::Moved);
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[0].fingerId, 7);
    EXPECT_EQ(input.touches()[1].fingerId, 5);
}

TEST(Touches, NoMovementUnknownFingersAndRestarts) {
    Input input;
    input.touchMove(3, {1, 1});  // unknown: nothing
    input.touchEnd(3);
    EXPECT_EQ(input.touchCount(), 0);

    input.touchBegin(0, {50, 50});
    input.beginFrame();
    input.touchMove(0, {50, 50});  // same position: still stationary
    expectTouch(input, 0, {TouchPhase::Stationary, {50, 50}, {0, 0}});

    input.touchBegin(0, {80, 80});  // the same finger again: a fresh touch
    // The old entry is replaced, not joined by a second one, and the jump from 50 to 80 is not
    // reported as movement.
    expectTouch(input, 0, {TouchPhase::Began, {80, 80}, {0, 0}});
    EXPECT_EQ(input.touchCount(), 1);
}

TEST(Touches, BeginningAgainAfterATapWithinOneFrameIsANewTouch) {
    Input input;
    input.touchBegin(0, {1, 1});
    input.touchEnd(0);
    input.touchBegin(0, {2, 2});  // the pending end belongs to the replaced touch
    input.beginFrame();
    // Had the held-back end survived the restart, the new touch would show Ended here.
    expectTouch(input, 0, {TouchPhase::Stationary, {2, 2}, {0, 0}});
}

// The desktop key table listens here: it must hear each key once per change, whoever feeds it.
TEST(Keys, AnObserverHearsEachChangeOfAKeyOnce) {
    Input input;
    std::vector<std::string> heard;
    input.setKeyObserver([&](KeyCode key, bool down) { heard.push_back(std::string(engine::keyName(key)) + (down ? " down" : " up")); });
    input.pressKey(KeyCode::W);
    input.pressKey(KeyCode::W);  // held already: no change
    input.releaseKey(KeyCode::Space);  // not held: no change
    input.pressKey(KeyCode::None);
    // Starting a frame changes no key, so the observer hears nothing from it, although W is still
    // held.
    input.beginFrame();
    input.releaseKey(KeyCode::W);
    input.releaseKey(KeyCode::W);
    input.pressKey(KeyCode::Space);
    input.releaseKey(KeyCode::Space);
    // Space went down and up after the last beginFrame() and both are here, so changes are
    // reported without waiting for a frame.
    EXPECT_EQ(heard, (std::vector<std::string>{"W down", "W up", "Space down", "Space up"}));
    // An empty function removes the observer; the press of S that follows must add nothing.
    input.setKeyObserver({});
    input.pressKey(KeyCode::S);
    EXPECT_EQ(heard.size(), 4u);
}

TEST(Touches, ATakenTouchStaysTakenUntilItIsGoneAndItsIdStartsUntakenAgain) {
    Input input;
    // Taking an id that has no touch must leave no mark behind for a touch that begins later under
    // that id.
    input.takeTouch(3);  // no such touch
    input.touchBegin(3, {10, 10});
    EXPECT_FALSE(input.touchTaken(3));
    input.touchBegin(4, {20, 20});
    input.takeTouch(3);
    EXPECT_TRUE(input.touchTaken(3));
    EXPECT_FALSE(input.touchTaken(4));
    input.beginFrame();
    input.touchMove(3, {12, 10});
    EXPECT_TRUE(input.touchTaken(3));
    input.touchEnd(3);
    ASSERT_NE(input.findTouch(3), nullptr);
    EXPECT_EQ(input.findTouch(3)->phase, TouchPhase::Ended);
    EXPECT_TRUE(input.touchTaken(3)) << "taken through its last phase";
    input.beginFrame();
    EXPECT_EQ(input.findTouch(3), nullptr);
    input.touchBegin(3, {10, 10});
    EXPECT_FALSE(input.touchTaken(3)) << "a new touch of the same id";
    input.takeTouch(3);
    // The mark belongs to one touch and not to its id, so a restart clears it even when the old
    // touch never ended.
    input.touchBegin(3, {30, 30});  // replaced while live
    EXPECT_FALSE(input.touchTaken(3));
}

TEST(Acceleration, StaysUntilChanged) {
    // Acceleration is a lasting value, not an event: it starts at zero and beginFrame() leaves it
    // alone.
    Input input;
    EXPECT_EQ(input.acceleration(), (engine::Vec3{0, 0, 0}));
    input.setAcceleration({0.5f, -1, 2.3f});
    input.beginFrame();
    EXPECT_EQ(input.acceleration(), (engine::Vec3{0.5f, -1, 2.3f}));
}

TEST(Locator, HoldsTheInstalledInput) {
    auto mine = std::make_shared<Input>();
    mine->pressKey(KeyCode::W);
    engine::setInput(mine);
    EXPECT_TRUE(engine::input().key(KeyCode::W));
    // After null is installed, engine::input() must still return a usable Input, one in which W is
    // not held.
    engine::setInput(nullptr);
    EXPECT_FALSE(engine::input().key(KeyCode::W));
}

}  // namespace
