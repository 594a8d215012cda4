// The translators' check on a content folder of its own, and on the shipped content.

#include "LocalizationFixture.h"

#include "localization/LocalizationCheck.h"
#include "platform/json/Json.h"

#include <sstream>

namespace localization_test {
namespace {

// A later test swaps the language array by searching for its exact text, so its spacing must match
// the search string there. RU stands first, which fixes the order of the reported languages.
const char* kBuilds = R"({"build_params": [{"language": ["RU", "EN"], "bundle": "com.example.game", "innerID": "1",
  "platform": "android", "payment": "free", "unlock": false, "has_banner": true, "build_type": "test"}]})";
// The project offers DE but the build does not enable it, so German can be asked for without being
// available. The array text is also searched for and replaced below.
const char* kProject = R"({"project_info": {"available_languages": ["EN", "RU", "DE"], "banner_method": "timer",
  "banner_position": {"x": "center", "y": "bottom"}, "orientation": "ll", "resolutions": []}})";

class CheckTest : public LocalizationTest {
protected:
    // The check gets its configuration from these files in the content folder, not from static
    // fields the test sets. A test that needs a faulty configuration overwrites one of them before
    // calling run.
    void SetUp() override {
        LocalizationTest::SetUp();
        content.write("StreamingAssets/vo_builds.txt", kBuilds);
        content.write("StreamingAssets/vo_project.txt", kProject);
    }

    // Returns the check's exit code: 0 when all is well, 1 when the content or configuration has
    // faults, 2 when the arguments are unusable. Both streams are emptied first, so that report
    // parses the output of one run only.
    int run(const std::string& language) {
        out.str("");
        err.str("");
        return Localization::runLocalizationCheck(content.path().string(), language, out, err);
    }
    engine::json::Value report() const { return engine::json::parse(out.str()); }

    std::ostringstream out, err;
};

TEST_F(CheckTest, AGoodFilePassesAndPrintsLanguageAndTable) {
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en><ru>Играть</ru></Line>
        <Line text="quote"><en>"Fish &amp; chips"</en><ru>Рыба</ru></Line>)"));
    content.writeResource("fake_update_loc", extFile(R"(<Line text="fake_0"><en>Wait</en><ru>Ждите</ru></Line>)"));

    EXPECT_EQ(run("Russian"), 0) << err.str();
    // The report is kept in a variable because find returns pointers into it.
    const engine::json::Value r = report();
    EXPECT_EQ(r.find("language")->asString(), "Russian");
    ASSERT_EQ(r.find("languages")->size(), 2u);
    EXPECT_EQ(r.find("languages")->items()[0].asString(), "Russian");
    EXPECT_EQ(r.find("errors")->size(), 0u);
    EXPECT_EQ(r.find("missing")->size(), 0u);
    const engine::json::Value& strings = *r.find("strings");
    EXPECT_EQ(strings.find("play")->find("Russian")->asString(), "Играть");
    // The entity and the quotes come out just as the file has them: the table holds the text as
    // written, not decoded.
    EXPECT_EQ(strings.find("quote")->find("English")->asString(), "\"Fish &amp; chips\"");
    EXPECT_EQ(strings.find("fake_0")->find("English")->asString(), "Wait");
    EXPECT_EQ(strings.members().front().first, "fake_0");  // keys sorted

    // German is not enabled by the build, so the choice falls back to English, and that is not
    // counted as a fault.
    EXPECT_EQ(run("German"), 0);
    EXPECT_EQ(report().find("language")->asString(), "English");
}

TEST_F(CheckTest, AKeyWithoutATextInAnEnabledLanguageFails) {
    // German is declared by the file but not enabled by the build: its absence is no fault.
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en><ru>Играть</ru></Line>
        <Line text="exit"><en>Exit</en><de>Beenden</de></Line>)"));
    EXPECT_EQ(run("English"), 1);
    // This must be a copy, since the report it is taken from is a temporary that ends with the
    // statement.
    const engine::json::Value missing = *report().find("missing");
    // "play" has both enabled languages and "exit" lacks only Russian, so exactly one entry is
    // expected.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing.items()[0].find("key")->asString(), "exit");
    EXPECT_EQ(missing.items()[0].find("language")->asString(), "Russian");
    EXPECT_NE(err.str().find("missing: \"exit\" has no Russian text"), std::string::npos) << err.str();
}

TEST_F(CheckTest, BrokenXmlFailsWithTheLoadError) {
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en><ru>Играть</ru></Line>)"));
    // The en element is still open when Line closes, which makes this file malformed while loc
    // itself stays valid.
    content.writeResource("user_loc", "<body><Text><Line text=\"x\"><en>X</Line></Text></body>");
    EXPECT_EQ(run("Russian"), 1);
    const engine::json::Value r = report();
    ASSERT_EQ(r.find("errors")->size(), 1u);
    // The error names the file the fault is in.
    const std::string error = r.find("errors")->items()[0].asString();
    EXPECT_EQ(error.rfind("Can't load loc file! (", 0), 0u) << error;
    EXPECT_NE(error.find("user_loc.xml: XML parse error"), std::string::npos) << error;
    // One broken file empties the whole table, including "play" from the valid loc file.
    EXPECT_EQ(r.find("strings")->size(), 0u);
    EXPECT_NE(err.str().find("error: Can't load loc file!"), std::string::npos);
}

