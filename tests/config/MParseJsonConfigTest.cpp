// The menu-side reader: the same checks as the kit's reader, with its own differences.
#include "ConfigFixture.h"
#include "config/MParseJsonConfig.h"
#include "support/ZipWriter.h"

#include <gmock/gmock.h>

namespace {

using namespace config_test;
using ::testing::ElementsAre;

class MenuReaderTest : public ConfigFixture {
protected:
    // The flag is set between adding the component and running the frame, because the reader does
    // its work in that frame. The engine owns the returned reader.
    MParseJsonConfig* startMenuReader(bool printDebug = false) {
        auto* reader = engine.createObject("MenuReader").addComponent<MParseJsonConfig>();
        reader->printDebug = printDebug;
        engine.runFrame();
        return reader;
    }
};

TEST_F(MenuReaderTest, ValidFilesFillTheMenuRecordsWithoutPrefixedLines) {
    startMenuReader(true);
    EXPECT_TRUE(MBuildParams::_loaded);
    EXPECT_TRUE(MProjectInfo::_loaded);
    EXPECT_EQ(MBuildParams::bundle, "com.fpsgame.shooter");
    EXPECT_EQ(MProjectInfo::bannerPosition.x, "center");
    // The kit's records stay untouched.
    EXPECT_FALSE(VoConfigsParser::VoBuildParamsInside::_loaded);
    // The first and last lines pin the order as well as the text: the builds file is handled first
    // and the project file last. The build_type key must not show up in any line, since this
    // reader does not look at it.
    const auto info = lines(engine::LogType::Log);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.front(), "vo_builds.txt parse:");
    EXPECT_THAT(info, ::testing::Contains("MBuildParams.bundle = com.fpsgame.shooter"));
    EXPECT_THAT(info, ::testing::Not(::testing::Contains(::testing::HasSubstr("build_type"))));
    EXPECT_EQ(info.back(), "MProjectInfo was parsed successfully!");
    EXPECT_TRUE(errors().empty());
}

TEST_F(MenuReaderTest, BuildTypeIsIgnoredAndListedKeysNeedOnlyBeNonEmpty) {
    Value builds = validBuilds();
    buildParams(builds).set("build_type", "Release");
    writeBuilds(builds);
    Value project = validProject();
    projectInfo(project).set("orientation", "landscape");
    // "middle" stands in for a word outside the usual list. This reader only asks that the text is
    // not empty, so both records still load.
    projectInfo(project).find("banner_position")->set("x", "middle");
    writeProject(project);

    startMenuReader();

    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(MBuildParams::_loaded);
    EXPECT_TRUE(MProjectInfo::_loaded);
    EXPECT_EQ(MProjectInfo::orientation, "landscape");
}

TEST_F(MenuReaderTest, EmptyListedTextsAreEmptyFieldsAndErrorsStopTheCallbacks) {
    Value builds = validBuilds();
    removeKey(buildParams(builds), "build_type");
    removeKey(buildParams(builds), "bundle");
    writeBuilds(builds);
    Value project = validProject();
    projectInfo(project).set("orientation", "");
    projectInfo(project).find("banner_position")->set("x", "");
    projectInfo(project).find("banner_position")->set("y", "");
    writeProject(project);
    int called = 0;
    auto count = [&](bool) { ++called; };
    // These calls only register the callback and ask for a reader; the files are read in the frame
    // below. One key serves both requests, as each kind of file has its own list.
    MParseJsonConfig::ParseConfigFile(TypeJson::BuildParams, {engine::SubscriberId::keyed(nullptr, &called), count});
    MParseJsonConfig::ParseConfigFile(TypeJson::ProjectInfo, {engine::SubscriberId::keyed(nullptr, &called), count});

    engine.runFrame();

    // A missing key gives "Not found!" and an empty text gives "Empty field!". The removed
    // build_type gives no line, and the errors in the builds file do not keep the project file
    // from being checked. Each file ends with its own closing line.
    EXPECT_THAT(errors(), ElementsAre("MBuildParams.bundle = Not found!", "MBuildParams parsing was finished with error(s)!",
                                      "MProjectInfo.bannerPosition.x = Empty field!",
                                      "MProjectInfo.bannerPosition.y = Empty field!",
                                      "MProjectInfo.orientation = Empty field!",
                                      "MProjectInfo parsing was finished with error(s)!"));
    // On errors the callbacks are skipped altogether, not called with true. Code waiting for one
    // has to look at the error flags instead.
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_EQ(engine::device().exitStatus(), VoConfigsParser::VoParseJsonConfig::EXIT_STATUS_CONFIG_ERROR);
    EXPECT_TRUE(MParseJsonConfig::buildParamsError);
    EXPECT_TRUE(MParseJsonConfig::projectInfoError);
    EXPECT_FALSE(MBuildParams::_loaded);
    EXPECT_FALSE(MProjectInfo::_loaded);
    EXPECT_TRUE(MParseJsonConfig::parsingBuildParams);  // no callback list ran
}

