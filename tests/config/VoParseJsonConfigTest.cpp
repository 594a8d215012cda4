/*
 * Runs the kit's reader over good and broken files and compares the log lines, the quit request
 * and the static records it leaves. A test changes a valid document, writes it, calls startReader
 * and then looks at the results; a callback given to isParseEnd before that shows whether the
 * reader released it. Two tables carry many of the cases: one applies a single change to a valid
 * file, the other supplies raw bytes for the build file. The two files are judged apart, so a
 * fault in one leaves the other loaded, while the callbacks need both.
 */
#include "ConfigFixture.h"

#include <gmock/gmock.h>

namespace {

using namespace config_test;
using VoConfigsParser::TextList;
using VoConfigsParser::VoBuildParamsInside;
using VoConfigsParser::VoParseJsonConfig;
using VoConfigsParser::VoProjectInfoInside;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

const std::string P = "VoConfigParser: ";
// These constants are initialised in the order they stand in, so P has to come before the lines
// built from it.
const std::string BUILD_END = P + "MBuildParams parsing was finished with error(s)!";
const std::string PROJECT_END = P + "MProjectInfo parsing was finished with error(s)!";

using ReaderTest = ConfigFixture;

TEST_F(ReaderTest, ValidFilesFillBothRecordsAndReleaseTheWaitingCallbacksOnce) {
    int called = 0;
    VoParseJsonConfig::isParseEnd(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &called), [&] { ++called; }});
    VoParseJsonConfig* reader = startReader();

    EXPECT_EQ(called, 1);
    EXPECT_TRUE(errors().empty());
    EXPECT_FALSE(engine::device().quitRequested());
    EXPECT_EQ(VoParseJsonConfig::instance, reader);

    EXPECT_TRUE(VoBuildParamsInside::_loaded);
    EXPECT_EQ(VoBuildParamsInside::language, (TextList{"EN", "RU"}));
    EXPECT_EQ(VoBuildParamsInside::bundle, "com.fpsgame.shooter");
    EXPECT_EQ(VoBuildParamsInside::innerID, "shooter-1");
    EXPECT_EQ(VoBuildParamsInside::platform, "android");
    EXPECT_EQ(VoBuildParamsInside::payment, "free");
    EXPECT_FALSE(VoBuildParamsInside::unlock);
    EXPECT_TRUE(VoBuildParamsInside::hasBanner);
    EXPECT_EQ(VoBuildParamsInside::build_type, "release");

    EXPECT_TRUE(VoProjectInfoInside::_loaded);
    EXPECT_EQ(VoProjectInfoInside::availableLanguages, (TextList{"EN", "RU", "DE"}));
    EXPECT_EQ(VoProjectInfoInside::bannerMethod, "strip");
    EXPECT_EQ(VoProjectInfoInside::bannerPosition.x, "center");
    EXPECT_EQ(VoProjectInfoInside::bannerPosition.y, "bottom");
    EXPECT_EQ(VoProjectInfoInside::orientation, "ll");
    EXPECT_EQ(VoProjectInfoInside::resolutions, (TextList{"1280x720"}));

    // Later frames read nothing again and call nobody again.
    engine.runFrame();
    EXPECT_EQ(called, 1);

    // Once read, isParseEnd runs the callback before it returns.
    bool now = false;
    VoParseJsonConfig::isParseEnd(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &now), [&] { now = true; }});
    EXPECT_TRUE(now);
}

