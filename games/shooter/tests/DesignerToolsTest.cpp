// The level designers' tools through the executable: starting at a scene after the boot, the list
// of component types, and the JSON Schema of scene files.
#include "app/GameProcess.h"
#include "platform/json/Json.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using gametest::readFile;
using gametest::runGame;
using engine::json::Value;

// The demo player is started at the last level. Both the kit's start line and the level's start
// line must be in the log, in that order, which shows that --scene does not skip the boot.
TEST(DesignerTools, SceneStartsThereAfterTheBootHasRun) {
    engine::test::TempFolder data;
    const auto run = runGame("--headless --quiet --scene level3 --autoplay --frames 36000 --data " + data.path().string());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    const std::string log = readFile(data / "game.log");
    const auto boot = log.find("CustomResourceManager: Start plugin");
    const auto level = log.find("StartLevel, parametr: nameLevel=level3");
    // Both positions are checked before they are compared: npos is the largest size_t, so a
    // missing level line would otherwise pass as coming after the boot.
    ASSERT_NE(boot, std::string::npos) << "the kit started";
    ASSERT_NE(level, std::string::npos);
    EXPECT_LT(boot, level);
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("nameLevel=level1")));
    EXPECT_THAT(log, ::testing::HasSubstr("GameOver")) << "level 3 is the last level";
}

// The menu on the way to a scene started with --scene is only passed through: the start-up advert
// sequence of its update notice never starts, so no full-screen advert pauses the scene. A normal
// start still offers it.
TEST(DesignerTools, ASceneStartedThereRunsNoStartUpAdvertSequence) {
    // Each run gets its own folder, so the calls logged by the normal start cannot show up in the
    // search of the scene run.
    engine::test::TempFolder atScene, normal;
    const auto run = runGame("--headless --quiet --scene level1 --seconds 40 --data " + atScene.path().string());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string calls = readFile(atScene / "plugin-calls.jsonl");
    // Shows that the run did reach the level; without it, a run that stopped early would also have
    // no advert calls and would pass.
    EXPECT_THAT(readFile(atScene / "game.log"), ::testing::HasSubstr("StartLevel, parametr: nameLevel=level1"));
    EXPECT_THAT(calls, ::testing::Not(::testing::HasSubstr("\"setInterstitialListener\""))) << calls;
    EXPECT_THAT(calls, ::testing::Not(::testing::HasSubstr("\"showMandatoryInterstitial\"")));

    // The counterpart of the run above: a normal start does log the call under this very name, so
    // its absence there means something.
    const auto menu = runGame("--headless --quiet --frames 120 --data " + normal.path().string());
    ASSERT_TRUE(menu.exited);
    EXPECT_THAT(readFile(normal / "plugin-calls.jsonl"), ::testing::HasSubstr("\"setInterstitialListener\""))
        << "the update notice asks the bridge on a normal start";
}

// A mistake on the command line exits with 2, while a fault found by --check-content exits with 1;
// the two statuses must stay apart.
TEST(DesignerTools, UnknownSceneIsAMistakeOnTheCommandLine) {
    const auto run = runGame("--headless --quiet --scene level9");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.output, ::testing::HasSubstr("no scene \"level9\""));
}

