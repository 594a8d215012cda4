// The reader with the streaming-assets folder given as an address: each file is fetched over HTTP
// from a server on loopback while the reader waits across frames.
#include "ConfigFixture.h"
#include "config/MParseJsonConfig.h"
#include "config/WebText.h"
#include "platform/http/LoopbackServers.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace {

using namespace config_test;
using VoConfigsParser::VoBuildParamsInside;
using VoConfigsParser::VoParseJsonConfig;
using VoConfigsParser::VoProjectInfoInside;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Stands before each message expected from VoParseJsonConfig; the menu reader's messages are
// compared without it.
const std::string P = "VoConfigParser: ";

// The fetching tests register their routes with serve(), start the server, point the resources at
// its address and only then create the reader. The tests for an unreachable address leave the
// server unstarted and use a closed port instead.
class WebReaderTest : public ConfigFixture {
protected:
    void serve(const std::string& path, int status, const std::string& body) {
        // Status and body are captured by value because the handler runs when a request arrives,
        // long after serve() has returned and its arguments are gone.
        server.server().Get(path, [status, body](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, "text/plain");
        });
    }
    // Replaces the engine's global resources with new ones on the same folder, where just the
    // streaming-assets path is an address. Call it before creating the reader.
    void useAddress(const std::string& url) {
        auto resources = std::make_shared<engine::Resources>(folder.string());
        resources->setStreamingAssetsPath(url);
        engine::setResources(resources);
    }
    // Frames until `done` holds or a few seconds have passed.
    void runUntil(const std::function<bool()>& done) {
        // Running out of time is not a failure here: the loop just ends, so the expectations after
        // each call must catch a condition that never came true. If the condition already holds,
        // no frame is run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine.runFrame();
            // Gives the server and the requests time to progress instead of spinning through
            // frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    testing_http::LoopbackServer server;
};

TEST_F(WebReaderTest, BothFilesAreFetchedAndTheCallbacksRunOnceTheLaterArrives) {
    serve("/assets/vo_builds.txt", 200, engine::json::write(validBuilds()));
    serve("/assets/vo_project.txt", 200, engine::json::write(validProject()));
    server.start();
    useAddress(server.url("/assets"));
    int released = 0;
    // The counter's own address serves as the subscriber's key. The callback holds a reference to
    // this local, so it must not run after the test body ends.
    VoParseJsonConfig::isParseEnd(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &released), [&] { ++released; }});

    engine.createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
    engine.runFrame();
    runUntil([&] { return released > 0; });

    EXPECT_EQ(released, 1);
    EXPECT_TRUE(errors().empty());
    // One value from each file, which shows that both had been parsed.
    EXPECT_EQ(VoBuildParamsInside::bundle, "com.fpsgame.shooter");
    EXPECT_EQ(VoProjectInfoInside::orientation, "ll");
    EXPECT_FALSE(engine::device().quitRequested());
}

TEST_F(WebReaderTest, AnUnreachableAddressIsAReadFailureNamingTheAddressWithoutItsSecrets) {
    const std::string host = "127.0.0.1:" + std::to_string(testing_http::closedPort());
    useAddress("http://builder:s3cret@" + host + "/assets");
    engine.createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
    runUntil([&] { return errors().size() >= 2; });
    // Extra frames let a surplus error surface, since the match below accepts exactly two.
    for (int k = 0; k < 5; ++k) engine.runFrame();

    // The two requests end in either order.
    const std::string shown = "http://" + host + "/assets/";
    EXPECT_THAT(errors(), ::testing::UnorderedElementsAre(
                              P + "Problem reading file! Message: cannot fetch " + shown + "vo_builds.txt: unreachable",
                              P + "Problem reading file! Message: cannot fetch " + shown + "vo_project.txt: unreachable"));
    for (const std::string& e : errors()) EXPECT_EQ(e.find("s3cret"), std::string::npos) << e;
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_FALSE(VoBuildParamsInside::_loaded);
    EXPECT_FALSE(VoProjectInfoInside::_loaded);
}

TEST_F(WebReaderTest, TheMenuReaderNamesAnUnreachableAddressToo) {
    const std::string host = "127.0.0.1:" + std::to_string(testing_http::closedPort());
    useAddress("http://builder:s3cret@" + host + "/assets");
    engine.createObject("MenuReader").addComponent<MParseJsonConfig>();
    runUntil([&] { return errors().size() >= 2; });

    const std::string shown = "http://" + host + "/assets/";
    EXPECT_THAT(errors(), ::testing::UnorderedElementsAre(
                              "Problem reading file! Message: cannot fetch " + shown + "vo_builds.txt: unreachable",
                              "Problem reading file! Message: cannot fetch " + shown + "vo_project.txt: unreachable"));
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_FALSE(MBuildParams::_loaded);
}

TEST(WebTextAddress, ShownWithoutUserPasswordQueryOrFragment) {
    struct Case {
        const char* url;
        const char* shown;
    };
    for (const Case& c : {Case{"http://host/a/vo_builds.txt", "http://host/a/vo_builds.txt"},
                          Case{"https://user:pw@host:8080/a", "https://host:8080/a"},
                          Case{"https://user@host", "https://host"},
                          Case{"https://host/a?token=abc&x=1", "https://host/a?..."},
                          Case{"https://u:p@host/a?k=v#frag", "https://host/a?..."},
                          Case{"https://host/a#part", "https://host/a"},
                          Case{"https://host/a@b/c", "https://host/a@b/c"},
                          Case{"", ""}})
        EXPECT_EQ(VoConfigsParser::WebText::shownAddress(c.url), c.shown) << c.url;
}

TEST_F(WebReaderTest, AnErrorPageThatIsNotJsonIsReportedAsAReadFailure) {
    serve("/assets/vo_builds.txt", 404, "<html>Not Found</html>");
    serve("/assets/vo_project.txt", 200, engine::json::write(validProject()));
    server.start();
    useAddress(server.url("/assets"));
    engine.createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
    // The answers may come in either order, so the wait covers both outcomes: the good file loaded
    // and the bad one reported.
    runUntil([&] { return VoProjectInfoInside::_loaded && !errors().empty(); });

    // Exactly one error is allowed; its ending is left open.
    EXPECT_THAT(errors(), ElementsAre(StartsWith(P + "Problem reading file! Message: ")));
    // One failed file is enough to request quitting, even though the other loaded.
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_FALSE(VoBuildParamsInside::_loaded);
}

}  // namespace
