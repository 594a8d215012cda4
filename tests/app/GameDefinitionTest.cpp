// The command line takes its defaults from the record the game hands the template: the content
// folder, and the data folder named by the game's data folder id.
#include "app/GameDefinition.h"
#include "app/GameOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks how parseCommandLine fills GameOptions from a GameDefinition, in this process and without
// starting a game. Each test hands the fixture record and some arguments to parse, then looks at
// the returned status and options. The data folder also depends on XDG_DATA_HOME and HOME, so that
// test sets both before each parse of its table.
game::GameDefinition fixtureGame() {
    game::GameDefinition g;
    g.name = "fixture";
    g.windowTitle = "Fixture";
    g.dataFolderId = "org.example.fixture";
    g.bundleId = "org.example.fixture";
    g.contentDir = "/nowhere/fixture/content";
    return g;
}

// An empty status means the options were taken and the game may go on; a value is the status to
// exit with, such as 0 after --help.
struct Parsed {
    std::optional<int> status;
    game::GameOptions options;
};

// args is a copy, so its strings can be given out as mutable char pointers. "game" takes the place
// of argv[0] and goes in before the pointers are collected, since an insertion can move the
// strings.
Parsed parse(std::vector<std::string> args, const game::GameDefinition& g) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p;
    p.status = game::parseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options, g);
    return p;
}

// A null value removes the variable, which is a different case from setting it to an empty string.
void setOrUnset(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

TEST(GameDefinitionTest, ContentFolderDefaultsToTheGamesOwnAndContentOverridesIt) {
    const auto plain = parse({}, fixtureGame());
    // This tests whether the optional holds a value, so even a status of 0 would fail here.
    ASSERT_FALSE(plain.status);
    EXPECT_EQ(plain.options.contentDir, "/nowhere/fixture/content");

    const auto given = parse({"--content", "/elsewhere"}, fixtureGame());
    ASSERT_FALSE(given.status);
    EXPECT_EQ(given.options.contentDir, "/elsewhere");
}

TEST(GameDefinitionTest, DataFolderIsNamedByTheGamesDataFolderId) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/xdg", "/home/someone", "/xdg/org.example.fixture"},
        {"relative/xdg", "/home/someone", "/home/someone/.local/share/org.example.fixture"},  // not absolute: ignored
        {nullptr, "/home/someone", "/home/someone/.local/share/org.example.fixture"},
    };
    for (const Case& c : cases) {
        setOrUnset("XDG_DATA_HOME", c.xdg);
        setOrUnset("HOME", c.home);
        const auto p = parse({}, fixtureGame());
        ASSERT_FALSE(p.status);
        EXPECT_EQ(p.options.dataDir, c.expected) << (c.xdg ? c.xdg : "(no XDG_DATA_HOME)");
        EXPECT_EQ(game::defaultDataDir("org.example.fixture"), c.expected);
    }
    // The last case left the variable unset. With it set again, the default would be
    // /xdg/org.example.fixture, so "/mine" shows that --data wins.
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(parse({"--data", "/mine"}, fixtureGame()).options.dataDir, "/mine");
    game::GameDefinition other = fixtureGame();
    other.dataFolderId = "org.example.other";
    EXPECT_EQ(parse({}, other).options.dataDir, "/xdg/org.example.other");
}

TEST(GameDefinitionTest, HelpNamesTheGame) {
    testing::internal::CaptureStdout();
    const auto p = parse({"--help"}, fixtureGame());
    const std::string out = testing::internal::GetCapturedStdout();
    // An empty optional does not equal 0, so this also proves that --help ends the run.
    EXPECT_EQ(p.status, 0);
    EXPECT_NE(out.find("The fixture game"), std::string::npos) << out;
}

}  // namespace