TEST_F(ReaderTest, TheReaderSurvivesSceneLoadsAndASecondOneDestroysItselfUnread) {
    // Two scenes are needed: the reader is made in boot, and loading menu would take it along if
    // it did not outlive its scene.
    engine.setBuildList({{0, "boot", ""}, {1, "menu", ""}});
    engine.loadFirstScene();
    VoParseJsonConfig* first = startReader();

    writeBuilds(Value::object());  // a second reader reading it would fail loudly
    // Only the object is kept, and only until the frame has run: the second reader destroys
    // itself, so afterwards it is looked up by name.
    auto& second = engine.createObject("Second");
    second.addComponent<VoParseJsonConfig>();
    engine.loadScene(1);
    engine.runFrame();

    EXPECT_EQ(engine.activeSceneName(), "menu");
    EXPECT_EQ(engine.find("Second"), nullptr);
    EXPECT_EQ(engine.find("VoConfigsParser"), &first->object());
    EXPECT_EQ(VoParseJsonConfig::instance, first);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ReaderTest, PrintDebugTracesEveryAcceptedValueInKeyOrder) {
    VoParseJsonConfig::printDebug = true;
    startReader();
    // The list is exact and covers the formats: one line per array element with its index, True
    // and False for the booleans, and field names such as hasBanner where the file has has_banner.
    EXPECT_THAT(lines(engine::LogType::Log),
                ElementsAre(P + "vo_builds.txt parse:", P + "MBuildParams.language[0] = EN",
                            P + "MBuildParams.language[1] = RU", P + "MBuildParams.bundle = com.fpsgame.shooter",
                            P + "MBuildParams.innerID = shooter-1", P + "MBuildParams.platform = android",
                            P + "MBuildParams.payment = free", P + "MBuildParams.unlock = False",
                            P + "MBuildParams.hasBanner = True", P + "MBuildParams.build_type = release",
                            P + "MBuildParams was parsed successfully!", P + "vo_project.txt parse:",
                            P + "MProjectInfo.availableLanguages[0] = EN", P + "MProjectInfo.availableLanguages[1] = RU",
                            P + "MProjectInfo.availableLanguages[2] = DE", P + "MProjectInfo.bannerMethod = strip",
                            P + "MProjectInfo.bannerPosition.x = center", P + "MProjectInfo.bannerPosition.y = bottom",
                            P + "MProjectInfo.orientation = ll", P + "MProjectInfo.resolutions[0] = 1280x720",
                            P + "MProjectInfo was parsed successfully!"));
}

TEST_F(ReaderTest, WithoutPrintDebugAValidReadWritesNothing) {
    startReader();
    EXPECT_TRUE(sink->entries().empty());
}

// One row of the error table: a change to one valid file and the messages it must give.
struct ErrorCase {
    const char* name;
    // Picks the file to damage; the other one stays valid, which lets the test check both
    // outcomes.
    bool projectFile;
    // Gets a fresh valid document for each row, so the changes do not add up.
    std::function<void(Value& doc)> change;
    std::vector<std::string> messages;  // without the prefix and the closing line
};

// Googletest finds this by argument lookup and prints the row's name; without it a failing row
// would show as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Returns a change that sets the key, or removes it when value is empty. Key and value are
// captured by copy because the arguments are gone by the time the test applies the change.
std::function<void(Value&)> buildKey(const std::string& key, std::optional<Value> value) {
    return [key, value](Value& doc) {
        if (value)
            buildParams(doc).set(key, *value);
        else
            removeKey(buildParams(doc), key);
    };
}

std::function<void(Value&)> projectKey(const std::string& key, std::optional<Value> value) {
    return [key, value](Value& doc) {
        if (value)
            projectInfo(doc).set(key, *value);
        else
            removeKey(projectInfo(doc), key);
    };
}

// Works one level deeper than projectKey and needs banner_position to be present, since the result
// of find is dereferenced.
std::function<void(Value&)> positionKey(const std::string& key, std::optional<Value> value) {
    return [key, value](Value& doc) {
        Value& position = *projectInfo(doc).find("banner_position");
        if (value)
            position.set(key, *value);
        else
            removeKey(position, key);
    };
}

// Means that the key is removed, not set to null. The reader tells the two apart: a null y is an
// incorrect type, an absent y is not found.
const std::nullopt_t MISSING = std::nullopt;

