// `game --check-content` on a copy of the shipped content with one fault put in: the first fault
// is one line naming the file, the line and the field, and status 1; clean content is status 0.
// And what a player meets when a scene is broken: an error line naming the same, and the game
// going on in the scene it was in.
#include "app/GameProcess.h"
#include "platform/input/Input.h"
#include "platform/json/Json.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
namespace fs = std::filesystem;
namespace json = engine::json;

using gametest::GameRun;
using gametest::readFile;
using gametest::runGame;
using ::testing::HasSubstr;

// A copy of the shipped content that a case may break.
class BrokenContent {
public:
    // `folder_` is a member, so it exists before this body runs. The target "content" is not there
    // yet, so `fs::copy` creates it and puts the shipped files straight into it, not into a
    // further subfolder. A failed copy throws, which ends the test before any game is started.
    BrokenContent() { fs::copy(GAME_CONTENT_DIR, dir(), fs::copy_options::recursive); }
    // The same path goes to the game as `--content` and into the expected error texts, so both
    // sides spell the file names alike.
    fs::path dir() const { return folder_.path() / "content"; }

    // Adds an object to the end of a scene and writes it out indented; returns the line on which
    // `marker` (a text inside the new object) stands in the written file.
    std::size_t addObject(const std::string& scene, const std::string& objectJson, const std::string& marker) {
        // The scene is read from the copy on each call, so a second call for the same scene builds
        // on the first. The root must have an "objects" array, because the result of `find` is
        // used directly.
        const fs::path file = dir() / "scenes" / (scene + ".json");
        json::Value root = json::parse(readFile(file));
        root.find("objects")->push(json::parse(objectJson));
        write(file, json::write(root, 2));
        // The line is counted in the text read back after the write, since indenting moves the
        // lines away from where they stood in the shipped file. This is the file the game will
        // read and report on.
        return lineOf(readFile(file), marker);
    }
    // Changes a template with `change` and writes it out indented; returns the line of `marker`.
    std::size_t changeTemplate(const std::string& name, const std::function<void(json::Value&)>& change, const std::string& marker) {
        // Works as `addObject` does, but `change` may edit any part of the template. The marker's
        // last occurrence counts, so the same text must not appear again further down than the
        // edited part.
        const fs::path file = dir() / "templates" / (name + ".json");
        json::Value root = json::parse(readFile(file));
        change(root);
        write(file, json::write(root, 2));
        return lineOf(readFile(file), marker);
    }
    // Replaces the whole file. Binary mode keeps each '\n' as written, and the temporary stream
    // closes at the end of the statement, so the text is complete on disk before it is read back
    // or a game is started.
    void write(const fs::path& file, const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }

    // Turns a text position into a line number that starts at 1: the newlines before the marker,
    // plus one. In "a\nb\nX" the marker "X" is at offset 4 with two newlines before it, so the
    // result is 3.
    static std::size_t lineOf(const std::string& text, const std::string& marker) {
        // Searches from the end because new objects are appended: shipped objects may hold the
        // same text, such as "prefab", earlier in the file. If the marker occurs twice in the new
        // object, the later one counts.
        const std::size_t at = text.rfind(marker);
        EXPECT_NE(at, std::string::npos) << marker;
        return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
    }

private:
    engine::test::TempFolder folder_{"content-check"};
};

// The check gets the content folder and nothing else; the options for headless running, frames and
// saved data belong to the runs further down that really play.
GameRun checkContent(const fs::path& content) { return runGame("--check-content --content " + content.string()); }

TEST(ContentCheck, TheShippedContentIsCleanAndSaysWhatWasRead) {
    const GameRun run = checkContent(GAME_CONTENT_DIR);
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    // `MatchesRegex` has to match the whole output, so one extra line of any kind fails the test.
    // The number of scenes is fixed at 5 and must be changed here when a scene is added or
    // removed, while templates and resources may vary in number.
    EXPECT_THAT(run.output, ::testing::MatchesRegex("content check: 5 scenes, [0-9]+ templates, [0-9]+ resources: no faults\n"));
}

