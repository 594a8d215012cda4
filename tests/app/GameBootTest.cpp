// The shipped game booting as a user starts it: from the boot scene to the menu, with the
// stand-in plug-in on a real JVM or with no Java at all, and a faulty configuration ending the
// run with a failure status.
#include "app/GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

using gametest::GameRun;
using gametest::readFile;
using gametest::runGame;

// Where each needle first occurs, in order; fails the test naming the first one missing.
void expectInOrder(const std::string& text, const std::vector<std::string>& needles) {
    // Each search starts where the last match ended, so one stretch of text cannot serve two
    // needles, and a needle listed twice must occur twice.
    std::size_t at = 0;
    for (const std::string& needle : needles) {
        const std::size_t found = text.find(needle, at);
        // Ends this helper at the first missing needle; the calling test carries on with its own
        // checks.
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << needle << "\n---\n" << text;
        at = found + needle.size();
    }
}

// Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
// "aaa". The needle must not be empty, as that would match at every position.
std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Gives each test an empty folder of its own for the game's data and any made-up configuration,
// while the content itself is read from the shipped folder.
class GameBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the path, and a run that was killed may have left it behind, so it is emptied
        // first.
        root = fs::temp_directory_path() / ("game-boot-" + std::to_string(getpid()));
        fs::remove_all(root);
        data = root / "data";
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string shipped() const { return std::string("--content ") + GAME_CONTENT_DIR + " --data " + data.string(); }

    // A streaming-assets folder holding the shipped vo_project.txt and this vo_builds.txt.
    fs::path streamingAssetsWith(const std::string& buildsText, const std::string& folder = "assets") {
        const fs::path dir = root / folder;
        fs::create_directories(dir);
        // Tests call this repeatedly for the same folder, and without the overwrite option the
        // second copy would throw. Copying again also restores a vo_project.txt that an earlier
        // case replaced.
        fs::copy_file(fs::path(GAME_CONTENT_DIR) / "StreamingAssets" / "vo_project.txt", dir / "vo_project.txt",
                      fs::copy_options::overwrite_existing);
        // Binary mode and truncation leave exactly the given bytes in the file, which matters for
        // input that is malformed on purpose.
        std::ofstream(dir / "vo_builds.txt", std::ios::binary) << buildsText;
        return dir;
    }

    // `data` lies inside `root`, so removing `root` clears both. The game writes game.log and
    // plugin-calls.jsonl into `data`.
    fs::path root, data;
};

TEST_F(GameBootTest, TheShippedGameReachesTheMenuAndThePlugInHearsEveryStep) {
    const GameRun run = runGame("--headless --frames 120 " + shipped());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;

    const std::string calls = readFile(data / "plugin-calls.jsonl");
    expectInOrder(calls, {
        R"("method":"addAdListener","args":[{"type":"java.lang.String","value":"VoEvents"},{"type":"java.lang.String","value":"banner"}])",
        R"("method":"addAdListener","args":[{"type":"java.lang.String","value":"VoEvents"},{"type":"java.lang.String","value":"interstitial"}])",
    });
    // A separate call searches from the start of the text again, so the order between the ad
    // listeners and the application start is left open.
    expectInOrder(calls, {
        R"("method":"onApplicationStart","args":[{"type":"com.fpsgame.engine.DesktopActivity")",
        R"("method":"generateStartSceneEvent","args":[{"type":"int","value":0},{"type":"java.lang.String","value":"SceneCustomCode"}])",
        R"("method":"generateStartSceneEvent","args":[{"type":"int","value":1},{"type":"java.lang.String","value":"menu"}])",
    });
    // The bootstrap makes a manager and its copy; only the admitted one reports a scene, once.
    EXPECT_EQ(count(calls, R"("value":"SceneCustomCode"}])"), 1u) << calls;
    EXPECT_EQ(count(calls, R"("value":"menu"}])"), 1u) << calls;

    const std::string log = readFile(data / "game.log");
    // One line per text resource of Resources/CustomCode, in listing (name) order.
    expectInOrder(log, {"CustomResourceManager: Start plugin: EventManager",
                        "CustomResourceManager: Start plugin: VoAnalyticsLite",
                        "CustomResourceManager: Start plugin: VoEvents",
                        "CustomResourceManager: Start plugin: VoLoggerConsole",
                        "CustomResourceManager: Start plugin: VoSDK"});
    // With the ordered list above, this pins the set to those five: a sixth plug-in would pass the
    // order check but fail here.
    EXPECT_EQ(count(log, "CustomResourceManager: Start plugin: "), 5u) << log;
    EXPECT_EQ(count(log, "VoAnalytics: Event: StartScene, parametr: sceneName=SceneCustomCode, sceneID=0"), 1u) << log;
    EXPECT_EQ(count(log, "VoAnalytics: Event: StartScene, parametr: sceneName=menu, sceneID=1"), 1u) << log;
}

