#include "AudioTestFiles.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::AudioClip;
using engine::Mixer;

namespace {

std::shared_ptr<AudioClip> tone(double seconds, double frequency, double amplitude, std::string name = "tone") {
    std::vector<float> s(static_cast<std::size_t>(seconds * 48000) * 2);
    for (std::size_t i = 0; i < s.size() / 2; ++i)
        s[2 * i] = s[2 * i + 1] = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * i / 48000.0));
    return AudioClip::fromSamples(std::move(name), std::move(s));
}

// The same tone, rising and falling over 5 ms, as a finished sound does (no click of its own).
std::shared_ptr<AudioClip> shaped(const std::shared_ptr<AudioClip>& clip) {
    std::vector<float> s(clip->samples(), clip->samples() + clip->frames() * 2);
    const std::size_t n = s.size() / 2, edge = 240;
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(std::min({1.0, static_cast<double>(i) / edge, static_cast<double>(n - 1 - i) / edge}));
        s[2 * i] *= g;
        s[2 * i + 1] *= g;
    }
    return AudioClip::fromSamples(clip->name(), std::move(s));
}

class MixerTest : public ::testing::Test {
protected:
    std::vector<float> run(double seconds) {
        const std::size_t before = capture.samples().size();
        clock.advance(seconds);
        auto all = capture.samples();
        return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    Mixer mixer;
    audiotest::MixCapture capture{mixer};
    engine::HeadlessAudioClock clock{mixer};
};

TEST_F(MixerTest, HeadlessClockMixesExactlyTheFramesOfTheRealTimeItIsGiven) {
    for (int i = 0; i < 60; ++i) clock.advance(1.0 / 60.0);
    EXPECT_EQ(mixer.framesMixed(), 48000);
    for (int i = 0; i < 7; ++i) clock.advance(0.013);
    EXPECT_EQ(mixer.framesMixed(), 48000 + 4368);
}

TEST_F(MixerTest, VoicePlaysAtItsVolumeEndsWithItsClipAndRewinds) {
    const auto v = mixer.createVoice();
    mixer.setClip(v, tone(0.5, 440, 0.8));
    mixer.setVolume(v, 0.5f);
    mixer.play(v);
    EXPECT_TRUE(mixer.isPlaying(v));
    auto out = run(0.25);
    EXPECT_NEAR(audiotest::rms(out, 0.01, 0.25), 0.4 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(mixer.position(v), 0.25f, 0.001f);
    out = run(0.5);
    EXPECT_FALSE(mixer.isPlaying(v));
    EXPECT_EQ(mixer.position(v), 0.0f);
    EXPECT_LT(audiotest::peak(out, 0.3, 0.5), 1e-6);
}

TEST_F(MixerTest, LoopingVoiceWrapsAndPositionCanBeSetAndRead) {
    const auto v = mixer.createVoice();
    mixer.setClip(v, tone(0.4, 300, 0.5));
    mixer.setLoop(v, true);
    mixer.play(v);
    run(1.0);
    EXPECT_TRUE(mixer.isPlaying(v));
    EXPECT_NEAR(mixer.position(v), 0.2f, 0.001f);
    mixer.setPosition(v, 0.35f);
    EXPECT_NEAR(mixer.position(v), 0.35f, 0.001f);
    mixer.setPosition(v, 99.0f);  // clamped to the clip
    EXPECT_NEAR(mixer.position(v), 0.4f, 0.001f);
    mixer.stop(v);
    EXPECT_FALSE(mixer.isPlaying(v));
    EXPECT_EQ(mixer.position(v), 0.0f);
}

TEST_F(MixerTest, OneShotsOverlapAtTheVoiceVolumeTimesTheirScale) {
    const auto v = mixer.createVoice();
    mixer.setVolume(v, 0.5f);
    const auto shot = tone(0.3, 500, 0.6);
    mixer.playOneShot(v, shot, 0.4f);
    auto out = run(0.2);
    EXPECT_NEAR(audiotest::peak(out), 0.6 * 0.5 * 0.4, 0.005);
    mixer.playOneShot(v, shot, 0.4f);  // over the first one, which is still playing
    EXPECT_EQ(mixer.oneShotCount(v), 2);
    EXPECT_FALSE(mixer.isPlaying(v));  // one-shots do not count as the voice playing
    run(0.5);
    EXPECT_EQ(mixer.oneShotCount(v), 0);
}

// The observer hears of each one-shot with the frame where its first sample lands in the mix: a
// capture's effects can be found by it. The shot's first sample is there and not a frame before.
TEST_F(MixerTest, TheOneShotObserverNamesEachShotWhereItLandsInTheMix) {
    struct Seen {
        std::string name;
        std::int64_t frame;
        float volume, pan;
    };
    std::vector<Seen> seen;
    mixer.setOneShotObserver([&](const AudioClip& clip, std::int64_t frame, float volume, float pan) {
        seen.push_back({clip.name(), frame, volume, pan});
    });
    const auto v = mixer.createVoice();
    mixer.setVolume(v, 0.5f);
    run(0.25);
    mixer.playOneShot(v, tone(0.1, 500, 0.5, "shot"), 0.8f, -2.0f);
    run(0.25);
    mixer.setOneShotObserver(nullptr);
    mixer.playOneShot(v, tone(0.1, 500, 0.5, "unseen"), 1.0f);
    run(0.1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "shot");
    EXPECT_EQ(seen[0].frame, 12000);
    EXPECT_FLOAT_EQ(seen[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(seen[0].pan, -1.0f);  // as it plays: clamped
    const auto all = capture.samples();
    const std::size_t at = static_cast<std::size_t>(seen[0].frame + engine::Limiter::kLookahead) * 2;
    EXPECT_EQ(audiotest::peak(std::vector<float>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at))), 0.0);
    EXPECT_GT(audiotest::peak(std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at) + 480)), 0.05);
}