// An absent key is "Not found!" and a value of another JSON kind is "Incorrect input type!". Free
// texts such as bundle must also be non-empty, while build_type, x, y and orientation are compared
// with a list, so for them an empty text is "no valid value!", like an unlisted one. The
// comparison is exact: "Release" and "Bottom" fail. A banner_position that is a text has no
// members, so x and y are each reported as not found and the position itself is not.
const ErrorCase ERROR_TABLE[] = {
    {"build_params_missing", false, [](Value& d) { removeKey(d, "build_params"); }, {"build_params field not found!"}},
    {"language_missing", false, buildKey("language", MISSING), {"MBuildParams.language = Not found!"}},
    {"language_kind", false, buildKey("language", Value("EN")), {"MBuildParams.language = Incorrect input type!"}},
    {"bundle_missing", false, buildKey("bundle", MISSING), {"MBuildParams.bundle = Not found!"}},
    {"bundle_kind", false, buildKey("bundle", Value(5)), {"MBuildParams.bundle = Incorrect input type!"}},
    {"bundle_empty", false, buildKey("bundle", Value("")), {"MBuildParams.bundle = Empty field!"}},
    {"innerID_missing", false, buildKey("innerID", MISSING), {"MBuildParams.innerID = Not found!"}},
    {"innerID_kind", false, buildKey("innerID", Value(true)), {"MBuildParams.innerID = Incorrect input type!"}},
    {"innerID_empty", false, buildKey("innerID", Value("")), {"MBuildParams.innerID = Empty field!"}},
    {"platform_missing", false, buildKey("platform", MISSING), {"MBuildParams.platform = Not found!"}},
    {"platform_kind", false, buildKey("platform", Value::array()), {"MBuildParams.platform = Incorrect input type!"}},
    {"platform_empty", false, buildKey("platform", Value("")), {"MBuildParams.platform = Empty field!"}},
    {"payment_missing", false, buildKey("payment", MISSING), {"MBuildParams.payment = Not found!"}},
    {"payment_kind", false, buildKey("payment", Value::object()), {"MBuildParams.payment = Incorrect input type!"}},
    {"payment_empty", false, buildKey("payment", Value("")), {"MBuildParams.payment = Empty field!"}},
    {"unlock_missing", false, buildKey("unlock", MISSING), {"MBuildParams.unlock = Not found!"}},
    {"unlock_string_true", false, buildKey("unlock", Value("true")), {"MBuildParams.unlock = Incorrect input type!"}},
    {"has_banner_missing", false, buildKey("has_banner", MISSING), {"MBuildParams.hasBanner = Not found!"}},
    {"has_banner_kind", false, buildKey("has_banner", Value(1)), {"MBuildParams.hasBanner = Incorrect input type!"}},
    {"build_type_missing", false, buildKey("build_type", MISSING), {"MBuildParams.build_type = Not found!"}},
    {"build_type_kind", false, buildKey("build_type", Value(3)), {"MBuildParams.build_type = Incorrect input type!"}},
    {"build_type_empty", false, buildKey("build_type", Value("")), {"MBuildParams.build_type = no valid value!"}},
    {"build_type_capital", false, buildKey("build_type", Value("Release")), {"MBuildParams.build_type = no valid value!"}},

    {"project_info_missing", true, [](Value& d) { removeKey(d, "project_info"); }, {"project_info field not found!"}},
    {"available_languages_missing", true, projectKey("available_languages", MISSING),
     {"MProjectInfo.availableLanguages = Not found!"}},
    {"available_languages_kind", true, projectKey("available_languages", Value("EN")),
     {"MProjectInfo.availableLanguages = Incorrect input type!"}},
    {"banner_method_missing", true, projectKey("banner_method", MISSING), {"MProjectInfo.bannerMethod = Not found!"}},
    {"banner_method_kind", true, projectKey("banner_method", Value(2)), {"MProjectInfo.bannerMethod = Incorrect input type!"}},
    {"banner_method_empty", true, projectKey("banner_method", Value("")), {"MProjectInfo.bannerMethod = Empty field!"}},
    {"banner_position_missing", true, projectKey("banner_position", MISSING), {"MProjectInfo.bannerPosition = Not found!"}},
    {"banner_position_not_object", true, projectKey("banner_position", Value("center")),
     {"MProjectInfo.bannerPosition.x = Not found!", "MProjectInfo.bannerPosition.y = Not found!"}},
    {"x_missing", true, positionKey("x", MISSING), {"MProjectInfo.bannerPosition.x = Not found!"}},
    {"x_kind", true, positionKey("x", Value(1)), {"MProjectInfo.bannerPosition.x = Incorrect input type!"}},
    {"x_empty", true, positionKey("x", Value("")), {"MProjectInfo.bannerPosition.x = no valid value!"}},
    {"x_unlisted", true, positionKey("x", Value("middle")), {"MProjectInfo.bannerPosition.x = no valid value!"}},
    {"y_missing", true, positionKey("y", MISSING), {"MProjectInfo.bannerPosition.y = Not found!"}},
    {"y_kind", true, positionKey("y", Value(nullptr)), {"MProjectInfo.bannerPosition.y = Incorrect input type!"}},
    {"y_empty", true, positionKey("y", Value("")), {"MProjectInfo.bannerPosition.y = no valid value!"}},
    {"y_unlisted", true, positionKey("y", Value("Bottom")), {"MProjectInfo.bannerPosition.y = no valid value!"}},
    {"orientation_missing", true, projectKey("orientation", MISSING), {"MProjectInfo.orientation = Not found!"}},
    {"orientation_kind", true, projectKey("orientation", Value(0)), {"MProjectInfo.orientation = Incorrect input type!"}},
    {"orientation_empty", true, projectKey("orientation", Value("")), {"MProjectInfo.orientation = no valid value!"}},
    {"orientation_unlisted", true, projectKey("orientation", Value("landscape")), {"MProjectInfo.orientation = no valid value!"}},
    {"resolutions_missing", true, projectKey("resolutions", MISSING), {"MProjectInfo.resolutions = Not found!"}},
    {"resolutions_kind", true, projectKey("resolutions", Value("1280x720")), {"MProjectInfo.resolutions = Incorrect input type!"}},
};