// The listing is compared as literal text, so a changed default, description or indent of one of
// these fields has to be changed here as well.
TEST(DesignerTools, ListComponentsShowsFieldsWithTypesDefaultsDescriptionsAndOperations) {
    const auto run = runGame("--list-components");
    EXPECT_EQ(run.status, 0);
    // The leading newline ties "Player:" to the start of a line, and the fields that follow must
    // come straight after it in this order.
    EXPECT_THAT(run.output, ::testing::HasSubstr("\nPlayer: The first-person player: walks, turns, fires, carries the health bar\n"
                                                 "  forw: bool = false\n      The forward button is held (set by the controls)\n"));
    EXPECT_THAT(run.output, ::testing::HasSubstr("  operations: OnForward() OffForward() OnBack() OffBack() OnShoot() Shooting() Reload()\n"));
    EXPECT_THAT(run.output, ::testing::HasSubstr("\n  shape: name or number (box, sphere, capsule) = \"box\"\n"));
    EXPECT_THAT(run.output, ::testing::HasSubstr("  body: name or number (static, moved, blocked) = \"static\"\n"));
    EXPECT_THAT(run.output, ::testing::HasSubstr("  SpheresCount: integer = 10\n"));
    EXPECT_THAT(run.output, ::testing::HasSubstr("  RotateVector: [x, y, z] = [0, 1, 0]\n"));
    EXPECT_THAT(run.output, ::testing::HasSubstr("\n  Speed: number = 0.5\n      Sway speed, degrees a second\n"));
    // The fields whose names tell a newcomer nothing say what they are.
    EXPECT_THAT(run.output, ::testing::HasSubstr("  f: number = 0\n      Progress of the half turn under way, 0..1\n"));
    EXPECT_THAT(run.output, ::testing::HasSubstr("  trPov2: bool = false\n      A half turn is under way\n"));
}

// Every component type and field that the shipped levels use is described by the schema.
void collect(const Value& object, std::set<std::string>& uses) {
    // Adds "Type" for each component and "Type.field" for each of its fields, so a Player with a
    // goal gives "Player" and "Player.goal". Objects without components, fields or children are
    // fine, but a component must have a "type", which is read unchecked.
    if (const Value* comps = object.find("components"))
        for (const Value& c : comps->items()) {
            const std::string type = c.find("type")->asString();
            // The bare type goes in as well, so a component written without fields is still looked
            // up in the schema.
            uses.insert(type);
            if (const Value* fields = c.find("fields"))
                for (const auto& [name, value] : fields->members()) uses.insert(type + "." + name);
        }
    if (const Value* children = object.find("children"))
        for (const Value& child : children->items()) collect(child, uses);
}

// Two sets of names in the same "Type.field" form are compared: `known` from the schema, `uses`
// from the levels. The check goes one way, so the schema may describe more than the levels use.
TEST(DesignerTools, SceneSchemaDescribesEveryTypeAndFieldTheShippedLevelsUse) {
    const auto run = runGame("--scene-schema");
    // Stops here on failure, since the output would then not have to be JSON and parsing it would
    // hide the real error.
    ASSERT_EQ(run.status, 0);
    const Value schema = engine::json::parse(run.output);
    const Value& defs = *schema.find("$defs");
    std::set<std::string> known;
    // The enum of a component's "type" is the list of types; each one has its fields in a
    // definition of its own, keyed "fields " plus the name, such as "fields Player".
    for (const Value& type : defs.find("component")->find("properties")->find("type")->find("enum")->items()) {
        const std::string name = type.asString();
        known.insert(name);
        const Value* fields = defs.find("fields " + name);
        // Has to be an ASSERT, because the pointer is followed on the next line.
        ASSERT_NE(fields, nullptr) << name;
        EXPECT_TRUE(fields->contains("description")) << name;
        for (const auto& [field, shape] : fields->find("properties")->members()) {
            known.insert(name + "." + field);
            EXPECT_TRUE(shape.contains("description")) << name << "." << field;
        }
    }
    for (const char* level : {"level1", "level2", "level3"}) {
        const Value scene = engine::json::parse(readFile(std::filesystem::path(GAME_CONTENT_DIR) / "scenes" / (std::string(level) + ".json")));
        // A fresh set for each level, so the failure message names the level that really uses the
        // unknown name.
        std::set<std::string> uses;
        for (const Value& o : scene.find("objects")->items()) collect(o, uses);
        for (const std::string& use : uses) EXPECT_TRUE(known.count(use)) << level << " uses " << use;
    }
    // One field is checked in depth: its default must be a JSON false, not the text "false" as the
    // component listing prints it.
    const Value& forw = *defs.find("fields Player")->find("properties")->find("forw");
    EXPECT_EQ(forw.find("type")->asString(), "boolean");
    EXPECT_EQ(forw.find("default")->asBool(), false);
}

}  // namespace
