// The reader with the streaming-assets folder given as an address: each file is fetched over HTTP
// from a server on loopback while the reader waits across frames.
#include "ConfigFixture.h"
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

const std::string P = "VoConfigParser: ";

class WebReaderTest : public ConfigFixture {
protected:
    void serve(const std::string& path, int status, const std::string& body) {
        server.server().Get(path, [status, body](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, "text/plain");
        });
    }
    void useAddress(const std::string& url) {
        auto resources = std::make_shared<engine::Resources>(folder.string());
        resources->setStreamingAssetsPath(url);
        engine::setResources(resources);
    }
    // Frames until `done` holds or a few seconds have passed.
    void runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine.runFrame();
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
    VoParseJsonConfig::isParseEnd(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &released), [&] { ++released; }});

    engine.createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
    engine.runFrame();
    runUntil([&] { return released > 0; });

    EXPECT_EQ(released, 1);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(VoBuildParamsInside::bundle, "com.fpsgame.shooter");
    EXPECT_EQ(VoProjectInfoInside::orientation, "ll");
    EXPECT_FALSE(engine::device().quitRequested());
}

TEST_F(WebReaderTest, AFailedRequestGivesTheEmptyTextAndFailsTheRootKeyCheck) {
    useAddress("http://127.0.0.1:" + std::to_string(testing_http::closedPort()) + "/assets");
    engine.createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
    runUntil([&] { return errors().size() >= 4; });

    // The two requests end in either order.
    const auto got = errors();
    EXPECT_THAT(got, ::testing::UnorderedElementsAre(P + "build_params field not found!",
                                                     P + "MBuildParams parsing was finished with error(s)!",
                                                     P + "project_info field not found!",
                                                     P + "MProjectInfo parsing was finished with error(s)!"));
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_FALSE(VoBuildParamsInside::_loaded);
    EXPECT_FALSE(VoProjectInfoInside::_loaded);
}

TEST_F(WebReaderTest, AnErrorPageThatIsNotJsonIsReportedAsAReadFailure) {
    serve("/assets/vo_builds.txt", 404, "<html>Not Found</html>");
    serve("/assets/vo_project.txt", 200, engine::json::write(validProject()));
    server.start();
    useAddress(server.url("/assets"));
    engine.createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
    runUntil([&] { return VoProjectInfoInside::_loaded && !errors().empty(); });

    EXPECT_THAT(errors(), ElementsAre(StartsWith(P + "Problem reading file! Message: ")));
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_FALSE(VoBuildParamsInside::_loaded);
}

}  // namespace