class ErrorTable : public ConfigFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTable, LogsItsMessageThenTheClosingLineAndQuits) {
    const ErrorCase& c = GetParam();
    Value doc = c.projectFile ? validProject() : validBuilds();
    c.change(doc);
    c.projectFile ? writeProject(doc) : writeBuilds(doc);
    bool released = false;
    VoParseJsonConfig::isParseEnd(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &released), [&] { released = true; }});

    startReader();

    std::vector<std::string> expected;
    // Rows hold bare messages; the prefix and the closing line of the damaged file are added here,
    // so a row states only what is its own.
    for (const auto& m : c.messages) expected.push_back(P + m);
    expected.push_back(c.projectFile ? PROJECT_END : BUILD_END);
    EXPECT_THAT(errors(), ElementsAreArray(expected));
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_EQ(engine::device().exitStatus(), VoParseJsonConfig::EXIT_STATUS_CONFIG_ERROR);
    // For a row on the project file projectFile is true: the build record must be loaded and the
    // project record not. A build row reverses both.
    EXPECT_EQ(VoBuildParamsInside::_loaded, c.projectFile);
    EXPECT_EQ(VoProjectInfoInside::_loaded, !c.projectFile);
    EXPECT_FALSE(released);
    // Asks for the snapshot of the damaged file only: a record that failed its checks is not
    // handed out, although some of its fields may be filled.
    EXPECT_EQ(c.projectFile ? VoParseJsonConfig::GetVoProjectInfo().has_value()
                            : VoParseJsonConfig::GetVoBuildParams().has_value(),
              false);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryRow, ErrorTable, ::testing::ValuesIn(ERROR_TABLE),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReaderTest, SeveralFaultsGiveOneMessageEachInKeyOrderThenTheClosingLine) {
    Value builds = validBuilds();
    // The faults are made in another order than the messages expected below, which shows that the
    // reader's order of checks decides and not the order of the changes.
    buildParams(builds).set("build_type", "Release");
    removeKey(buildParams(builds), "language");
    buildParams(builds).set("unlock", "yes");
    buildParams(builds).set("bundle", "");
    writeBuilds(builds);
    Value project = validProject();
    projectInfo(project).set("orientation", "");
    removeKey(projectInfo(project), "banner_method");
    writeProject(project);

    startReader();

    // Each fault is reported once and does not hide the next. The build file's block ends with its
    // closing line before the project file's begins.
    EXPECT_THAT(errors(), ElementsAre(P + "MBuildParams.language = Not found!", P + "MBuildParams.bundle = Empty field!",
                                      P + "MBuildParams.unlock = Incorrect input type!",
                                      P + "MBuildParams.build_type = no valid value!", BUILD_END,
                                      P + "MProjectInfo.bannerMethod = Not found!",
                                      P + "MProjectInfo.orientation = no valid value!", PROJECT_END));
    EXPECT_FALSE(VoBuildParamsInside::_loaded);
    EXPECT_FALSE(VoProjectInfoInside::_loaded);
}

TEST_F(ReaderTest, AFaultyValueOfTheRightKindStaysInTheRecord) {
    Value builds = validBuilds();
    buildParams(builds).set("bundle", "");
    buildParams(builds).set("build_type", "Release");
    buildParams(builds).set("unlock", "true");  // wrong kind: not stored
    writeBuilds(builds);
    Value project = validProject();
    projectInfo(project).set("orientation", "landscape");
    writeProject(project);

    startReader();

    // A text whose content is refused is still kept, while the text "true" never reaches the
    // boolean. A filled field therefore does not mean an accepted file; _loaded tells that.
    EXPECT_EQ(VoBuildParamsInside::bundle, "");
    EXPECT_EQ(VoBuildParamsInside::build_type, "Release");
    EXPECT_FALSE(VoBuildParamsInside::unlock);
    EXPECT_EQ(VoBuildParamsInside::payment, "free");
    EXPECT_EQ(VoProjectInfoInside::orientation, "landscape");
}

