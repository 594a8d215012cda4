// The table of desktop keys that stand for on-screen widgets.
#include "platform/window/DesktopKeyMap.h"

#include "platform/input/WidgetPress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
using namespace engine;

// Follows a desktop key from its JSON entry to a finger on the screen. The first tests parse
// tables from text or from a file and look up widgets by key, or check the message of the
// exception a bad table throws. The last one leaves keys out: it installs a handler that places
// widgets, presses them by name and reads the touches that result from the shared input.
TEST(DesktopKeyMap, ReadsKeysByNameAndFindsTheirWidget) {
    // Two keys may share one widget, and "uparrow" finds KeyCode::UpArrow although its case
    // differs.
    const auto map = DesktopKeyMap::parse(R"({"keys": [{"key": "W", "widget": "ForwardButton"},
        {"key": "uparrow", "widget": "ForwardButton"}, {"key": "Space", "widget": "FireButton"}]})", "keys.json");
    ASSERT_EQ(map.bindings().size(), 3u);
    ASSERT_NE(map.widgetFor(KeyCode::UpArrow), nullptr);
    EXPECT_EQ(*map.widgetFor(KeyCode::UpArrow), "ForwardButton");
    EXPECT_EQ(*map.widgetFor(KeyCode::Space), "FireButton");
    EXPECT_EQ(map.widgetFor(KeyCode::S), nullptr);
}

TEST(DesktopKeyMap, MistakesNameTheFileTheEntryAndTheField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages are compared by their start, so the "[" case fixes only the file name and leaves
    // the parser's wording free. Entries count from zero: the misspelt "Escpe" is in the second
    // object and is reported as entry 1.
    for (const Case& c : {
             Case{"[", "keys.json: "},
             Case{R"({"bindings": []})", "keys.json: expected {\"keys\": [...]}"},
             Case{R"({"keys": [{"key": "W", "widget": "A"}, {"key": "Escpe", "widget": "B"}]})",
                  "keys.json: entry 1: \"key\": unknown key name \"Escpe\""},
             Case{R"({"keys": [{"key": "W"}]})", "keys.json: entry 0: \"widget\": expected a widget name"},
             Case{R"({"keys": [{"key": 119, "widget": "A"}]})", "keys.json: entry 0: \"key\": expected a key name"},
             Case{R"({"keys": [3]})", "keys.json: entry 0: expected an object"},
         }) {
        try {
            DesktopKeyMap::parse(c.text, "keys.json");
            // A non-fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith(c.message)) << c.text;
        }
    }
}

// A game's table as the game reads it (the fixture game's: its level's two buttons).
TEST(DesktopKeyMap, AGamesTableBindsItsKeysToItsLevelButtons) {
    const auto map = DesktopKeyMap::load(std::string(GAME_CONTENT_DIR) + "/desktop_keys.json");
    ASSERT_NE(map.widgetFor(KeyCode::F), nullptr);
    ASSERT_NE(map.widgetFor(KeyCode::G), nullptr);
    EXPECT_EQ(*map.widgetFor(KeyCode::F), "Finish");
    EXPECT_EQ(*map.widgetFor(KeyCode::G), "GiveUp");
    EXPECT_EQ(map.widgetFor(KeyCode::W), nullptr);
}

TEST(PressWidgetsWithTouches, AKeyHeldIsAFingerOnTheWidgetsCentreAndAMissingWidgetIsNotPressed) {
    setInput(nullptr);
    pressWidgetsWithTouches([](std::string_view widget) {
        WidgetPlace place;
        if (widget == "Forward")
            place.centre = {92, 210};
        else if (widget == "Fire")
            place.centre = {1173, 115};
        else
            place.problem = "no active widget \"" + std::string(widget) + "\"";
        // A place with a problem text makes pressWidget return false, as "Backward" shows below.
        return place;
    });
    Input& in = input();
    in.beginFrame();
    EXPECT_TRUE(pressWidget("Forward", true));
    EXPECT_TRUE(pressWidget("Fire", true));
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touches()[0].position, (Vec2{92, 210}));
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[1].position, (Vec2{1173, 115}));
    EXPECT_NE(in.touches()[0].fingerId, in.touches()[1].fingerId);
    in.beginFrame();
    // No new press is made here: beginFrame alone turns a Began touch into a Stationary one.
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary) << "held";
    EXPECT_TRUE(pressWidget("Forward", false));
    // Found by finger id, since the released touch stays listed as Ended until the next beginFrame
    // drops it. That leaves 2 - 1 = 1 touch.
    EXPECT_EQ(in.findTouch(in.touches()[0].fingerId)->phase, TouchPhase::Ended);
    EXPECT_FALSE(pressWidget("Forward", false)) << "released once";
    EXPECT_FALSE(pressWidget("Backward", true)) << "not on this screen";
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 1) << "only the fire finger is still down";
    // The handler and the input are global, so they are cleared for whichever test runs next.
    setWidgetPressHandler({});
    setInput(nullptr);
}

}  // namespace