// A project callback must go by its bool argument, because MProjectInfo::_loaded turns true only
// after the callbacks have run. For the builds file the flag is already set by then.
TEST_F(MenuReaderTest, ProjectCallbacksSeeTheRecordNotYetLoadedAndBuildCallbacksSeeItLoaded) {
    std::vector<std::string> order;
    // The project request is made first, yet its callback comes second: the order follows the
    // reading of the files, not the requests.
    MParseJsonConfig::ParseConfigFile(TypeJson::ProjectInfo,
                                      {engine::SubscriberId::keyed(nullptr, &order), [&](bool error) {
                                           EXPECT_FALSE(error);
                                           // The flag is read inside the callback, to catch its
                                           // value at that moment; after the frame it would be
                                           // true in both cases.
                                           order.push_back(std::string("project loaded=") +
                                                           (MProjectInfo::_loaded ? "true" : "false"));
                                       }});
    MParseJsonConfig::ParseConfigFile(TypeJson::BuildParams,
                                      {engine::SubscriberId::keyed(nullptr, &order), [&](bool error) {
                                           EXPECT_FALSE(error);
                                           order.push_back(std::string("build loaded=") +
                                                           (MBuildParams::_loaded ? "true" : "false"));
                                       }});
    engine.runFrame();
    EXPECT_THAT(order, ElementsAre("build loaded=true", "project loaded=false"));
    EXPECT_TRUE(MProjectInfo::_loaded);
    EXPECT_FALSE(MParseJsonConfig::parsingBuildParams);
    EXPECT_FALSE(MParseJsonConfig::parsingProjectInfo);
}

TEST_F(MenuReaderTest, TheReadersOwnListRunsBeforeTheClassWideOne) {
    std::vector<std::string> order;
    MParseJsonConfig::ParseConfigFile(TypeJson::BuildParams,
                                      {engine::SubscriberId::keyed(nullptr, &order), [&](bool) { order.push_back("class-wide"); }});
    // The request above has already created the reader, so it can be found before any frame has
    // run. That leaves time to subscribe to its own list.
    auto* reader = engine.findComponent<MParseJsonConfig>();
    ASSERT_NE(reader, nullptr);
    // Subscribed after the class-wide callback but expected before it, so the result cannot come
    // from the order of subscription.
    reader->BuildParamsParsed.subscribe({engine::SubscriberId::keyed(reader, &order), [&](bool) { order.push_back("own"); }});
    engine.runFrame();
    EXPECT_THAT(order, ElementsAre("own", "class-wide"));
}

TEST_F(MenuReaderTest, TwoRequestsBeforeLoadingRunTheCallbackTwiceAndLeaveOneReaderIdle) {
    int called = 0;
    auto cb = [&](bool) { ++called; };
    // Both requests use the same key, and still each one counts: the list does not merge equal
    // subscribers. Each request made before loading also creates a reader, which gives two.
    MParseJsonConfig::ParseConfigFile(TypeJson::ProjectInfo, {engine::SubscriberId::keyed(nullptr, &called), cb});
    MParseJsonConfig::ParseConfigFile(TypeJson::ProjectInfo, {engine::SubscriberId::keyed(nullptr, &called), cb});
    engine.runFrame();

    EXPECT_EQ(called, 2);
    const auto readers = engine.findComponents<MParseJsonConfig>();
    ASSERT_EQ(readers.size(), 2u);  // the idle one keeps its object
    // The reader created first stays the instance, and it alone does the reading; otherwise the
    // callbacks would have run more than twice.
    EXPECT_EQ(MParseJsonConfig::instance, readers[0]);

    // Once loaded, a request calls back at once and makes no reader.
    MParseJsonConfig::ParseConfigFile(TypeJson::ProjectInfo, {engine::SubscriberId::keyed(nullptr, &called), cb});
    // No frame runs between the request and this check, so the callback was called inside
    // ParseConfigFile itself: 2 + 1 = 3.
    EXPECT_EQ(called, 3);
    EXPECT_EQ(engine.findComponents<MParseJsonConfig>().size(), 2u);
}

