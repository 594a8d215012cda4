// What the shooter's levels sound like: the shipped ambience loops through the real mixer without
// a click, and the game executable plays it in a level, not in the menu, at the sound setting;
// the menu's shipped music goes from track to track without a silence.
#include "app/GameProcess.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioTestFiles.h"
#include "platform/audio/Mixer.h"
#include "platform/prefs/SqlitePreferences.h"
#include "support/TempFolder.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {
namespace fs = std::filesystem;

const fs::path kContent = GAME_CONTENT_DIR;

std::vector<float> readMix(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> x(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    return x;
}

double secondsOf(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return 0;
    sf_close(f);
    return static_cast<double>(info.frames) / info.samplerate;
}

// The energy of the second difference (a high pass: where a click is heard) over 2 ms windows
// of one channel, centred every 1 ms.
std::vector<double> brightWindows(const std::vector<float>& x, int channel, std::size_t from, std::size_t to) {
    constexpr std::size_t kWindow = 96;
    std::vector<double> energy;
    for (std::size_t start = std::max<std::size_t>(from, 2); start + kWindow <= to; start += kWindow / 2) {
        double sum = 0;
        for (std::size_t i = start; i < start + kWindow; ++i) {
            const double d = static_cast<double>(x[2 * i + channel]) - 2.0 * x[2 * (i - 1) + channel] + x[2 * (i - 2) + channel];
            sum += d * d;
        }
        energy.push_back(sum);
    }
    return energy;
}

TEST(ShooterAmbience, EachShippedLoopWrapsInTheMixerWithoutAClick) {
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(kContent / "Resources/Ambience")) files.push_back(f.path());
    ASSERT_EQ(files.size(), 3u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto clip = engine::AudioClip::open(file.string(), file.stem().string());
        ASSERT_TRUE(clip->streamed());  // as the game plays it: from the file, wrapping in its stream
        engine::Mixer mixer;
        audiotest::MixCapture capture(mixer);
        engine::HeadlessAudioClock clock(mixer);
        const auto voice = mixer.createVoice();
        mixer.setClip(voice, clip);
        mixer.setLoop(voice, true);
        mixer.setVolume(voice, 1.0f);
        mixer.play(voice);
        clock.advance(clip->length() + 1.5);
        const std::vector<float> mix = capture.samples();
        // The wrap lands where the clip's frames end, behind the limiter's delay.
        const std::size_t wrap = static_cast<std::size_t>(clip->frames() + engine::Limiter::kLookahead);
        ASSERT_GT(mix.size() / 2, wrap + 48000);
        EXPECT_GT(audiotest::rms(mix, (wrap - 4800) / 48000.0, (wrap + 4800) / 48000.0), 0.01);  // no gap at the wrap
        // The stream wraps on the exact sample: what follows the last frame is the clip's first
        // frames, as they were first heard (at volume 1 the mix is the clip, delayed).
        const std::size_t first = engine::Limiter::kLookahead;
        const std::vector<float> begun(mix.begin() + static_cast<std::ptrdiff_t>(2 * first), mix.begin() + static_cast<std::ptrdiff_t>(2 * (first + 480)));
        const std::vector<float> again(mix.begin() + static_cast<std::ptrdiff_t>(2 * wrap), mix.begin() + static_cast<std::ptrdiff_t>(2 * (wrap + 480)));
        EXPECT_EQ(begun, again);
        for (int channel = 0; channel < 2; ++channel) {
            std::vector<double> all = brightWindows(mix, channel, 4800, mix.size() / 2 - 4800);
            const double atWrap = brightWindows(mix, channel, wrap - 48, wrap + 48).front();
            std::sort(all.begin(), all.end());
            // Its 2 ms around the wrap are no brighter than 99 in 100 of the clip's own: no click.
            // (A noise bed masks much: a plain cut of one of these beds would often pass this too.
            // What makes the seam is how the clips are made, tools/audiogen/Ambience.h, and the
            // exact wrap above.)
            EXPECT_LE(atWrap, all[all.size() * 99 / 100]) << "channel " << channel;
        }
    }
}

