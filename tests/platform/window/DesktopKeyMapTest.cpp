// The table of desktop keys that stand for on-screen widgets.
#include "platform/window/DesktopKeyMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
using namespace engine;

// The lower-case "uparrow" is read as KeyCode::UpArrow, and two keys may share one widget, so the
// three entries give three bindings. widgetFor answers with a pointer that is null for an unbound
// key such as S, which is why the first lookup is asserted before it is dereferenced.
TEST(DesktopKeyMap, ReadsKeysByNameAndFindsTheirWidget) {
    const auto map = DesktopKeyMap::parse(R"({"keys": [{"key": "W", "widget": "ForwardButton"},
        {"key": "uparrow", "widget": "ForwardButton"}, {"key": "Space", "widget": "FireButton"}]})", "keys.json");
    ASSERT_EQ(map.bindings().size(), 3u);
    ASSERT_NE(map.widgetFor(KeyCode::UpArrow), nullptr);
    EXPECT_EQ(*map.widgetFor(KeyCode::UpArrow), "ForwardButton");
    EXPECT_EQ(*map.widgetFor(KeyCode::Space), "FireButton");
    EXPECT_EQ(map.widgetFor(KeyCode::S), nullptr);
}

// Entries are counted from zero: "Escpe" stands in the second entry, so its message says "entry
// 1".
TEST(DesktopKeyMap, MistakesNameTheFileTheEntryAndTheField) {
    struct Case {
        const char* text;
        const char* message;
    };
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
            // Records the failure and carries on, so one accepted text does not hide the results
            // of the cases after it.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& e) {
            // Only the start is compared. For the broken JSON "[" that leaves the wording after
            // "keys.json: " open.
            EXPECT_THAT(e.what(), ::testing::StartsWith(c.message)) << c.text;
        }
    }
}

TEST(DesktopKeyMap, TheShippedTableBindsTheMovementAndFireKeys) {
    const auto map = DesktopKeyMap::load(std::string(GAME_CONTENT_DIR) + "/desktop_keys.json");
    for (KeyCode key : {KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow, KeyCode::Space})
        EXPECT_NE(map.widgetFor(key), nullptr) << keyName(key);
    // The two widget names are compared with each other, not with a fixed name, so the table may
    // rename a widget as long as both keys follow.
    EXPECT_EQ(*map.widgetFor(KeyCode::W), *map.widgetFor(KeyCode::UpArrow));
    EXPECT_EQ(*map.widgetFor(KeyCode::S), *map.widgetFor(KeyCode::DownArrow));
}

}  // namespace
