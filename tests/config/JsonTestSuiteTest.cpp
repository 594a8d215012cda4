// Every file of the public JSON parsing corpus, given as vo_builds.txt, must end in the reader's
// own messages and a quit request with the failure status: never a crash, a hang or a pass.
#include "ConfigFixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using namespace config_test;
using VoConfigsParser::VoBuildParamsInside;
using VoConfigsParser::VoParseJsonConfig;

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using JsonTestSuite = ConfigFixture;

TEST_F(JsonTestSuite, EveryCorpusFileEndsInTheReadersMessagesAndAFailureQuit) {
    const std::filesystem::path corpus = std::filesystem::path(GAME_TESTDATA_DIR) / "JSONTestSuite" / "test_parsing";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 318u);

    const std::string notFound = "VoConfigParser: build_params field not found!";
    const std::string closing = "VoConfigParser: MBuildParams parsing was finished with error(s)!";
    const std::string readFailure = "VoConfigParser: Problem reading file! Message: ";
    int readFailures = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        VoParseJsonConfig::ResetClassState();
        engine::setDevice(nullptr);
        sink->clear();
        writeAsset("vo_builds.txt", readBytes(file));

        engine::Engine run;
        run.createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
        run.runFrame();
        run.shutdown();

        const auto got = errors();
        const bool rootCheck = got == std::vector<std::string>{notFound, closing};
        const bool failedToRead = got.size() == 1 && got[0].starts_with(readFailure);
        EXPECT_TRUE(rootCheck || failedToRead) << ::testing::PrintToString(got);
        readFailures += failedToRead;
        EXPECT_TRUE(engine::device().quitRequested());
        EXPECT_EQ(engine::device().exitStatus(), VoParseJsonConfig::EXIT_STATUS_CONFIG_ERROR);
        EXPECT_FALSE(VoBuildParamsInside::_loaded);
    }
    // The corpus holds both documents that parse (no "build_params" in any) and ones that do not.
    EXPECT_GT(readFailures, 0);
    EXPECT_LT(readFailures, 318);
}

}  // namespace
