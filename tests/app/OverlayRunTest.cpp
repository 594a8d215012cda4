// The debug overlay through the game executable: a copy of the shipped content with the log
// console (or the ad debug panel) switched on in the boot scene, driven by an input script; the
// run writes what the overlay drew in its last frame (--gui-record), and in a window a screenshot.
#include "GameProcess.h"
#include "platform/gui/Gui.h"
#include "platform/json/Json.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test works inside one temporary folder. content() has to run first, because it makes the
// copy that run() points the game at; run() then writes the script, starts the game and leaves
// record.jsonl behind. record() turns that file back into Drawn values, and consoleLines() and
// consoleShown() are filters over it, so they mean something only after a run.
struct Drawn {
    std::string kind, text;
    std::vector<double> rect;
    int window = -1;
};

class OverlayRun : public ::testing::Test {
protected:
    // The shipped content with these boot-scene fields changed.
    void content(const std::vector<std::pair<std::string, std::string>>& changes) {
        // The edits below go to the copy, not to the shipped content. The copy has no overwrite
        // option, so a second call in the same test would throw on files that are already there.
        fs::copy(GAME_CONTENT_DIR, folder / "content", fs::copy_options::recursive);
        const fs::path boot = folder / "content/scenes/SceneCustomCode.json";
        std::string text = gametest::readFile(boot);
        // Replacements are plain text, applied in turn, each to the first match only, so `from`
        // must have the file's exact spacing. The assertion inside needs a void function and
        // leaves content() before the file is rewritten.
        for (const auto& [from, to] : changes) {
            const auto at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::ofstream(boot) << text;
    }
    gametest::GameRun run(const std::string& script, const std::string& extra = "--headless") {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the game starts.
        std::ofstream(folder / "script.json") << script;
        return gametest::runGame(extra + " --no-java --quiet --content " + (folder / "content").string() + " --data " +
                                 (folder / "data").string() + " --script " + (folder / "script.json").string() +
                                 " --gui-record " + (folder / "record.jsonl").string());
    }
    // Gives the items in file order, one JSON object per line. A file that is absent or empty
    // gives an empty vector.
    std::vector<Drawn> record() const {
        std::vector<Drawn> out;
        std::ifstream in(folder / "record.jsonl");
        for (std::string line; std::getline(in, line);) {
            const auto v = engine::json::parse(line);
            // The lookups are dereferenced unchecked: a line needs kind, text, window and rect.
            Drawn d{v.find("kind")->asString(), v.find("text")->asString(), {}, static_cast<int>(v.find("window")->asNumber())};
            for (const auto& n : v.find("rect")->items()) d.rect.push_back(n.asNumber());
            out.push_back(d);
        }
        return out;
    }
    std::vector<std::string> consoleLines() const {
        std::vector<std::string> out;
        for (const Drawn& d : record())
            if (d.kind == "Label" && d.window == 123456) out.push_back(d.text);
        return out;
    }
    // Looks for the window by its text, so a console with no rows yet still counts as shown.
    bool consoleShown() const {
        for (const Drawn& d : record())
            if (d.kind == "Window" && d.text == "VoLoggerConsole") return true;
        return false;
    }

    engine::test::TempFolder folder{"overlay-run"};
};

const std::pair<std::string, std::string> kConsoleOn{R"("enableLogConsole": false)", R"("enableLogConsole": true)"};

// The console starts open, so the press at 1 hides it and the press at 2 brings it back before the
// quit at 3. The expected lines are whole labels, spelled as the game prints them.
TEST_F(OverlayRun, TheConsoleHiddenAndOpenedAgainByBackQuoteShowsTheBootsLines) {
    content({kConsoleOn});
    const auto result = run(R"([{"time": 1, "key": "BackQuote"}, {"time": 2, "key": "BackQuote"}, {"time": 3, "quit": 0}])");
    ASSERT_TRUE(result.exited) << result.output;
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(consoleShown());
    EXPECT_THAT(consoleLines(), testing::Contains("VoAnalytics: Event: StartScene, parametr: sceneName=menu, sceneID=1"));
    EXPECT_THAT(consoleLines(), testing::Contains("VoEvents: HandleNewSceneEvent"));
}

TEST_F(OverlayRun, OneBackQuoteHidesTheConsole) {
    content({kConsoleOn});
    const auto result = run(R"([{"time": 1, "key": "BackQuote"}, {"time": 2, "quit": 0}])");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(consoleShown());
}

// Comparing whole labels makes the count exact: 0 would be a lost line, 2 one that was added
// twice. The quit comes half a second after the second line, which leaves frames to draw both.
TEST_F(OverlayRun, ALineFromAnotherThreadAppearsOnce) {
    content({kConsoleOn});
    const auto result = run(R"([{"time": 1, "logFromThread": "a line from a worker thread"},
                                {"time": 1.5, "log": "a line from the main thread"}, {"time": 2, "quit": 0}])");
    ASSERT_EQ(result.status, 0) << result.output;
    const auto lines = consoleLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a line from a worker thread"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a line from the main thread"), 1);
}

// With no changes the copy keeps the shipped settings, and the key press shows that BackQuote
// cannot open a console that is switched off.
TEST_F(OverlayRun, WithTheConsoleOffNothingIsDrawn) {
    content({});
    const auto result = run(R"([{"time": 1, "key": "BackQuote"}, {"time": 1.5, "quit": 0}])");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(record().empty());
}

}  // namespace