TEST_F(MenuReaderTest, AFileThatCannotBeReadIsLeftToTheEngineAndNothingIsCalledBack) {
    // The fixture's builds file is taken away before the reader starts, while the project file
    // stays.
    std::filesystem::remove(folder / "StreamingAssets" / "vo_builds.txt");
    int called = 0;
    MParseJsonConfig::ParseConfigFile(TypeJson::BuildParams, {engine::SubscriberId::keyed(nullptr, &called), [&](bool) { ++called; }});
    engine.runFrame();
    EXPECT_EQ(called, 0);
    // Unlike errors in the content, a failed read asks for no quit and logs no Error line. It
    // leaves a single Exception entry, and the waiting callback is never called.
    EXPECT_FALSE(engine::device().quitRequested());
    EXPECT_TRUE(lines(engine::LogType::Error).empty());
    EXPECT_EQ(lines(engine::LogType::Exception).size(), 1u);
    EXPECT_TRUE(MProjectInfo::_loaded);  // the other file is read as usual
}

}  // namespace

// Both readers take their files out of a phone's package (a zip archive at a jar: address) at
// once, without a web request; what the archive lacks is a read failure like a missing file's.
class ArchiveAddressTest : public MenuReaderTest {
protected:
    // Call this before starting a reader, since it replaces the resources the readers load from.
    // Entry names need the "assets/" prefix: the address ends in "!/assets", so vo_builds.txt is
    // looked up as "assets/vo_builds.txt".
    void useArchive(const engine::test::ZipEntries& entries) {
        const std::filesystem::path apk = folder / "base.apk";
        engine::test::writeZip(apk, entries);
        address = "jar:file://" + apk.string() + "!/assets";
        auto resources = std::make_shared<engine::Resources>(folder.string());
        resources->setStreamingAssetsPath(address);
        engine::setResources(resources);
    }
    // Kept for the tests, because a read failure quotes the full address and the folder differs
    // between runs.
    std::string address;
};

TEST_F(ArchiveAddressTest, BothReadersReadTheirFilesOutOfTheArchiveAtOnce) {
    useArchive({{"assets/vo_builds.txt", engine::json::write(validBuilds())},
                {"assets/vo_project.txt", engine::json::write(validProject())}});
    startReader();
    // The helper runs a single frame, so the checks below also show that the archive was read
    // without waiting for a later one.
    startMenuReader();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_TRUE(VoConfigsParser::VoBuildParamsInside::_loaded);
    EXPECT_TRUE(VoConfigsParser::VoProjectInfoInside::_loaded);
    EXPECT_EQ(MBuildParams::bundle, "com.fpsgame.shooter");
    EXPECT_TRUE(MProjectInfo::_loaded);
}

TEST_F(ArchiveAddressTest, AFileTheArchiveLacksIsAReadFailureNamingItsAddress) {
    // Only the builds file is left out, so the test can tell a missing entry from an archive that
    // cannot be read.
    useArchive({{"assets/vo_project.txt", engine::json::write(validProject())}});
    startReader();
    EXPECT_THAT(errors(), ElementsAre("VoConfigParser: Problem reading file! Message: Resources: cannot read \"" + address +
                                      "/vo_builds.txt\": no such file"));
    // The kit's reader asks to quit when a read fails, where the menu's reader does not. It still
    // goes on to load the project file.
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_FALSE(VoConfigsParser::VoBuildParamsInside::_loaded);
    EXPECT_TRUE(VoConfigsParser::VoProjectInfoInside::_loaded);
}