TEST_F(ReaderTest, OnlyTheFirstBuildParamsObjectIsRead) {
    Value builds = validBuilds();
    // This element would give several errors if it were read: its bundle has the wrong kind and
    // the other keys are missing.
    builds.find("build_params")->push(engine::json::parse(R"({"bundle": 1})"));
    writeBuilds(builds);
    startReader();
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(VoBuildParamsInside::_loaded);
}

TEST_F(ReaderTest, EmptyArraysAreAcceptedAndAnEmptyLanguageListHoldsOneMissingEntry) {
    Value builds = validBuilds();
    buildParams(builds).set("language", Value::array());
    writeBuilds(builds);
    Value project = validProject();
    projectInfo(project).set("available_languages", Value::array());
    // The kind check covers the array and not its elements, so the 7 passes without a message and
    // becomes an entry without a text.
    projectInfo(project).set("resolutions", engine::json::parse(R"(["1280x720", 7])"));
    writeProject(project);

    startReader();

    EXPECT_TRUE(errors().empty());
    // The two language lists treat an empty array differently: language gets one entry with no
    // value, availableLanguages stays empty. Code that walks language must be ready for such an
    // entry.
    EXPECT_EQ(VoBuildParamsInside::language, (TextList{std::nullopt}));
    EXPECT_EQ(VoProjectInfoInside::availableLanguages, TextList{});
    EXPECT_EQ(VoProjectInfoInside::resolutions, (TextList{"1280x720", std::nullopt}));  // 7 is not a text
}

TEST_F(ReaderTest, SnapshotsAreNoneBeforeLoadingAndIndependentCopiesAfter) {
    EXPECT_FALSE(VoParseJsonConfig::GetVoBuildParams());
    EXPECT_FALSE(VoParseJsonConfig::GetVoProjectInfo());
    startReader();

    auto params = VoParseJsonConfig::GetVoBuildParams();
    ASSERT_TRUE(params);
    EXPECT_EQ(params->payment, "free");
    EXPECT_TRUE(params->_loaded);
    // Changes to the list and the text of the copy must not reach the static record, so the two
    // cannot share the list's storage.
    params->language.push_back("FR");
    params->bundle = "changed";
    EXPECT_EQ(VoBuildParamsInside::language, (TextList{"EN", "RU"}));
    EXPECT_EQ(VoBuildParamsInside::bundle, "com.fpsgame.shooter");

    auto info = VoParseJsonConfig::GetVoProjectInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bannerPosition.y, "bottom");
    info->availableLanguages.clear();
    info->bannerPosition.x = "left";
    EXPECT_EQ(VoProjectInfoInside::availableLanguages->size(), 3u);
    EXPECT_EQ(VoProjectInfoInside::bannerPosition.x, "center");
}

TEST_F(ReaderTest, EntryInListComparesExactly) {
    EXPECT_TRUE(VoParseJsonConfig::entryInList("pud", VoParseJsonConfig::validValuesOrientation));
    EXPECT_FALSE(VoParseJsonConfig::entryInList("PUD", VoParseJsonConfig::validValuesOrientation));
    EXPECT_FALSE(VoParseJsonConfig::entryInList("", VoParseJsonConfig::validValuesOrientation));
    // A missing value is accepted as an argument and matches no entry.
    EXPECT_FALSE(VoParseJsonConfig::entryInList(std::nullopt, VoParseJsonConfig::validValuesOrientation));
}

