// `game --check-content` on the shooter's own rule: a level must hold as many enemies (objects with
// a Prot component) as its player's kill goal, or its finish never opens. The fault names the
// level's file, the line and the field.
#include "app/GameProcess.h"
#include "platform/json/Json.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;
namespace json = engine::json;

using gametest::readFile;
using gametest::runGame;

// `refused` has to agree with the two edits: a row is refused when 10 - removedSoldiers falls
// below the goal in force. OneSoldierTooFew leaves 9 enemies against a goal of 10 and is refused;
// DefaultGoalOfNineMet leaves 9 against the default of 9 and passes.
struct GoalCase {
    const char* name;
    int removedSoldiers;    // taken out of level2 (which holds 10)
    const char* goal;       // the player's "goal" field as written, or nullptr to leave it out
    bool refused;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoalCase; without it a failing case would print as raw bytes.
void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.name; }

class KillGoalCheck : public ::testing::TestWithParam<GoalCase> {};

TEST_P(KillGoalCheck, ALevelWithFewerEnemiesThanItsGoalIsRefusedNamingTheFileAndField) {
    const GoalCase& c = GetParam();
    engine::test::TempFolder folder{"kill-goal"};
    const fs::path content = folder.path() / "content";
    // The edits go into a copy, so the shipped content stays as it is for the other tests.
    fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path file = content / "scenes" / "level2.json";
    json::Value level = json::parse(readFile(file));
    // A reference into `level`: assigning to it further down is what puts the edited list into the
    // text written out.
    json::Value& objects = *level.find("objects");
    json::Value kept = json::Value::array();
    int removed = 0;
    for (json::Value& object : objects.items()) {
        const std::string name = object.find("name")->asString();
        // rfind with position 0 can match only at the start, so this is a prefix test. The first
        // removedSoldiers matches in file order are dropped and later ones stay.
        if (name.rfind("Prot", 0) == 0 && removed < c.removedSoldiers) {
            ++removed;
            continue;
        }
        if (name == "player")
            for (json::Value& component : object.find("components")->items())
                if (component.find("type")->asString() == "Player") {
                    json::Value& fields = *component.find("fields");
                    // The fields are rebuilt without "goal", which is then added back at the end
                    // or left out for the default. They are assigned only after the loop, since
                    // the loop is still walking the old ones.
                    json::Value rewritten = json::Value::object();
                    for (auto& [key, value] : fields.members())
                        if (key != "goal") rewritten.set(key, value);
                    if (c.goal) rewritten.set("goal", json::parse(c.goal));
                    fields = rewritten;
                }
        kept.push(object);
    }
    // Should level2 hold fewer soldiers than the row takes away, the test stops here instead of
    // judging a level other than the one described.
    ASSERT_EQ(removed, c.removedSoldiers);
    objects = kept;
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the game reads it.
    std::ofstream(file) << json::write(level, 1);

    const auto run = runGame("--check-content --content " + content.string());
    ASSERT_TRUE(run.exited) << run.output;
    if (!c.refused) {
        EXPECT_EQ(run.status, 0) << run.output;
        return;
    }
    EXPECT_EQ(run.status, 1) << run.output;
    // The 10 is level2's shipped count written by hand. A change to that level's soldiers means
    // changing this line and the rows below together.
    const int enemies = 10 - c.removedSoldiers;
    // The expected text stops before the line number and resumes at the colon after it, so this
    // test accepts whatever line is named; the count limit test below pins an exact one.
    EXPECT_THAT(run.output, ::testing::StartsWith("content check: " + file.string() + ": line "));
    EXPECT_THAT(run.output, ::testing::HasSubstr(": object \"player\": component \"Player\": field \"goal\": the level holds " +
                                                 std::to_string(enemies) + " enemies"));
}

// The rows sit on both sides of the limit: 10 enemies for goals of 10 and 11, 9 for a goal of 10,
// then 9 and 8 for the default of 9.
INSTANTIATE_TEST_SUITE_P(
    Levels, KillGoalCheck,
    ::testing::Values(GoalCase{"AsShipped", 0, "10", false}, GoalCase{"GoalAboveTheSoldiers", 0, "11", true},
                      GoalCase{"OneSoldierTooFew", 1, "10", true}, GoalCase{"DefaultGoalOfNineMet", 1, nullptr, false},
                      GoalCase{"DefaultGoalOfNineMissed", 2, nullptr, true}),
    [](const ::testing::TestParamInfo<GoalCase>& p) { return std::string(p.param.name); });

// The shooter's own fields keep their limits in the check too: a count past its limit is refused.
TEST(ShooterContentCheck, ACountPastItsLimitNamesTheFileLineAndField) {
    engine::test::TempFolder folder{"count-limit"};
    const fs::path content = folder.path() / "content";
    fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path file = content / "scenes" / "level1.json";
    json::Value level = json::parse(readFile(file));
    // 2147483647 still fits a signed 32-bit integer, so it is the field's own limit that refuses
    // it, not a number too large to read.
    level.find("objects")->push(json::parse(R"({"name": "Arc", "components": [{"type": "SplineMove", "fields": {"SpheresCount": 2147483647}}]})"));
    const std::string text = json::write(level, 2);
    std::ofstream(file) << text;
    // The new object was pushed last, so searching from the end finds its count even if the same
    // digits stood earlier in the level.
    const std::size_t at = text.rfind("2147483647");
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    const auto run = runGame("--check-content --content " + content.string());
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(run.status, 1) << run.output;
    // The whole output is compared, so a second fault or any extra text would fail here too.
    EXPECT_EQ(run.output, "content check: " + file.string() + ": line " + std::to_string(line) +
                              ": object \"Arc\": component \"SplineMove\": field \"SpheresCount\": 2147483647 is more than the limit "
                              "of 10000\n");
}

}  // namespace
