// The game executable with its shipped content, as a player starts it, heard through --audio-out.
#include "app/GameProcess.h"
#include "platform/audio/AudioTestFiles.h"
#include "platform/prefs/SqlitePreferences.h"
#include "support/TempFolder.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// Launches the game as a separate process, has it write its mix to out.wav in a temporary folder
// of the test's own, then loads that file and judges it by RMS and peak over ranges given in
// seconds. Samples are interleaved stereo at 48000 frames a second, so one second is 96000 floats.
// Preferences and content changes must be in place before the launch, because the tests see only
// the finished run: its exit status, its output and its WAV.
std::vector<float> readMix(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // A file that cannot be opened gives an empty vector, which the length checks see as 0
    // seconds.
    if (!f) return {};
    std::vector<float> x(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    return x;
}

// A line counts once, and only if it holds both texts, in either order.
int linesWith(const std::string& output, const std::string& a, const std::string& b) {
    std::istringstream in(output);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++n;
    return n;
}

class GameAudioTest : public ::testing::Test {
protected:
    gametest::GameRun play(const fs::path& content, double seconds = 20) {
        // Streaming an fs::path writes it in double quotes. The data folder sits inside the test's
        // own folder, so preferences stored there beforehand are the ones this run gets.
        std::ostringstream args;
        args << "--headless --no-java --seconds " << seconds << " --content " << content << " --data " << (dir / "data")
             << " --audio-out " << (dir / "out.wav");
        return gametest::runGame(args.str());
    }
    // A copy of the shipped content whose music folders a test may change.
    fs::path contentCopy() {
        const fs::path copy = dir / "content";
        fs::copy(GAME_CONTENT_DIR, copy, fs::copy_options::recursive);
        return copy;
    }
    engine::test::TempFolder dir{"game-audio"};
};

TEST_F(GameAudioTest, TheMenuPlaysItsMusicFromTheFadeInOn) {
    const auto run = play(GAME_CONTENT_DIR);
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto mix = readMix(dir / "out.wav");
    ASSERT_NEAR(mix.size() / 96000.0, 20.0, 0.05);
    // Comparing the mix with itself keeps this check independent of how loud the chosen track is.
    EXPECT_LT(audiotest::rms(mix, 0.0, 0.2), audiotest::rms(mix, 1.6, 2.0) * 0.3);  // the fade-in
    for (double t = 2.0; t < 19.5; t += 0.5)  // -16 LUFS music at half volume: about -25 dBFS RMS
        EXPECT_GT(audiotest::rms(mix, t, t + 0.5), 0.02) << "silent at " << t << " s";
    EXPECT_LE(audiotest::peak(mix), 0.8913);
}

// The menu's 24 s tracks follow one another twice in 50 s: at each change the next one fades in as
// the last one fades out, so no 10 ms of the mix falls to silence (-60 dBFS) after the first fade-in.
TEST_F(GameAudioTest, OneMenuTrackLeadsIntoTheNextWithoutASilentWindow) {
    const auto run = play(GAME_CONTENT_DIR, 50);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto mix = readMix(dir / "out.wav");
    ASSERT_NEAR(mix.size() / 96000.0, 50.0, 0.05);
    int silent = 0;
    double first = 0;
    for (double t = 2.0; t + 0.01 <= 50.0; t += 0.01)
        if (audiotest::rms(mix, t, t + 0.01) < 0.001 && silent++ == 0) first = t;
    EXPECT_EQ(silent, 0) << "the first silent window at " << first << " s";
}

// --log-sounds says where each effect is in the capture: the demo player's taps click, and each
// click line's time is where the click begins in the file (silent before, loud after: the music
// is off).
TEST_F(GameAudioTest, LoggedSoundsAreWhereTheyAreHeardInTheCapture) {
    {
        engine::SqlitePreferences prefs(dir / "data" / "prefs.sqlite");
        prefs.setInt("music", 0);
        prefs.flush();
    }
    std::ostringstream args;
    args << "--headless --no-java --autoplay --seconds 3 --log-sounds --content " << GAME_CONTENT_DIR << " --data "
         << (dir / "data") << " --audio-out " << (dir / "out.wav");
    const auto run = gametest::runGame(args.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const auto mix = readMix(dir / "out.wav");
    std::istringstream lines(run.output);
    int clicks = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("sound: click at ");
        if (at == std::string::npos) continue;
        const double t = std::stod(line.substr(at + 16));
        ++clicks;
        EXPECT_LT(audiotest::peak(mix, t - 0.01, t), 1e-4) << line;
        EXPECT_GT(audiotest::peak(mix, t, t + 0.03), 0.1) << line;
    }
    EXPECT_GE(clicks, 3) << run.output;
}

TEST_F(GameAudioTest, TwoHeadlessRunsWithOneSeedMixTheSameSamples) {
    const auto runOnce = [&](const std::string& name) {
        std::ostringstream args;
        // Each run has its own data folder, so nothing the first one saves can change the second.
        args << "--headless --no-java --seed 5 --seconds 6 --data " << (dir / name) << " --audio-out " << (dir / (name + ".wav"));
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this lambda returns the samples.
        EXPECT_EQ(gametest::runGame(args.str()).status, 0);
        return readMix(dir / (name + ".wav"));
    };
    const auto first = runOnce("a"), second = runOnce("b");
    ASSERT_EQ(first.size(), 6u * 48000 * 2);
    // Two silent mixes would also be equal, so the music must be audible for the comparison to
    // mean anything.
    EXPECT_GT(audiotest::rms(first, 2, 6), 0.02);
    EXPECT_TRUE(first == second);  // sample for sample (the file headers carry a time stamp)
}

TEST_F(GameAudioTest, WithMusicSwitchedOffInThePreferencesTheMenuIsSilent) {
    {
        // The inner scope closes this store before the game opens the same database.
        engine::SqlitePreferences prefs(dir / "data" / "prefs.sqlite");
        prefs.setInt("music", 0);  // only the switch; the stored volume stays at its default
        prefs.flush();
    }
    const auto run = play(GAME_CONTENT_DIR, 8);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto mix = readMix(dir / "out.wav");
    ASSERT_NEAR(mix.size() / 96000.0, 8.0, 0.05);
    EXPECT_LT(audiotest::peak(mix), 1e-6);
}

TEST_F(GameAudioTest, AnEmptyMenuFolderLeavesTheMenuSilentWithoutErrors) {
    const fs::path content = contentCopy();
    for (const auto& f : fs::directory_iterator(content / "Resources/Music/Menu")) fs::remove(f.path());
    const auto run = play(content, 8);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_LT(audiotest::peak(readMix(dir / "out.wav")), 1e-6);
    EXPECT_EQ(linesWith(run.output, "[error]", "Audio"), 0) << run.output;
    EXPECT_EQ(linesWith(run.output, "[error]", "MP:"), 0) << run.output;
}

TEST_F(GameAudioTest, ADamagedTrackIsOneErrorNamingItAndTheMenuPlaysTheOther) {
    const fs::path content = contentCopy();
    std::vector<fs::path> tracks;
    for (const auto& f : fs::directory_iterator(content / "Resources/Music/Menu")) tracks.push_back(f.path());
    // One track gets damaged, so a second is needed for the menu to have something to play.
    ASSERT_GE(tracks.size(), 2u);
    const fs::path broken = tracks.front();
    const std::string bytes = audiotest::readBytes(broken);
    // For example, a file of 3000 bytes keeps its first 1000.
    audiotest::writeBytes(broken, bytes.substr(0, bytes.size() / 3));  // cut short
    const auto run = play(content, 6);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(linesWith(run.output, "[error]", broken.filename().string()), 1) << run.output;
    EXPECT_GT(audiotest::rms(readMix(dir / "out.wav"), 3.0, 6.0), 0.02);
}

// Quitting in the menu's first frames leaves the menu track half decoded: the decoder stops at
// its next chunk instead of finishing the track, and that is no damage to report.
TEST_F(GameAudioTest, QuittingWhileATrackDecodesIsNoError) {
    // Arguments are built here because play() limits the run by seconds, while this one must end
    // after two frames.
    std::ostringstream args;
    args << "--headless --no-java --frames 2 --content " << GAME_CONTENT_DIR << " --data " << (dir / "data");
    const auto run = gametest::runGame(args.str());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(linesWith(run.output, "[error]", "Audio"), 0) << run.output;
}

}  // namespace
