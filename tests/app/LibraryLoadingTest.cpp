// What the game executable maps: a headless run loads none of the window stack (SDL2, its image
// and font libraries, OpenGL) nor libcurl, which come with shared modules of our own on first use;
// the dynamic linker's own report (LD_DEBUG=files) says what was loaded.
#include "app/GameProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every library the dynamic linker opened during the run, by file name.
std::set<std::string> loadedLibraries(const fs::path& debugFolder) {
    std::set<std::string> loaded;
    for (const auto& entry : fs::directory_iterator(debugFolder)) {
        std::istringstream lines(gametest::readFile(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            // "   1234:\tfile=libSDL2-2.0.so.0 [0];  needed by ..." and "... dynamically loaded by ..."
            const auto at = line.find("file=");
            if (at == std::string::npos) continue;
            const auto end = line.find_first_of(" \t;[", at + 5);
            loaded.insert(fs::path(line.substr(at + 5, end - at - 5)).filename().string());
        }
    }
    return loaded;
}

class LibraryLoading : public ::testing::Test {
protected:
    // Runs the game with the dynamic linker's file report going into a folder of its own.
    std::set<std::string> run(const std::string& arguments) {
        const fs::path debug = folder / "ld";
        fs::create_directories(debug);
        const gametest::GameRun game = gametest::runGame(
            "env LD_DEBUG=files LD_DEBUG_OUTPUT=" + (debug / "files").string() + " " + GAME_EXECUTABLE + " " + arguments +
                " --data " + (folder / "data").string(),
            /*direct*/ true);
        EXPECT_TRUE(game.exited && game.status == 0) << arguments << "\n" << game.output;
        std::set<std::string> loaded = loadedLibraries(debug);
        fs::remove_all(debug);
        return loaded;
    }

    engine::test::TempFolder folder{"library-loading"};
};

// Libraries that only a window, an audio device or an HTTP request needs (and the modules of ours
// that bring them).
const std::vector<std::string> kDeferred = {"libSDL2-2.0.so.0", "libSDL2_image-2.0.so.0", "libSDL2_ttf-2.0.so.0",
                                            "libepoxy.so.0",    "libGL.so.1",             "libX11.so.6",
                                            "libcurl.so.4",     "libgame_sdl.so",         "libgame_curl.so"};

TEST_F(LibraryLoading, AHeadlessRunLoadsNeitherTheWindowStackNorLibcurl) {
    for (const std::string& arguments :
         {std::string("--help"), std::string("--headless --frames 5 --no-java --quiet"),
          std::string("--headless --scene level1 --frames 30 --no-java --quiet")}) {
        const std::set<std::string> loaded = run(arguments);
        EXPECT_TRUE(loaded.contains("libstdc++.so.6")) << arguments << ": the dynamic linker's report was not read";
        for (const std::string& library : kDeferred) EXPECT_FALSE(loaded.contains(library)) << arguments << " loaded " << library;
    }
}

}  // namespace