// A placed one-shot turns down the far side: the pan sets how much of it is left.
TEST_F(MixerTest, APannedOneShotIsQuieterOnTheFarSide) {
    struct Case {
        float pan;
        double left, right;  // peak of each channel
    };
    for (const Case& c : {Case{0, 0.5, 0.5}, Case{0.8f, 0.1, 0.5}, Case{-0.5f, 0.5, 0.25}, Case{3, 0, 0.5}, Case{NAN, 0.5, 0.5}}) {
        SCOPED_TRACE(c.pan);
        const auto v = mixer.createVoice();
        mixer.playOneShot(v, tone(0.2, 500, 0.5), 1.0f, c.pan);
        const auto out = run(0.15);
        double l = 0, r = 0;
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            l = std::max(l, static_cast<double>(std::fabs(out[i])));
            r = std::max(r, static_cast<double>(std::fabs(out[i + 1])));
        }
        EXPECT_NEAR(l, c.left, 0.01);
        EXPECT_NEAR(r, c.right, 0.01);
        run(0.2);
        mixer.destroyVoice(v);
    }
}

// A button's click whose screen closes in the same frame: the voice goes, its one-shots ring on to
// their end at the volume they had, while its own clip fades out as a stop does.
TEST_F(MixerTest, OneShotsOfARemovedVoicePlayToTheirEndAtTheVolumeTheyHad) {
    const auto v = mixer.createVoice();
    mixer.setVolume(v, 0.5f);
    mixer.setClip(v, tone(2.0, 100, 0.8));
    mixer.play(v);
    mixer.playOneShot(v, tone(0.3, 500, 0.6), 0.4f);
    run(0.05);
    mixer.destroyVoice(v);
    auto out = run(0.2);
    const double shot = 0.6 * 0.5 * 0.4;
    EXPECT_NEAR(audiotest::peak(out, 0.05, 0.2), shot, 0.005) << "the click still sounds, the clip is gone";
    out = run(0.2);
    EXPECT_NEAR(audiotest::peak(out, 0.0, 0.04), shot, 0.005);
    EXPECT_LT(audiotest::peak(out, 0.1, 0.2), 1e-6) << "and it ends where its clip ends";
    const auto other = mixer.createVoice();  // a new voice in the freed slot starts silent
    EXPECT_EQ(mixer.oneShotCount(other), 0);
    EXPECT_LT(audiotest::peak(run(0.1)), 1e-6);
}

// Many loud sounds at once: the limiter holds every sample under its threshold and moves its gain
// smoothly (no step between neighbouring samples larger than the sounds themselves make).
TEST_F(MixerTest, ManyLoudOneShotsNeverPassFullScaleNorClick) {
    const auto v = mixer.createVoice();
    std::vector<float> out;
    for (int i = 0; i < 40; ++i) {
        mixer.playOneShot(v, shaped(tone(0.4, 180 + 13 * i, 0.9)), 1.0f);
        auto block = run(1.0 / 60.0);
        out.insert(out.end(), block.begin(), block.end());
    }
    auto tail = run(0.5);
    out.insert(out.end(), tail.begin(), tail.end());
    double biggestStep = 0, peak = 0;
    for (std::size_t i = 2; i < out.size(); i += 2) {
        ASSERT_FALSE(std::isnan(out[i]));
        peak = std::max(peak, static_cast<double>(std::fabs(out[i])));
        biggestStep = std::max(biggestStep, static_cast<double>(std::fabs(out[i] - out[i - 2])));
    }
    EXPECT_LE(peak, 0.8911);
    EXPECT_GT(peak, 0.85);  // it limits, it does not merely turn everything down
    // The loudest sine here moves at most 2*pi*700/48000 of full scale per sample.
    EXPECT_LT(biggestStep, 0.12);
}

