// A windowed run whose SDL module cannot be loaded says so in one line naming the library, and
// plays on headless, as it does without a display.
#include "app/GameProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

TEST(MissingModule, AWindowedRunWithoutTheSdlModuleSaysWhichLibraryAndRunsHeadless) {
    struct Case {
        std::string what;
        std::string moduleFile;  // written into the module folder; empty: no module at all
        std::string why;         // the dynamic linker's reason, as the line gives it
    };
    for (const Case& c : std::vector<Case>{{"no module", "", "cannot open shared object file"},
                                           {"a damaged module", std::string(4096, 'x'), "invalid ELF header"}}) {
        const engine::test::TempFolder folder("missing-module");
        fs::create_directories(folder / "modules");
        if (!c.moduleFile.empty()) std::ofstream(folder / "modules" / "libgame_sdl.so") << c.moduleFile;
        const gametest::GameRun game = gametest::runGame(
            "env GAME_MODULE_DIR=" + (folder / "modules").string() + " " + GAME_EXECUTABLE +
                " --frames 3 --fixed-step --no-java --data " + (folder / "data").string(),
            /*direct*/ true);
        EXPECT_TRUE(game.exited && game.status == 0) << c.what << "\n" << game.output;
        const std::vector<std::string> window = linesWith(game.output, "[warning] window:");
        ASSERT_EQ(window.size(), 1u) << c.what << "\n" << game.output;
        EXPECT_NE(window[0].find("window: cannot load libgame_sdl.so: "), std::string::npos) << window[0];
        EXPECT_NE(window[0].find(c.why), std::string::npos) << window[0];
        EXPECT_NE(window[0].find(": running headless"), std::string::npos) << window[0];
        EXPECT_EQ(window[0].find(folder.path().string()), std::string::npos) << "the line names the library, not a path: " << window[0];
        // The headless run goes on to the menu.
        EXPECT_NE(game.output.find("sceneName=menu"), std::string::npos) << game.output;
    }
}

}  // namespace
