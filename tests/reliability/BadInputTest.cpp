// Bad input, end to end: every file the game reads from its content folder or its data folder,
// when missing, empty, truncated, of the wrong type (a folder in its place) or too large, gives one
// clear error naming the file, and the game either goes on (where that file may fail) or ends with
// exit status 1, leaving nothing half written. A damaged preferences file is moved aside and the
// game starts with defaults. Each case runs the real executable on a copy of the shipped content.

#include "GameProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Damage { Missing, Empty, Truncated, WrongType, TooLarge };

const char* damageName(Damage d) {
    switch (d) {
        case Damage::Missing: return "Missing";
        case Damage::Empty: return "Empty";
        case Damage::Truncated: return "Truncated";
        case Damage::WrongType: return "WrongType";
        case Damage::TooLarge: return "TooLarge";
    }
    return "?";
}

enum class Outcome {
    ExitsWithOne,
    GoesOn,
    GoesOnSilently,  // an optional file that is not there: nothing to report
};

struct Case {
    const char* file;  // relative to the content folder
    Damage damage;
    Outcome outcome;
    const char* alsoNamedAs;  // the name the file's own messages give it, or null
};

// Bigger than any text file the game accepts (16 MiB), as trailing blanks that keep JSON and XML
// well-formed: without a limit the file would be read, and accepted, whole.
constexpr std::uintmax_t kTooLarge = 17u * 1024 * 1024;

void damage(const fs::path& file, Damage d) {
    const std::string original = gametest::readFile(file);
    switch (d) {
        case Damage::Missing: fs::remove(file); break;
        case Damage::Empty: std::ofstream(file, std::ios::trunc); break;
        case Damage::Truncated: std::ofstream(file, std::ios::trunc | std::ios::binary) << original.substr(0, original.size() / 2); break;
        case Damage::WrongType:
            fs::remove(file);
            fs::create_directory(file);
            break;
        case Damage::TooLarge: {
            std::ofstream out(file, std::ios::app | std::ios::binary);
            const std::string blanks(1 << 20, ' ');
            for (std::uintmax_t written = original.size(); written < kTooLarge; written += blanks.size()) out << blanks;
            break;
        }
    }
}

// Integrity of the preferences database when there is one: "ok", "none", or what SQLite found.
std::string integrity(const fs::path& db) {
    if (!fs::exists(db)) return "none";
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(connection);
        return "cannot open";
    }
    std::string verdict = "no answer";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return verdict;
}

class BadContent : public ::testing::TestWithParam<Case> {
protected:
    engine::test::TempFolder temp{"bad-input"};
    fs::path content = temp / "content";
    fs::path data = temp / "data";

    void SetUp() override { fs::copy(GAME_CONTENT_DIR, content, fs::copy_options::recursive); }

    // The demo player taps Play, so that the first level (and what it needs) is loaded too.
    gametest::GameRun run() {
        return gametest::runGame("--headless --no-java --autoplay --frames 900 --content " + content.string() + " --data " +
                                 data.string());
    }
};