TEST_F(GameBootTest, WithoutJavaEveryPlugInCallFailsQuietlyAndTheGameStillReachesTheMenu) {
    const GameRun run = runGame("--headless --no-java --frames 120 " + shipped());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(data / "plugin-calls.jsonl"));
    const std::string log = readFile(data / "game.log");
    // The manager logs a scene event even when the plug-in call behind it fails, so this line
    // still proves that the menu was reached.
    EXPECT_NE(log.find("sceneName=menu, sceneID=1"), std::string::npos) << log;
}

TEST_F(GameBootTest, AFaultyConfigurationEndsTheRunWithStatusOneAndEveryErrorInBothPlaces) {
    // `text` replaces the named file and `lines` are the starts of the expected error messages; a
    // bare "VoConfigParser: " accepts any message of the parser.
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::string> lines;
    };
    // The first case expects an error for the absent language as well as one for the wrongly typed
    // bundle, so the parser must go on after its first error and close with the summary line.
    const Case cases[] = {
        {"vo_builds.txt", R"({"build_params": [{"bundle": 5}]})",
         {"VoConfigParser: MBuildParams.language = Not found!", "VoConfigParser: MBuildParams.bundle = Incorrect input type!",
          "VoConfigParser: MBuildParams parsing was finished with error(s)!"}},
        {"vo_project.txt", R"({"project_info": {"orientation": 3}})", {"VoConfigParser: "}},
        {"vo_project.txt", "{ not json", {"VoConfigParser: "}},
    };
    for (const Case& c : cases) {
        // Starts from two good files each time, so that only the file overwritten next is at
        // fault.
        const fs::path assets = streamingAssetsWith(
            readFile(fs::path(GAME_CONTENT_DIR) / "StreamingAssets" / "vo_builds.txt"));
        std::ofstream(assets / c.file, std::ios::binary) << c.text;
        // The cases share one data folder; a log left by the previous case could satisfy the
        // searches below.
        fs::remove(data / "game.log");
        // A good configuration reaches the menu within 120 frames in the tests above, so with 300
        // a missing menu line cannot be put down to a short run.
        const GameRun run =
            runGame("--headless --no-java --frames 300 --streaming-assets " + assets.string() + " " + shipped());
        ASSERT_TRUE(run.exited) << c.file << "\n" << run.output;
        EXPECT_EQ(run.status, 1) << c.file << "\n" << run.output;
        const std::string log = readFile(data / "game.log");
        for (const std::string& line : c.lines) {
            EXPECT_NE(run.output.find("[error] " + line), std::string::npos) << line << "\n" << run.output;
            EXPECT_NE(log.find("[error] " + line), std::string::npos) << line << "\n" << log;
        }
        EXPECT_EQ(log.find("sceneName=menu"), std::string::npos) << c.file << ": start-up must not complete\n" << log;
        EXPECT_NE(log.find("game: exit status 1"), std::string::npos) << log;
    }
}