// One way to break the content. The name also becomes the end of the test's name, so it must be
// unique and may hold only characters that GoogleTest allows there.
struct Fault {
    const char* name;
    // Puts the fault into the content; returns what the error line must hold after "content check: ".
    std::function<std::string(BrokenContent&)> put;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Fault`.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class ContentCheckFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ContentCheckFaults, TheFirstFaultIsOneLineNamingFileLineAndFieldAndStatusOne) {
    BrokenContent content;
    // This call both breaks the copy and builds the expected text, so it must come before the
    // check is run. The line numbers in the text are known only once the broken file has been
    // written.
    const std::string expected = GetParam().put(content);
    const GameRun run = checkContent(content.dir());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 1) << run.output;
    // Compares the entire output, so a second reported fault or a stray log line fails the case.
    // The prefix and the final newline are added here; the cases return only what stands between
    // them.
    EXPECT_EQ(run.output, "content check: " + expected + "\n");
}

// The table only stores the functions. Each runs inside its own test with a fresh `BrokenContent`,
// so the faults never meet in one copy and a case can be added without touching the others.
INSTANTIATE_TEST_SUITE_P(
    Faults, ContentCheckFaults,
    ::testing::Values(
        Fault{"WrongKindInTheLastLevel",
              [](BrokenContent& c) {
                  // The marker includes the quotes, so it matches the value "round" and not a
                  // longer word that contains it. The error is expected on the line of the field,
                  // not on the line where the object begins.
                  const std::size_t line = c.addObject(
                      "level2", R"({"name": "Sign", "components": [{"type": "UISprite", "fields": {"cornerRadius": "round"}}]})",
                      "\"round\"");
                  return (c.dir() / "scenes" / "level2.json").string() + ": line " + std::to_string(line) +
                         ": object \"Sign\": component \"UISprite\": field \"cornerRadius\": expected number, got string";
              }},
        Fault{"UnknownComponentInTheMenu",
              [](BrokenContent& c) {
                  // Here the fault is the type name itself, so the marker is that name and the
                  // expected message stops at the type, with no field after it.
                  const std::size_t line =
                      c.addObject("menu", R"({"name": "Odd", "components": [{"type": "NoSuchThing"}]})", "NoSuchThing");
                  return (c.dir() / "scenes" / "menu.json").string() + ": line " + std::to_string(line) +
                         ": object \"Odd\": unknown component type \"NoSuchThing\"";
              }},
        Fault{"MissingImage",
              [](BrokenContent& c) {
                  // The value has the right kind, a string, but names nothing. The message must
                  // end with the `Resources` folder of the copy, which shows that the image was
                  // looked for under `--content`.
                  const std::size_t line = c.addObject(
                      "level2", R"({"name": "Badge", "components": [{"type": "UISprite", "fields": {"image": "UI/no-such-image"}}]})",
                      "UI/no-such-image");
                  return (c.dir() / "scenes" / "level2.json").string() + ": line " + std::to_string(line) +
                         ": object \"Badge\": component \"UISprite\": field \"image\": no image resource \"UI/no-such-image\" under " +
                         (c.dir() / "Resources").string();
              }},
        Fault{"BrokenTemplateNoSceneNames",
              [](BrokenContent& c) {
                  const fs::path file = c.dir() / "templates" / "Aaa.json";
                  c.write(file, "{\"name\": \"Aaa\",\n \"tag\": \"Untagged\",\n \"scael\": [1, 1, 1]}\n");
                  return file.string() + ": line 3: object \"Aaa\": unknown key \"scael\" (did you mean \"scale\"?)";
              }},
        Fault{"MissingTemplateNamedByALevel",
              [](BrokenContent& c) {
                  // The fault is reported where the template is named, in the scene, and the path
                  // of the absent file follows only in brackets.
                  const std::size_t line = c.addObject(
                      "level1",
                      R"({"name": "Placer", "components": [{"type": "TemplatePlacer", "fields": {"prefab": {"template": "NoSuchMenu"}}}]})",
                      "\"prefab\"");
                  return (c.dir() / "scenes" / "level1.json").string() + ": line " + std::to_string(line) +
                         ": object \"Placer\": component \"TemplatePlacer\": field \"prefab\": template \"NoSuchMenu\" not found (" +
                         (c.dir() / "templates" / "NoSuchMenu.json").string() + ")";
              }},
        Fault{"AnObjectThatPlacesItself",
              [](BrokenContent& c) {
                  // A plain string in "prefab" names an object of the same scene, whereas an
                  // object with "template" names a template. "Loop" is both the name and the value
                  // here, so the key serves as the marker.
                  const std::size_t line = c.addObject(
                      "level1", R"({"name": "Loop", "components": [{"type": "TemplatePlacer", "fields": {"prefab": "Loop"}}]})",
                      "\"prefab\"");
                  return (c.dir() / "scenes" / "level1.json").string() + ": line " + std::to_string(line) +
                         ": object \"Loop\": component \"TemplatePlacer\": field \"prefab\": placement cycle: \"Loop\" places "
                         "\"Loop\", then \"Loop\" places \"Loop\" again, without end";
              }},
        Fault{"TwoObjectsThatPlaceEachOther",
              [](BrokenContent& c) {
                  // Appending the second object leaves the lines of the first as they were.
                  const std::size_t line = c.addObject(
                      "level2", R"({"name": "Ping", "components": [{"type": "TemplatePlacer", "fields": {"prefab": "Pong"}}]})",
                      "\"Pong\"");
                  // The returned line is not needed, because the cycle is reported at Ping, the
                  // first of the two in the file. The message follows it round from there: Ping to
                  // Pong, Pong to Ping, and then Ping to Pong again.
                  c.addObject("level2", R"({"name": "Pong", "components": [{"type": "TemplatePlacer", "fields": {"prefab": "Ping"}}]})",
                              "\"Ping\"");
                  return (c.dir() / "scenes" / "level2.json").string() + ": line " + std::to_string(line) +
                         ": object \"Ping\": component \"TemplatePlacer\": field \"prefab\": placement cycle: \"Ping\" places "
                         "\"Pong\", then \"Pong\" places \"Ping\", then \"Ping\" places \"Pong\" again, without end";
              }},
        Fault{"AChildOfTheGameMenuThatPlacesTheGameMenu",
              [](BrokenContent& c) {
                  // The placer sits on a child, so the message names it by its path,
                  // "GameMenu/Again". Every copy of the template would bring another such child,
                  // which is why no scene has to be changed for the fault to exist.
                  const std::size_t line = c.changeTemplate(
                      "GameMenu",
                      [](json::Value& root) {
                          root.find("children")->push(json::parse(
                              R"({"name": "Again", "components": [{"type": "TemplatePlacer", "fields": {"prefab": {"template": "GameMenu"}}}]})"));
                      },
                      "\"prefab\"");
                  return (c.dir() / "templates" / "GameMenu.json").string() + ": line " + std::to_string(line) +
                         ": object \"GameMenu/Again\": component \"TemplatePlacer\": field \"prefab\": placement cycle: "
                         "\"GameMenu/Again\" of template \"GameMenu\" places template \"GameMenu\", then \"GameMenu/Again\" of "
                         "template \"GameMenu\" places template \"GameMenu\" again, without end";
              }},
        Fault{"AMusicTrackThatPlacesItself",
              [](BrokenContent& c) {
                  const std::size_t line = c.changeTemplate(
                      "MusicTrack",
                      [](json::Value& root) {
                          // The placer is added to the template's own components, not to a child,
                          // so the message speaks of the template "MusicTrack" and has no path
                          // with a slash.
                          root.find("components")->push(
                              json::parse(R"({"type": "TemplatePlacer", "fields": {"prefab": {"template": "MusicTrack"}}})"));
                      },
                      "\"prefab\"");
                  return (c.dir() / "templates" / "MusicTrack.json").string() + ": line " + std::to_string(line) +
                         ": object \"MusicTrack\": component \"TemplatePlacer\": field \"prefab\": placement cycle: template "
                         "\"MusicTrack\" places template \"MusicTrack\", then template \"MusicTrack\" places template "
                         "\"MusicTrack\" again, without end";
              }},
        Fault{"ACountPastItsLimit",
              [](BrokenContent& c) {
                  // The number fits a signed 32-bit integer, so it is refused for passing the
                  // field's limit of 1000 and not for being unreadable as a count.
                  const std::size_t line = c.addObject(
                      "level1", R"({"name": "Spinner", "components": [{"type": "UISprite", "fields": {"spinnerDots": 2147483647}}]})",
                      "2147483647");
                  return (c.dir() / "scenes" / "level1.json").string() + ": line " + std::to_string(line) +
                         ": object \"Spinner\": component \"UISprite\": field \"spinnerDots\": 2147483647 is more than the limit of "
                         "1000";
              }},
        Fault{"ASizePastItsLimit",
              [](BrokenContent& c) {
                  const std::size_t line = c.addObject(
                      "menu", R"({"name": "Huge", "components": [{"type": "UILabel", "fields": {"fontSize": 100000000}}]})", "100000000");
                  return (c.dir() / "scenes" / "menu.json").string() + ": line " + std::to_string(line) +
                         ": object \"Huge\": component \"UILabel\": field \"fontSize\": 100000000 is more than the limit of 1000";
              }},
        // A number in place of a name stands only for a value that has a name.
        Fault{"ColliderShapeOutOfRange",
              [](BrokenContent& c) {
                  // The marker is only two digits and could well occur elsewhere in the scene; it
                  // works because the new object comes last. Valid numbers for this field are 0 to
                  // 2.
                  const std::size_t line = c.addObject(
                      "level1", R"({"name": "Crate", "components": [{"type": "Collider", "fields": {"shape": 99}}]})", "99");
                  return (c.dir() / "scenes" / "level1.json").string() + ": line " + std::to_string(line) +
                         ": object \"Crate\": component \"Collider\": field \"shape\": unknown value 99 (one of: box (0), "
                         "sphere (1), capsule (2))";
              }},
        Fault{"ColliderShapeNegative",
              [](BrokenContent& c) {
                  // Covers the lower end of the same field: a negative number must be refused like
                  // one that is too large, and the message must keep its sign.
                  const std::size_t line = c.addObject(
                      "level2", R"({"name": "Crate", "components": [{"type": "Collider", "fields": {"shape": -1}}]})", "-1");
                  return (c.dir() / "scenes" / "level2.json").string() + ": line " + std::to_string(line) +
                         ": object \"Crate\": component \"Collider\": field \"shape\": unknown value -1 (one of: box (0), "
                         "sphere (1), capsule (2))";
              }},
        Fault{"ColliderBodyOutOfRange",
              [](BrokenContent& c) {
                  // A lone 7 would be a poor marker, so the key is used instead. That gives the
                  // right line because the indented output keeps a key and its plain value
                  // together.
                  const std::size_t line = c.addObject(
                      "level2", R"({"name": "Crate", "components": [{"type": "Collider", "fields": {"body": 7}}]})", "\"body\"");
                  return (c.dir() / "scenes" / "level2.json").string() + ": line " + std::to_string(line) +
                         ": object \"Crate\": component \"Collider\": field \"body\": unknown value 7 (one of: static (0), "
                         "moved (1), blocked (2))";
              }},
        Fault{"MeshShapeOutOfRange",
              [](BrokenContent& c) {
                  // This field shares its name with the one on `Collider` but has its own list of
                  // six names, 0 to 5. The value 6 is the first one past the end, so a check that
                  // is off by one would show here.
                  const std::size_t line = c.addObject(
                      "level1", R"({"name": "Rock", "components": [{"type": "MeshRenderer", "fields": {"shape": 6}}]})", "\"shape\"");
                  return (c.dir() / "scenes" / "level1.json").string() + ": line " + std::to_string(line) +
                         ": object \"Rock\": component \"MeshRenderer\": field \"shape\": unknown value 6 (one of: box (0), "
                         "sphere (1), capsule (2), cylinder (3), plane (4), quad (5))";
              }},
        Fault{"LabelAlignmentOutOfRange",
              [](BrokenContent& c) {
                  const std::size_t line = c.addObject(
                      "menu", R"({"name": "Note", "components": [{"type": "UILabel", "fields": {"alignment": 3}}]})", "\"alignment\"");
                  return (c.dir() / "scenes" / "menu.json").string() + ": line " + std::to_string(line) +
                         ": object \"Note\": component \"UILabel\": field \"alignment\": unknown value 3 (one of: Left (0), "
                         "Center (1), Right (2))";
              }},
        Fault{"SpriteAspectRatioSourceOutOfRange",
              [](BrokenContent& c) {
                  const std::size_t line = c.addObject(
                      "menu", R"({"name": "Logo", "components": [{"type": "UISprite", "fields": {"aspectRatioSource": 4}}]})",
                      "\"aspectRatioSource\"");
                  return (c.dir() / "scenes" / "menu.json").string() + ": line " + std::to_string(line) +
                         ": object \"Logo\": component \"UISprite\": field \"aspectRatioSource\": unknown value 4 (one of: "
                         "Free (0), BasedOnWidth (1), BasedOnHeight (2))";
              }},
        Fault{"ToggleKeyThatIsNoKey",
              [](BrokenContent& c) {
                  // The list of key names is asked from the engine when the case runs, so a new
                  // key does not break this test. The field also takes plain numbers, but only
                  // those that belong to a key.
                  const std::size_t line = c.addObject(
                      "menu", R"({"name": "Console", "components": [{"type": "VoLoggerConsole", "fields": {"toggleKey": 99999}}]})",
                      "99999");
                  return (c.dir() / "scenes" / "menu.json").string() + ": line " + std::to_string(line) +
                         ": object \"Console\": component \"VoLoggerConsole\": field \"toggleKey\": unknown key number 99999 "
                         "(a key's number, or one of: " + engine::keyNameList() + ")";
              }},
        Fault{"NotJson",
              [](BrokenContent& c) {
                  const fs::path file = c.dir() / "scenes" / "level2.json";
                  c.write(file, "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",}\n]}\n");
                  return file.string() + ": line 3, column 16: not valid JSON: syntax error while parsing object key - unexpected '}'; expected string literal";
              }}),
    [](const ::testing::TestParamInfo<Fault>& p) { return std::string(p.param.name); });

// Without the check, the player reaches the broken scene: the boot moves on to a menu whose file
// is broken, which is one error line naming the file, the line and the field; the boot scene
// stays, and the run ends as it would have.
TEST(BrokenScene, IsAnErrorLineNamingFileLineAndFieldAndTheOldSceneStays) {
    BrokenContent content;
    const std::size_t line = content.addObject(
        "menu", R"({"name": "Sign", "components": [{"type": "UISprite", "fields": {"cornerRadius": "round"}}]})", "\"round\"");
    engine::test::TempFolder data{"broken-scene-data"};
    // No scene is asked for by name, so the failed menu must not change the status: it stays 0.
    // The runs with `--scene` further down expect 1 for the same fault.
    const GameRun run =
        runGame("--headless --no-java --frames 30 --content " + content.dir().string() + " --data " + data.path().string());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("[error] Scene 'menu' failed to load: " + (content.dir() / "scenes" / "menu.json").string() +
                                      ": line " + std::to_string(line) +
                                      ": object \"Sign\": component \"UISprite\": field \"cornerRadius\": expected number, got string"));
    EXPECT_THAT(run.output, HasSubstr("CustomResourceManager: Start plugin: "));  // the boot scene ran
}

// A scene whose placements never end is refused like any broken scene: the game goes on in the
// scene it was in instead of copying until the stack or the memory runs out.
TEST(BrokenScene, APlacementCycleIsAnErrorLineAndTheOldSceneStays) {
    // The text is matched only as far as "placement cycle: ", since the wording of the steps is
    // covered by the `ContentCheckFaults` cases. What matters here is that loading gives up and
    // the run still exits with status 0.
    BrokenContent content;
    const std::size_t line = content.addObject(
        "menu", R"({"name": "Loop", "components": [{"type": "TemplatePlacer", "fields": {"prefab": "Loop"}}]})", "\"prefab\"");
    engine::test::TempFolder data{"cycle-scene-data"};
    const GameRun run =
        runGame("--headless --no-java --frames 30 --content " + content.dir().string() + " --data " + data.path().string());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("[error] Scene 'menu' failed to load: " + (content.dir() / "scenes" / "menu.json").string() +
                                      ": line " + std::to_string(line) +
                                      ": object \"Loop\": component \"TemplatePlacer\": field \"prefab\": placement cycle: "));
    EXPECT_THAT(run.output, HasSubstr("CustomResourceManager: Start plugin: "));
}

// A designer's script that asks for a scene with --scene learns of a broken one by the status: one
// error line naming the file, the line and the field, and status 1, for the scene the boot hands
// over to as for one further on; a sound scene asked for the same way runs and ends with 0.
TEST(BrokenScene, AskedForWithSceneItEndsTheRunWithStatusOne) {
    struct Case {
        const char* broken;  // the scene put out of order
        const char* asked;   // the scene --scene names
        int status;
    };
    // The rows cover a broken scene further on, a broken scene that the boot itself hands over to,
    // and a broken scene that was not the one asked for. The last shows that a fault elsewhere
    // does not spoil the status of a sound scene.
    for (const Case& c : {Case{"level2", "level2", 1}, Case{"menu", "menu", 1}, Case{"level2", "level1", 0}}) {
        SCOPED_TRACE(std::string(c.broken) + " broken, --scene " + c.asked);
        // Made anew for each row; with one shared copy, the broken menu of the second row would
        // still be there in the third.
        BrokenContent content;
        const std::size_t line = content.addObject(
            c.broken, R"({"name": "Sign", "components": [{"type": "UISprite", "fields": {"cornerRadius": "round"}}]})",
            "\"round\"");
        engine::test::TempFolder data{"broken-scene-data"};
        const GameRun run = runGame(std::string("--headless --no-java --frames 120 --scene ") + c.asked + " --content " +
                                    content.dir().string() + " --data " + data.path().string());
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.status, c.status) << run.output;
        // Built without the "[error] " prefix, so that the sound row can rule out the message in
        // any form, while the broken rows add the prefix and require it.
        const std::string error = "Scene '" + std::string(c.broken) + "' failed to load: " +
                                  (content.dir() / "scenes" / (std::string(c.broken) + ".json")).string() + ": line " +
                                  std::to_string(line) +
                                  ": object \"Sign\": component \"UISprite\": field \"cornerRadius\": expected number, got string";
        if (c.status == 0) {
            EXPECT_THAT(run.output, ::testing::Not(HasSubstr(error)));
            continue;
        }
        EXPECT_THAT(run.output, HasSubstr("[error] " + error));
        // Looks for a second report after the first. If there was no first one, `first` is `npos`
        // and adding 1 wraps to 0, so the search covers the whole output and again finds nothing;
        // the expectation above has then already failed.
        const std::size_t first = run.output.find("failed to load");
        EXPECT_EQ(run.output.find("failed to load", first + 1), std::string::npos) << run.output;  // one line
    }
}

}  // namespace
