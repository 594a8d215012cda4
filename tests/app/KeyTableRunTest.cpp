// The desktop key table in a headless run: an input script's keys press the widgets the content's
// desktop_keys.json binds them to, as a window's keys do, so that scripts test the table and steer
// without touches at pixel positions.
#include "GameProcess.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class KeyTableRun : public ::testing::Test {
protected:
    // The shipped content with this key table.
    void content(const std::string& keys) {
        fs::remove_all(folder / "content");
        fs::remove_all(folder / "data");
        fs::copy(GAME_CONTENT_DIR, folder / "content", fs::copy_options::recursive);
        std::ofstream(folder / "content/desktop_keys.json") << keys;
    }
    gametest::GameRun run(const std::string& script) {
        std::ofstream(folder / "script.json") << script;
        return gametest::runGame("--headless --no-java --quiet --content " + (folder / "content").string() + " --data " +
                                 (folder / "data").string() + " --script " + (folder / "script.json").string());
    }
    std::string log() const { return gametest::readFile(folder / "data/game.log"); }

    engine::test::TempFolder folder{"key-table-run"};
};

TEST_F(KeyTableRun, ScriptKeysPressTheWidgetsTheTableBindsThemTo) {
    struct Case {
        const char* what;
        std::string keys;    // the content's table
        std::string events;  // the script's events from 3 s on
        const char* pressed; // what the run logs when the widget was pressed
    };
    for (const Case& c : {
             Case{"a key held and let go clicks the button", R"({"keys": [{"key": "W", "widget": "Settings"}]})",
                  R"({"time": 3, "keyDown": "W"}, {"time": 3.5, "keyUp": "W"})", "nameButton=Settings"},
             Case{"a key tapped", R"({"keys": [{"key": "Space", "widget": "Play"}]})", R"({"time": 3, "key": "Space"})",
                  "sceneName=level1"},
             Case{"a key by its number", R"({"keys": [{"key": "S", "widget": "Settings"}]})", R"({"time": 3, "key": 115})",
                  "nameButton=Settings"},
         }) {
        SCOPED_TRACE(c.what);
        content(c.keys);
        const auto result = run("[" + c.events + R"(, {"time": 5, "quit": 0}])");
        ASSERT_TRUE(result.exited) << result.output;
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_THAT(log(), HasSubstr(c.pressed));
    }
}

TEST_F(KeyTableRun, AKeyTheTableDoesNotBindIsOnlyAKey) {
    content(R"({"keys": [{"key": "W", "widget": "Settings"}]})");
    const auto result = run(R"([{"time": 3, "key": "Q"}, {"time": 3.5, "key": "Escape"}, {"time": 5, "quit": 0}])");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(log(), Not(HasSubstr("nameButton=Settings")));
}

TEST_F(KeyTableRun, AKeyWhoseWidgetIsNotOnTheScreenPressesNothingAndTheRunGoesOn) {
    // The shipped table binds W to the level's Forward button, which the menu does not have.
    content(gametest::readFile(fs::path(GAME_CONTENT_DIR) / "desktop_keys.json"));
    const auto result = run(R"([{"time": 3, "keyDown": "W"}, {"time": 3.5, "keyUp": "W"}, {"time": 4, "quit": 0}])");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(log(), Not(HasSubstr("nameButton=")));
}

}  // namespace