TEST_P(BadContent, OneErrorNamingTheFileThenTheGameGoesOnOrEndsWithOne) {
    const Case c = GetParam();
    const fs::path file = content / c.file;
    damage(file, c.damage);

    const gametest::GameRun result = run();

    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.status, c.outcome == Outcome::ExitsWithOne ? 1 : 0) << result.output;
    EXPECT_EQ(result.output.find("ERROR: AddressSanitizer"), std::string::npos) << result.output;
    // The error names the file: by its path, by its resource name, or by the name its own messages
    // give it ("MBuildParams" for vo_builds.txt).
    const std::string name = file.filename().string();
    std::string resourcePath = (fs::path(c.file).parent_path() / file.stem()).string();  // "Resources/Animators/Marker"
    if (resourcePath.starts_with("Resources/")) resourcePath.erase(0, 10);
    const bool named = result.output.find(name) != std::string::npos ||
                       result.output.find("\"" + resourcePath + "\"") != std::string::npos ||
                       (c.alsoNamedAs && result.output.find(c.alsoNamedAs) != std::string::npos);
    if (c.outcome == Outcome::GoesOnSilently)
        EXPECT_EQ(result.output.find("[error]"), std::string::npos) << result.output;
    else
        EXPECT_TRUE(named) << "no error names " << c.file << ":\n" << result.output;
    EXPECT_EQ(result.output.find("terminate called"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Segmentation"), std::string::npos) << result.output;
    const std::string verdict = integrity(data / "prefs.sqlite");
    EXPECT_TRUE(verdict == "ok" || verdict == "none") << verdict;
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite-journal"));
}

std::vector<Case> cases() {
    struct File {
        const char* path;
        Outcome outcome;      // for a damaged file that is there
        Outcome whenMissing;
        const char* alsoNamedAs;
    };
    // The build list, the boot scene, the menu and the configuration files are needed to start (a
    // scene of the build list must exist); a level's template, an animator controller and the
    // localization files may fail on their own: the level that needs them stays unloaded (the menu
    // stays) or the texts are missing. The extension localization files are optional.
    const File files[] = {
        {"scenes.json", Outcome::ExitsWithOne, Outcome::ExitsWithOne, nullptr},
        {"scenes/SceneCustomCode.json", Outcome::ExitsWithOne, Outcome::ExitsWithOne, nullptr},
        {"scenes/menu.json", Outcome::GoesOn, Outcome::ExitsWithOne, nullptr},
        {"scenes/level1.json", Outcome::GoesOn, Outcome::ExitsWithOne, nullptr},
        {"templates/GameMenu.json", Outcome::GoesOn, Outcome::GoesOn, nullptr},
        {"Resources/Animators/Marker.json", Outcome::GoesOn, Outcome::GoesOn, nullptr},
        {"StreamingAssets/vo_builds.txt", Outcome::ExitsWithOne, Outcome::ExitsWithOne, "MBuildParams"},
        {"StreamingAssets/vo_project.txt", Outcome::ExitsWithOne, Outcome::ExitsWithOne, "MProjectInfo"},
        {"Resources/loc.xml", Outcome::GoesOn, Outcome::GoesOn, nullptr},
        {"Resources/user_loc.xml", Outcome::GoesOn, Outcome::GoesOnSilently, nullptr},
    };
    std::vector<Case> out;
    for (const File& f : files) {
        for (Damage d : {Damage::Missing, Damage::Empty, Damage::Truncated, Damage::WrongType, Damage::TooLarge}) {
            Outcome outcome = d == Damage::Missing ? f.whenMissing : f.outcome;
            // A folder in place of a resource file is no file of that resource: as good as missing.
            if (d == Damage::WrongType && std::string_view(f.path).starts_with("Resources/")) outcome = f.whenMissing;
            out.push_back({f.path, d, outcome, f.alsoNamedAs});
        }
    }
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name + "_" + damageName(info.param.damage);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, BadContent, ::testing::ValuesIn(cases()), caseName);

// The data folder: a damaged preferences file is moved aside and the game starts with defaults;
// one that cannot be a database at all (a folder in its place) stops the start with status 1.
class BadData : public ::testing::Test {
protected:
    engine::test::TempFolder temp{"bad-data"};
    fs::path data = temp / "data";
    gametest::GameRun run() {
        return gametest::runGame("--headless --no-java --frames 120 --data " + data.string());
    }
};

TEST_F(BadData, ADamagedPreferencesFileIsMovedAsideAndTheGameStartsWithDefaults) {
    fs::create_directories(data);
    std::ofstream(data / "prefs.sqlite", std::ios::binary) << std::string(4096, '\x17') << "not a database";

    const gametest::GameRun result = run();

    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("prefs.sqlite"), std::string::npos) << result.output;
    int aside = 0;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().starts_with("prefs.sqlite.damaged-")) ++aside;
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(integrity(data / "prefs.sqlite"), "ok");
}

TEST_F(BadData, APreferencesPathThatIsAFolderStopsTheStartNamingIt) {
    fs::create_directories(data / "prefs.sqlite");

    const gametest::GameRun result = run();

    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("prefs.sqlite"), std::string::npos) << result.output;
}

TEST_F(BadData, ALogFileThatIsAFolderStopsTheStartNamingIt) {
    fs::create_directories(data / "game.log");

    const gametest::GameRun result = run();

    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("game.log"), std::string::npos) << result.output;
}

}  // namespace
