// The kit's part of a whole run of the game executable: how a run ends while a configuration
// file is still being fetched, and which language the device's locale gives.
#include "app/GameProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;

using gametest::GameRun;
using gametest::readFile;
using gametest::runGame;

// Accepts connections on 127.0.0.1 and never answers, so a request to it stays in flight.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 64) != 0)
            throw std::runtime_error("cannot listen on loopback");
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stopping_) {
                pollfd waiting{fd_, POLLIN, 0};
                if (::poll(&waiting, 1, 50) <= 0) continue;
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client >= 0) clients_.push_back(client);
            }
        });
    }
    ~SilentServer() {
        stopping_ = true;
        thread_.join();
        for (const int client : clients_) ::close(client);
        ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<int> clients_;
    std::thread thread_;
};

class KitRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("game-kit-run-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string dataFolder(int run) const { return (root / ("data" + std::to_string(run))).string(); }

    // The status the run's log says it ended with, or none.
    static std::optional<int> loggedStatus(const std::string& log) {
        static const std::regex line("game: exit status (-?[0-9]+)");
        std::optional<int> status;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
            status = std::stoi((*it)[1].str());
        return status;
    }

    // Runs the game `runs` times and checks that each run ended by itself, with a status it earned
    // (one of `allowed`) and the same status in the last line of its log.
    void expectCleanEnds(const std::string& arguments, int runs, const std::vector<int>& allowed) {
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs));
            const std::string data = dataFolder(run);
            const GameRun result = runGame(arguments + " --content " + GAME_CONTENT_DIR + " --data " + data);
            ASSERT_TRUE(result.exited) << "killed by the time-out\n" << result.output;
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), result.status), allowed.end())
                << "status " << result.status << "\n" << result.output;
            EXPECT_EQ(loggedStatus(readFile(fs::path(data) / "game.log")), result.status) << result.output;
            EXPECT_EQ(result.output.find("fatal error"), std::string::npos) << result.output;
        }
    }

    fs::path root;
};

// The run from the report: the fetch of the configuration fails at once or is still under way
// when the five frames are over. Either way the run ends by itself: with 1 when the reader saw its
// empty text and asked to quit, else with 0.
TEST_F(KitRunTest, ARunThatEndsWhileTheConfigurationIsFetchedEndsCleanly) {
    expectCleanEnds("--headless --frames 5 --quiet --no-java --streaming-assets http://127.0.0.1:1/", 20, {0, 1});
}

// A server that never answers keeps both fetches in flight until the end: they are cancelled,
// and the run ends with the status of its five frames, with and without the Java VM.
TEST_F(KitRunTest, FetchesStillInFlightAtTheEndAreCancelled) {
    const SilentServer server;
    expectCleanEnds("--headless --frames 5 --quiet --no-java --streaming-assets " + server.url(), 10, {0});
    expectCleanEnds("--headless --frames 5 --quiet --streaming-assets " + server.url(), 5, {0});
}

// The device language comes from the locale; every language a build can enable is reached from
// its usual locales, Chinese from the mainland, Taiwanese, Hong Kong and Singapore ones.
TEST_F(KitRunTest, EachUsualLocaleReachesItsLanguageOfTheBuild) {
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"},  {"en_GB.UTF-8", "English"},    {"ru_RU.UTF-8", "Russian"},
        {"de_DE.UTF-8", "German"},   {"de_AT.UTF-8", "German"},     {"fr_FR.UTF-8", "French"},
        {"fr_CA.UTF-8", "French"},   {"es_ES.UTF-8", "Spanish"},    {"es_MX.UTF-8", "Spanish"},
        {"it_IT.UTF-8", "Italian"},  {"pt_BR.UTF-8", "Portuguese"}, {"pt_PT.UTF-8", "Portuguese"},
        {"ja_JP.UTF-8", "Japanese"}, {"ko_KR.UTF-8", "Korean"},     {"zh_CN.UTF-8", "Chinese"},
        {"zh_TW.UTF-8", "Chinese"},  {"zh_HK.UTF-8", "Chinese"},    {"zh_SG.UTF-8", "Chinese"},
        {"zh_CN.GB18030", "Chinese"},
    };
    const std::string content = std::string(GAME_TESTDATA_DIR) + "/localization/ten-languages";
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    for (const auto& [locale, language] : cases) {
        SCOPED_TRACE(locale);
        ::setenv("LANG", locale, 1);
        const GameRun run = runGame("--check-localization --content " + content);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("\"language\": \"") + language + "\""), std::string::npos) << run.output;
    }
    ::unsetenv("LANG");
}

}  // namespace