TEST_F(CheckTest, AFaultyConfigurationFails) {
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en><ru>Играть</ru></Line>)"));
    // The project record is there but has no fields, so the list of offered languages is missing,
    // no language can be chosen and the report says "Unknown".
    content.write("StreamingAssets/vo_project.txt", R"({"project_info": {}})");
    EXPECT_EQ(run("Russian"), 1);
    const engine::json::Value r = report();
    EXPECT_EQ(r.find("language")->asString(), "Unknown");
    EXPECT_GT(r.find("errors")->size(), 1u);
    EXPECT_NE(err.str().find("MProjectInfo.availableLanguages = Not found!"), std::string::npos) << err.str();
}

// A build that leaves the game no language speaks only not-found texts: the check fails and says
// why, naming both token lists.
TEST_F(CheckTest, ABuildWithoutAUsableLanguageFails) {
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en><ru>Играть</ru></Line>)"));
    const std::string builds = kBuilds;
    struct Case {
        const char* name;
        const char* languages;  // the build's "language" array
        const char* named;      // how the message names the build's tokens
    };
    // Each row loses its languages at a different step: nothing was listed, the tokens are not
    // offered, or the token is offered but has no language. An empty list appears in the message
    // as null.
    const Case cases[] = {
        {"empty build list", "[]", "the build enables null"},
        {"tokens the project does not offer", R"(["FR", "JA"])", R"(the build enables "FR", "JA")"},
        {"a token outside the token table", R"(["XX"])", R"(the build enables "XX")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string faulty = builds;
        // If the array text is not found, replace throws out_of_range, so a changed kBuilds stops
        // the test instead of running it on the good configuration.
        faulty.replace(faulty.find(R"(["RU", "EN"])"), std::string(R"(["RU", "EN"])").size(), c.languages);
        content.write("StreamingAssets/vo_builds.txt", faulty);
        // 18 is the length of the replaced text ["EN", "RU", "DE"]. Adding XX lets that token pass
        // the comparison with the offered list, so the third row reaches the token table.
        content.write("StreamingAssets/vo_project.txt",
                      std::string(kProject).replace(std::string(kProject).find(R"(["EN", "RU", "DE"])"), 18,
                                                    R"(["EN", "RU", "DE", "XX"])"));
        EXPECT_EQ(run("Russian"), 1);
        EXPECT_NE(err.str().find("error: no usable language: "), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.named), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(R"(the project offers "EN", "RU", "DE", "XX")"), std::string::npos) << err.str();
        const engine::json::Value r = report();
        EXPECT_EQ(r.find("language")->asString(), "Unknown");
        EXPECT_EQ(r.find("languages")->size(), 0u);
    }
}

TEST_F(CheckTest, UnusableArguments) {
    EXPECT_EQ(run("Klingon"), 2);
    EXPECT_NE(err.str().find("Klingon"), std::string::npos);
    // The direct call below does not go through run, so the stream is emptied here to make sure
    // the final check sees that call's output alone.
    out.str("");
    EXPECT_EQ(Localization::runLocalizationCheck((content.path() / "nowhere").string(), "English", out, err), 2);
    EXPECT_TRUE(out.str().empty());
}

// Every text of the shipped game in every language the shipped build enables.
TEST_F(LocalizationTest, TheShippedContentPassesTheCheck) {
    const std::filesystem::path shipped = GAME_CONTENT_DIR;
    // Without the shipped configuration the test is skipped, not failed.
    if (!std::filesystem::exists(shipped / "StreamingAssets/vo_builds.txt"))
        GTEST_SKIP() << "the shipped configuration is not there yet";
    std::ostringstream out, err;
    // The key lookups after the loop read the static localizer as the last of these runs left it.
    for (const char* language : {"English", "Russian", "Japanese", "Portuguese"}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(Localization::runLocalizationCheck(shipped.string(), language, out, err), 0) << err.str();
        EXPECT_EQ(engine::json::parse(out.str()).find("language")->asString(), language);
        // The shipped build enables ten languages; this number has to follow when that list
        // changes.
        EXPECT_EQ(engine::json::parse(out.str()).find("languages")->size(), 10u);
        out.str("");
        err.str("");
    }
    // The update notice shows its lines from fake_0 up to the first missing number.
    for (const char* key : {"fake_0", "fake_1", "fake_2", "fake_3"}) EXPECT_TRUE(Localizator::HasString(key)) << key;
}

}  // namespace
}  // namespace localization_test
