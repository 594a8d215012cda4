// The shipped game booting with its configuration at each kind of streaming-assets location a
// build may have: a folder, a web address (a server on loopback), a "file://" address and a
// phone's "jar:file://...apk!/assets" address inside a real zip archive. Each reaches the menu and
// announces the boot scene and the menu to analytics once; what is missing is a read failure named
// as a missing file is, and status 1.
#include "app/GameProcess.h"
#include "platform/http/LoopbackServers.h"
#include "support/TempFolder.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

using gametest::GameRun;
using gametest::readFile;
using gametest::runGame;

std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

class StreamingAssetsBoot : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vo_builds.txt", "vo_project.txt"})
            files.emplace_back(name, readFile(fs::path(GAME_CONTENT_DIR) / "StreamingAssets" / name));
        fs::create_directories(folder / "assets");
        for (const auto& [name, text] : files) std::ofstream(folder / "assets" / name, std::ios::binary) << text;
        engine::test::ZipEntries entries{{"AndroidManifest.xml", "<manifest/>"}, {"assets/", ""}};
        for (const auto& [name, text] : files) entries.emplace_back("assets/" + name, text);
        engine::test::writeZip(apk(), entries);
    }

    fs::path apk() const { return folder / "base.apk"; }
    // Headless, frames run as fast as they can, far ahead of a web request; on the real clock
    // without a display, two seconds leave the request time to arrive.
    GameRun boot(const std::string& location, bool realClock = false) {
        const engine::test::TempFolder data{"assets-boot-data"};
        const std::string game = realClock ? std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + GAME_EXECUTABLE + " --seconds 2"
                                           : std::string(GAME_EXECUTABLE) + " --headless --frames 90";
        GameRun run = runGame(game + " --no-java --content " + std::string(GAME_CONTENT_DIR) + " --data " + data.path().string() +
                                  " --streaming-assets '" + location + "'",
                              true);
        log = readFile(data.path() / "game.log");
        return run;
    }

    engine::test::TempFolder folder{"assets-boot"};
    std::vector<std::pair<std::string, std::string>> files;
    std::string log;
};

TEST_F(StreamingAssetsBoot, EveryKindOfLocationReachesTheMenuAndAnnouncesTheBootSceneOnce) {
    testing_http::LoopbackServer server;
    for (const auto& [name, text] : files) {
        server.server().Get("/game/assets/" + name, [body = text](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "text/plain");
        });
    }
    server.start();
    for (const std::string& location : {(folder / "assets").string(), server.url("/game/assets"),
                                        "file://" + (folder / "assets").string(), "jar:file://" + apk().string() + "!/assets"}) {
        SCOPED_TRACE(location);
        const GameRun run = boot(location, true);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(count(log, "VoAnalytics: Event: StartScene, parametr: sceneName=SceneCustomCode, sceneID=0"), 1u) << log;
        EXPECT_EQ(count(log, "VoAnalytics: Event: StartScene, parametr: sceneName=menu, sceneID=1"), 1u) << log;
        EXPECT_EQ(log.find("VoConfigParser: "), std::string::npos) << log;
    }
}

TEST_F(StreamingAssetsBoot, AFileMissingAtALocalAddressIsAReadFailureLikeAMissingFile) {
    engine::test::writeZip(apk(), {{"assets/vo_project.txt", files[1].second}});
    fs::remove(folder / "assets" / "vo_builds.txt");
    struct Case {
        std::string location;
        std::string named;  // what the error names
    };
    for (const Case& c : {Case{(folder / "assets").string(), (folder / "assets" / "vo_builds.txt").string()},
                          Case{"file://" + (folder / "assets").string(), (folder / "assets" / "vo_builds.txt").string()},
                          Case{"jar:file://" + apk().string() + "!/assets", "jar:file://" + apk().string() + "!/assets/vo_builds.txt"},
                          Case{"jar:file://" + (folder / "gone.apk").string() + "!/assets", (folder / "gone.apk").string()}}) {
        SCOPED_TRACE(c.location);
        const GameRun run = boot(c.location);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.status, 1) << run.output;
        const std::string line =
            "VoConfigParser: Problem reading file! Message: Resources: cannot read \"" + c.named + "\": no such file";
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
        EXPECT_EQ(log.find("Start plugin: "), std::string::npos) << log;  // the boot never completes
    }
}

}  // namespace