// Files that are not what the format asks: each ends in the read-failure message or in check
// messages, the application asked to quit, never a crash.
struct BadFile {
    const char* name;
    std::string bytes;
    // Unlike in ErrorCase, the closing line is listed here, because a failed read has none.
    std::vector<std::string> messages;  // exact; a message ending in "*" is a prefix
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// The text after the prefix depends on the failure, so the star leaves it open. It is defined
// before the table that copies it.
const std::string READ_FAILURE = "Problem reading file! Message: *";

// Where a shape breaks decides the messages. An empty file and a root that is an array get as far
// as the root check, while a blank file is a read failure. So is a build_params that is empty or
// an object. With [5] there is a first element, but a number has no members, so all eight keys are
// reported as not found. The 100000 open brackets check that great depth ends in a message.
const BadFile BAD_FILES[] = {
    {"not_json", "build_params = release", {READ_FAILURE}},
    {"truncated", R"({"build_params": [{"language": ["EN"], "bundle": "com.)", {READ_FAILURE}},
    {"empty", "", {"build_params field not found!", "MBuildParams parsing was finished with error(s)!"}},
    {"blank", "  \n", {READ_FAILURE}},
    {"root_is_array", R"([{"build_params": []}])", {"build_params field not found!", "MBuildParams parsing was finished with error(s)!"}},
    {"build_params_object", R"({"build_params": {"bundle": "x"}})", {READ_FAILURE}},
    {"build_params_empty", R"({"build_params": []})", {READ_FAILURE}},
    {"build_params_of_numbers", R"({"build_params": [5]})",
     {"MBuildParams.language = Not found!", "MBuildParams.bundle = Not found!", "MBuildParams.innerID = Not found!",
      "MBuildParams.platform = Not found!", "MBuildParams.payment = Not found!", "MBuildParams.unlock = Not found!",
      "MBuildParams.hasBanner = Not found!", "MBuildParams.build_type = Not found!",
      "MBuildParams parsing was finished with error(s)!"}},
    {"deep_nesting", std::string(100000, '['), {READ_FAILURE}},
    {"huge_number_bundle",
     R"({"build_params": [{"language": [], "bundle": 1e999999, "innerID": "i", "platform": "p", "payment": "f",
        "unlock": true, "has_banner": false, "build_type": "test"}]})",
     {"*"}},
    {"invalid_utf8", "{\"build_params\": [{\"bundle\": \"\xff\xfe\"}]}", {"*"}},
    {"lone_surrogate", R"({"build_params": [{"bundle": "\ud800"}]})", {"*"}},
};

class BadBuildFile : public ConfigFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadBuildFile, EndsInThePartsMessagesAndAQuit) {
    writeAsset("vo_builds.txt", GetParam().bytes);
    startReader();
    const auto got = errors();
    const auto& want = GetParam().messages;
    if (want.size() == 1 && want[0] == "*") {
        // Either way is right for these; what matters is that the file fails and says so.
        ASSERT_FALSE(got.empty());
        // The last line decides: either the checks ran and closed, or the read failed. Lines
        // before it are left open.
        EXPECT_THAT(got.back(), ::testing::AnyOf(BUILD_END, StartsWith(P + "Problem reading file! Message: ")));
    } else {
        // Stops on a different count, so the loop can index got with i.
        ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
        for (std::size_t i = 0; i < want.size(); ++i) {
            // The star is cut off before the comparison: READ_FAILURE is matched up to "Message: "
            // and the rest may be whatever the failure says.
            if (want[i].back() == '*')
                EXPECT_THAT(got[i], StartsWith(P + want[i].substr(0, want[i].size() - 1)));
            else
                EXPECT_EQ(got[i], P + want[i]);
        }
    }
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_EQ(engine::device().exitStatus(), VoParseJsonConfig::EXIT_STATUS_CONFIG_ERROR);
    EXPECT_FALSE(VoBuildParamsInside::_loaded);
    // A failed build file does not stop the reader: the valid project file from SetUp is still
    // read and loads.
    EXPECT_TRUE(VoProjectInfoInside::_loaded);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BadBuildFile, ::testing::ValuesIn(BAD_FILES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReaderTest, AByteOrderMarkIsSkipped) {
    // These three bytes are the UTF-8 mark, put before a document that is otherwise valid; a
    // parser that took them as content would fail on the first one.
    writeAsset("vo_builds.txt", "\xEF\xBB\xBF" + engine::json::write(validBuilds()));
    startReader();
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(VoBuildParamsInside::_loaded);
}

TEST_F(ReaderTest, AMissingFileIsAReadFailureNamingIt) {
    std::filesystem::remove(folder / "StreamingAssets" / "vo_project.txt");
    startReader();
    const auto got = errors();
    // The read failure is the only error line: no closing line follows it. The menu reader differs
    // here, as it leaves a failed read as an exception entry and asks for no quit.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_THAT(got[0], StartsWith(P + "Problem reading file! Message: "));
    EXPECT_THAT(got[0], ::testing::HasSubstr("vo_project.txt"));
    EXPECT_TRUE(VoBuildParamsInside::_loaded);
    EXPECT_FALSE(VoProjectInfoInside::_loaded);
    EXPECT_TRUE(engine::device().quitRequested());
}

}  // namespace