TEST_F(GameBootTest, MessagesFromThePlugInsScriptReachTheAdBridgeOnTheMainThread) {
    const fs::path script = root / "ads.json";
    // Three messages: a well-formed ad event, a text that does not parse, and a message to an
    // object that does not exist. The text of an event is itself JSON inside a JSON string, hence
    // the escaped quotes.
    std::ofstream(script) << R"([
        {"time": 0.1, "object": "VoEvents", "method": "onAdEvent", "text": "{\"bannerType\":\"banner\",\"event\":\"click\"}"},
        {"time": 0.1, "object": "VoEvents", "method": "onAdEvent", "text": "not json at all"},
        {"time": 0.1, "object": "Nobody", "method": "onAdEvent", "text": "{}"}
    ])";
    // The plug-in sends from its own thread on the real clock, so this run uses the real clock too
    // (no --headless) and lasts long enough for everything to have been sent and delivered.
    const GameRun run = runGame("--seconds 2 --plugin-script " + script.string() + " " + shipped());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = readFile(data / "game.log");
    // The rejected text is repeated in the message, which ties the error to the second entry of
    // the script.
    EXPECT_EQ(count(log, "VoEvents: Error Parse Event. json : not json at all"), 1u) << log;
    EXPECT_EQ(count(log, "Error Parse Event"), 1u) << "the well-formed event is read without a word\n" << log;
    EXPECT_NE(log.find("Nobody"), std::string::npos) << "a message to a missing object is reported\n" << log;
}

TEST_F(GameBootTest, TheLocalizationCheckPrintsTheShippedTableForTheGivenLanguage) {
    // Passes no data folder, as the check only reads the content and prints its result to the
    // terminal.
    const GameRun run = runGame("--check-localization --language German --content " + std::string(GAME_CONTENT_DIR));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(R"("language": "German")"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(R"("missing": [])"), std::string::npos) << run.output;

    const GameRun unknown = runGame("--check-localization --language Elvish --content " + std::string(GAME_CONTENT_DIR));
    // An unknown language is a bad argument and gives 2, apart from the 1 of a faulty
    // configuration.
    EXPECT_EQ(unknown.status, 2) << unknown.output;
}

// A public corpus of JSON edge cases (see tests/data/JSONTestSuite/README.md), each given to the
// real executable as vo_builds.txt: every one ends in the reader's messages and exit status 1,
// never in a signal or a hang.
TEST_F(GameBootTest, EveryFileOfTheJsonTestSuiteEndsInTheReadersMessagesAndACleanExit) {
    const fs::path corpus = fs::path(GAME_TESTDATA_DIR) / "JSONTestSuite" / "test_parsing";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory iteration has no set order; sorting makes failures come in the same order on each
    // run.
    std::sort(files.begin(), files.end());
    // Without a fixed count, an empty or partly copied corpus would let the loop pass having
    // checked little or nothing.
    ASSERT_EQ(files.size(), 318u) << "the corpus in " << corpus << " is incomplete";

    for (const fs::path& file : files) {
        const fs::path assets = streamingAssetsWith(readFile(file), "corpus");
        fs::remove(data / "game.log");
        const GameRun run =
            runGame("--headless --no-java --quiet --frames 30 --streaming-assets " + assets.string() + " " + shipped());
        const std::string log = readFile(data / "game.log");
        // Well-formed files of the corpus must fail too, since valid JSON alone is not a valid
        // build configuration. `exited` is checked along with the status so that a run ended by a
        // signal does not pass, and EXPECT lets the loop go on to report every bad file.
        EXPECT_TRUE(run.exited && run.status == 1) << file.filename() << ": status " << run.status << "\n" << log;
        EXPECT_NE(log.find("[error] VoConfigParser: "), std::string::npos) << file.filename() << "\n" << log;
        EXPECT_EQ(log.find("sceneName=menu"), std::string::npos) << file.filename() << " reached the menu";
    }
}

}  // namespace