TEST_F(MixerTest, LimiterLeavesQuietSoundUntouchedButForItsDelay) {
    engine::Limiter limiter;
    std::vector<float> in(4096 * 2), out;
    for (std::size_t i = 0; i < in.size() / 2; ++i) in[2 * i] = in[2 * i + 1] = static_cast<float>(0.5 * std::sin(i * 0.05));
    for (int block = 0; block < 2; ++block) {
        std::vector<float> x = in;
        limiter.process(x.data(), 4096);
        out.insert(out.end(), x.begin(), x.end());
    }
    const int d = engine::Limiter::kLookahead;
    for (int i = 0; i < 4096; ++i) ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * (i + d))], in[static_cast<std::size_t>(2 * i)]);
}

// The limiter's shortcuts (a quiet block only delayed, a silent block passed as it is, as the
// mixer does when nothing sounds) give what limiting every frame on its own gives, whatever the
// order of silence, quiet and loud blocks and their sizes.
TEST_F(MixerTest, LimiterShortcutsEqualLimitingFrameByFrame) {
    struct Block {
        int frames;
        float amplitude;  // 0: silence
    };
    const Block blocks[] = {{1024, 0}, {800, 0.3f}, {2048, 0}, {800, 0}, {64, 0.5f}, {800, 0}, {1024, 1.6f},
                            {800, 0}, {2048, 0}, {800, 0.2f}, {100, 0}, {1024, 0}, {800, 0.9f}, {800, 0}};
    std::vector<float> stream;
    for (const Block& b : blocks)
        for (int i = 0; i < b.frames; ++i) {
            const auto v = static_cast<float>(b.amplitude * std::sin(static_cast<double>(stream.size()) * 0.031));
            stream.push_back(v);
            stream.push_back(-v);
        }
    engine::Limiter byBlock, byFrame;
    std::vector<float> got = stream, expected = stream;
    std::size_t at = 0;
    for (const Block& b : blocks) {
        float* x = got.data() + at;
        if (b.amplitude != 0 || !byBlock.passSilence(b.frames)) byBlock.process(x, b.frames);
        at += static_cast<std::size_t>(b.frames) * 2;
    }
    for (std::size_t i = 0; i < expected.size(); i += 2) byFrame.process(expected.data() + i, 1);
    std::size_t differing = 0, first = got.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i] - expected[i]) > 1e-6f) {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << "first at frame " << first / 2;
}

// Stopping, or jumping while audible, fades the old sound out over a few milliseconds.
TEST_F(MixerTest, StopAndJumpFadeOutInsteadOfCutting) {
    const auto v = mixer.createVoice();
    mixer.setClip(v, tone(2.0, 100, 0.8));
    mixer.play(v);
    run(0.1);
    mixer.stop(v);
    auto out = run(0.05);
    const int d = engine::Limiter::kLookahead;
    // The tail is gone within the glide (5 ms) after the limiter's delay.
    EXPECT_LT(audiotest::peak(out, (d + Mixer::kGlideFrames + 10) / 48000.0, 0.05), 1e-6);
    EXPECT_GT(audiotest::peak(out, 0, (d + 100) / 48000.0), 0.05);
    double step = 0;
    for (std::size_t i = 2; i < out.size(); i += 2) step = std::max(step, static_cast<double>(std::fabs(out[i] - out[i - 2])));
    EXPECT_LT(step, 0.02);
}

TEST_F(MixerTest, VolumeChangesGlideInsteadOfStepping) {
    const auto v = mixer.createVoice();
    std::vector<float> dc(48000 * 2, 0.5f);
    mixer.setClip(v, AudioClip::fromSamples("dc", dc));
    mixer.play(v);
    run(0.1);
    mixer.setVolume(v, 0.0f);
    auto out = run(0.05);
    double step = 0;
    for (std::size_t i = 2; i < out.size(); i += 2) step = std::max(step, static_cast<double>(std::fabs(out[i] - out[i - 2])));
    EXPECT_LE(step, 0.5 / Mixer::kGlideFrames + 1e-4);
    EXPECT_LT(std::fabs(out.back()), 1e-6);
}

TEST(AudioCaptureTest, WritesWhatTheMixerProducedAsFloatWav) {
    engine::test::TempFolder dir{"audio-capture"};
    Mixer mixer;
    {
        engine::AudioCapture capture((dir / "out.wav").string(), mixer);
        engine::HeadlessAudioClock clock(mixer);
        const auto v = mixer.createVoice();
        mixer.setClip(v, tone(1.0, 440, 0.5));
        mixer.play(v);
        for (int i = 0; i < 30; ++i) {
            clock.advance(1.0 / 60.0);
            capture.flush();
        }
    }
    SF_INFO info{};
    SNDFILE* f = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 24000);
    std::vector<float> x(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    EXPECT_NEAR(audiotest::rms(x, 0.05, 0.5), 0.5 / std::sqrt(2.0), 0.01);
}

TEST(AudioCaptureTest, AFileThatCannotBeCreatedNamesItself) {
    Mixer mixer;
    try {
        engine::AudioCapture capture("/nonexistent-folder/out.wav", mixer);
        FAIL() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/out.wav"), std::string::npos);
    }
}

}  // namespace