class ShooterSound : public ::testing::Test {
protected:
    // The game with the shipped content, these preferences and the capture.
    gametest::GameRun play(const std::string& arguments, std::initializer_list<std::pair<const char*, double>> prefs = {}) {
        const fs::path data = dir / ("data" + std::to_string(++runs));
        {
            engine::SqlitePreferences p(data / "prefs.sqlite");
            for (const auto& [key, value] : prefs) {
                if (std::string(key).ends_with("_vol"))
                    p.setFloat(key, static_cast<float>(value));
                else
                    p.setInt(key, static_cast<int>(value));
            }
            p.flush();
        }
        wav = dir / ("run" + std::to_string(runs) + ".wav");
        std::ostringstream args;
        args << "--headless --no-java --seed 3 " << arguments << " --data " << data << " --audio-out " << wav;
        return gametest::runGame(args.str());
    }
    engine::test::TempFolder dir{"shooter-sound"};
    fs::path wav;
    int runs = 0;
};

// With the music off, the level's ambience is what is heard before the first enemy shoots (8 s):
// none in the menu, a quiet bed in level 1 that fades in over its first seconds, at the sound
// volume, and nothing with sound off.
TEST_F(ShooterSound, TheLevelsAmbiencePlaysInTheLevelNotInTheMenuAtTheSoundVolume) {
    ASSERT_EQ(play("--seconds 6", {{"music", 0}}).status, 0);
    EXPECT_LT(audiotest::peak(readMix(wav)), 1e-6) << "the menu has no ambience";

    ASSERT_EQ(play("--scene level1 --seconds 7.5", {{"music", 0}, {"sound_vol", 1.0}}).status, 0);
    const std::vector<float> full = readMix(wav);
    const double level = audiotest::rms(full, 4.5, 7.5);
    EXPECT_GT(level, 0.005);                               // heard: about -30 dBFS here
    EXPECT_LT(level, 0.05);                                // and low, under the -22 dBFS of the music
    EXPECT_LT(audiotest::rms(full, 0.0, 1.0), 0.5 * level);  // fading in

    ASSERT_EQ(play("--scene level1 --seconds 7.5", {{"music", 0}, {"sound_vol", 0.25}}).status, 0);
    EXPECT_NEAR(audiotest::rms(readMix(wav), 4.5, 7.5) / level, 0.25, 0.02);

    ASSERT_EQ(play("--scene level1 --seconds 7.5", {{"music", 0}, {"sound", 0}}).status, 0);
    EXPECT_LT(audiotest::peak(readMix(wav)), 1e-6);
}

// The shipped menu tracks, mixed by the game: at least one change of track in the run, and no
// 10 ms of it below -60 dBFS after the first fade-in.
TEST_F(ShooterSound, TheMenuMusicChangesTrackWithoutASilentWindow) {
    double longest = 0;
    for (const auto& f : fs::directory_iterator(kContent / "Resources/Music/Menu")) longest = std::max(longest, secondsOf(f.path()));
    ASSERT_GT(longest, 10.0);
    const double seconds = longest + 4.0;
    std::ostringstream args;
    args << "--seconds " << seconds;
    ASSERT_EQ(play(args.str()).status, 0);
    const std::vector<float> mix = readMix(wav);
    ASSERT_NEAR(mix.size() / 96000.0, seconds, 0.05);
    int silent = 0;
    double first = 0;
    for (double t = 2.0; t + 0.01 <= seconds; t += 0.01)
        if (audiotest::rms(mix, t, t + 0.01) < 0.001 && silent++ == 0) first = t;
    EXPECT_EQ(silent, 0) << "the first silent window at " << first << " s";
}

}  // namespace
