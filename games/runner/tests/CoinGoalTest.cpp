// `game --check-content` on Coin Run's own rule: a level must hold as many coins (placed from the
// Coin template) as its runner's coin goal, or it can never be won. The fault names the level's
// file, the line and the field.
#include "app/GameProcess.h"
#include "platform/json/Json.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;
namespace json = engine::json;

using gametest::readFile;
using gametest::runGame;

// One row of the test's table: what to change in a copy of run1, and whether the check must then
// refuse it.
struct GoalCase {
    const char* name;
    int removedCoins;  // taken out of run1 (which holds 50, goal 25)
    int goal;
    bool refused;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the struct's raw bytes.
void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.name; }

class CoinGoalCheck : public ::testing::TestWithParam<GoalCase> {};

TEST_P(CoinGoalCheck, ALevelWithFewerCoinsThanItsGoalIsRefusedNamingTheFileAndField) {
    const GoalCase& c = GetParam();
    engine::test::TempFolder folder{"coin-goal"};
    const fs::path content = folder.path() / "content";
    // The edit is made on a copy in a temporary folder, so the shipped content stays as it is for
    // the other cases.
    fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path file = content / "scenes" / "run1.json";
    json::Value level = json::parse(readFile(file));
    // A reference into `level`, so assigning `kept` to it below changes the document that is
    // written back.
    json::Value& objects = *level.find("objects");
    json::Value kept = json::Value::array();
    int removed = 0;
    for (json::Value& object : objects.items()) {
        const std::string name = object.find("name")->asString();
        // `rfind` with position 0 matches only at the start, so this is a prefix test. Matching
        // objects are dropped in file order until the case's number is reached.
        if (name.rfind("Coin", 0) == 0 && removed < c.removedCoins) {
            ++removed;
            continue;
        }
        for (json::Value& component : object.find("components")->items())
            if (component.find("type")->asString() == "Runner") component.find("fields")->set("coinGoal", c.goal);
        kept.push(object);
    }
    // Stops the case when the level had too few matching objects to drop, since the counts
    // expected below would then be wrong.
    ASSERT_EQ(removed, c.removedCoins);
    objects = kept;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game process reads it.
    std::ofstream(file) << json::write(level, 1);

    const auto run = runGame("--check-content --content " + content.string());
    ASSERT_TRUE(run.exited) << run.output;
    if (!c.refused) {
        EXPECT_EQ(run.status, 0) << run.output;
        return;
    }
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_THAT(run.output, ::testing::StartsWith("content check: " + file.string() + ": line "));
    // With 30 coins removed the message must say 50 - 30 = 20 coins.
    EXPECT_THAT(run.output, ::testing::HasSubstr(": object \"runner\": component \"Runner\": field \"coinGoal\": the level holds " +
                                                 std::to_string(50 - c.removedCoins) + " coins"));
}

// The cases sit around the boundary: 50 coins for a goal of 50 pass, 50 for 51 are refused, and 20
// left for a goal of 25 are refused.
INSTANTIATE_TEST_SUITE_P(Levels, CoinGoalCheck,
                         ::testing::Values(GoalCase{"EveryCoinNeeded", 0, 50, false}, GoalCase{"OneCoinMoreThanTheLevelHolds", 0, 51, true},
                                           GoalCase{"CoinsTakenOutBelowTheGoal", 30, 25, true}),
                         [](const ::testing::TestParamInfo<GoalCase>& p) { return std::string(p.param.name); });

}  // namespace
