/*
 * Writes sound files with libsndfile, opens them as clips and checks what comes out: the decoded
 * samples, the log and, in the last test, the mix. Good files must become 48 kHz stereo whatever
 * their own format. Damaged ones are either refused by loadClips or, when only decoding meets the
 * damage, shortened to what could be read. Opening does not decode, so the tests call
 * waitForFrames before they look at samples. Each test keeps its files in a TempFolder of its own.
 */
#include "AudioTestFiles.h"

#include "diagnostics/LogCapture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using audiotest::writeTone;
using engine::AudioClip;
using ::testing::HasSubstr;

namespace {

constexpr std::int64_t kAll = std::numeric_limits<std::int64_t>::max();  // wait for the end of decoding

struct FormatCase {
    const char* file;
    int format;
    // Rate and channels describe the file as written, not the clip, which comes out as 48 kHz
    // stereo in each case.
    int rate;
    int channels;
};

class ClipFormats : public ::testing::TestWithParam<FormatCase> {
protected:
    engine::test::TempFolder dir{"audio-clip"};
};

TEST_P(ClipFormats, OpensWithNameAndLengthAndDecodesTo48kStereo) {
    const FormatCase c = GetParam();
    const auto path = dir / c.file;
    writeTone(path, 1.5, 440, 0.5, c.format, c.rate, c.channels);
    auto clip = AudioClip::open(path.string(), "tone");
    EXPECT_EQ(clip->name(), "tone");
    // The length check is what catches a missed rate conversion: 22050 Hz data taken as 48 kHz
    // would last about 0.69 s, while its RMS would stay the same.
    EXPECT_NEAR(clip->length(), 1.5, 0.03);
    // No prefetch comes before this, so the test also relies on waiting alone being enough to get
    // the clip decoded.
    clip->waitForFrames(kAll);
    ASSERT_TRUE(clip->fullyDecoded());
    EXPECT_EQ(clip->decodedFrames(), clip->frames());
    // Both channels carry the tone at its level (RMS of a sine = amplitude / sqrt 2).
    std::vector<float> all(clip->samples(), clip->samples() + clip->frames() * 2);
    // The window stays 0.1 s clear of both ends of the 1.5 s tone, away from codec and resampler
    // edges. The expected level is 0.5 / 1.414, about 0.354.
    EXPECT_NEAR(audiotest::rms(all, 0.1, 1.4), 0.5 / std::sqrt(2.0), 0.02);
    double left = 0, right = 0;
    // Frames 4800 to 9599 are 0.1 s to 0.2 s, 44 whole periods of 440 Hz. Absolute values are
    // summed because the plain samples would cancel to about zero.
    for (std::int64_t i = 4800; i < 9600; ++i) {
        left += std::fabs(all[2 * i]);
        right += std::fabs(all[2 * i + 1]);
    }
    EXPECT_NEAR(left, right, left * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Formats, ClipFormats,
                         ::testing::Values(FormatCase{"a.wav", SF_FORMAT_WAV, 48000, 2},
                                           FormatCase{"b.ogg", SF_FORMAT_OGG, 48000, 2},
                                           FormatCase{"c.flac", SF_FORMAT_FLAC, 48000, 2},
                                           FormatCase{"mono.wav", SF_FORMAT_WAV, 48000, 1},
                                           FormatCase{"cd.wav", SF_FORMAT_WAV, 44100, 2},
                                           FormatCase{"low.ogg", SF_FORMAT_OGG, 22050, 1}),
                         [](const auto& param) {
                             std::string name = param.param.file;
                             // gtest allows only letters, digits and underscores in these names,
                             // so "a.wav" becomes "a_wav".
                             return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
                         });

// Files that must be refused when opened, each with one error naming the file.
struct DamageCase {
    const char* name;
    const char* file;
    // Takes the bytes of a good file and returns the bytes to write as the bad one.
    std::function<std::string(const std::string& whole)> damage;
};

// LogCapture is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class DamagedFiles : public LogCapture, public ::testing::WithParamInterface<DamageCase> {
protected:
    engine::test::TempFolder dir{"audio-damaged"};
};

TEST_P(DamagedFiles, AreOneErrorNamingTheFileAndAreLeftOut) {
    const DamageCase c = GetParam();
    // The undamaged original has a folder of its own and is not passed to loadClips.
    const auto good = dir / "source" / c.file;
    const std::string extension = std::filesystem::path(c.file).extension().string();
    writeTone(good, 2.0, 330, 0.4, extension == ".ogg" ? SF_FORMAT_OGG : extension == ".flac" ? SF_FORMAT_FLAC : SF_FORMAT_WAV);
    const auto bad = dir / ("bad" + extension);
    audiotest::writeBytes(bad, c.damage(audiotest::readBytes(good)));
    const auto fine = dir / "fine.wav";
    writeTone(fine, 0.5, 440, 0.3);

    // The good file comes after the bad one, which shows that a refusal does not end the loading
    // of the list.
    const auto clips = engine::loadClips({{"bad", bad.string()}, {"fine", fine.string()}});
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]->name(), "fine");
    int errors = 0;
    // An error about fine.wav fails the substring check, and a second one about the bad file fails
    // the count.
    for (const auto& e : sink->entries())
        if (e.type == engine::LogType::Error) {
            ++errors;
            EXPECT_THAT(e.message, HasSubstr(bad.string()));
        }
    EXPECT_EQ(errors, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFiles,
    ::testing::Values(DamageCase{"Empty", "x.wav", [](const std::string&) { return std::string(); }},
                      DamageCase{"NotSound", "x.ogg", [](const std::string&) { return std::string(5000, 'z'); }},
                      DamageCase{"OggCutShort", "x.ogg", [](const std::string& s) { return s.substr(0, s.size() / 3); }},
                      DamageCase{"OggHeaderOnly", "x.ogg", [](const std::string& s) { return s.substr(0, 300); }},
                      DamageCase{"WavCutShort", "x.wav", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
                      DamageCase{"OggHole", "x.ogg",
                                 [](const std::string& s) {
                                     std::string holed(s);
                                     // The size stays the same and both ends stay intact, so
                                     // neither the header nor the file's length gives this damage
                                     // away. The file must have at least 128 bytes for the 64 to
                                     // fit after its middle.
                                     for (std::size_t i = holed.size() / 2; i < holed.size() / 2 + 64; ++i) holed[i] = 'X';
                                     return holed;
                                 }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LogCapture, ClipCutShortWhereOnlyDecodingSeesItEndsAtItsLastGoodSamplesWithOneError) {
    engine::test::TempFolder dir{"audio-flac"};
    const auto whole = dir / "whole.flac";
    writeTone(whole, 3.0, 300, 0.4, SF_FORMAT_FLAC);
    const std::string bytes = audiotest::readBytes(whole);
    const auto cut = dir / "cut.flac";
    // An even tone packs evenly, so half the bytes hold roughly 1.5 s, well under the 2.5 s limit
    // below.
    audiotest::writeBytes(cut, bytes.substr(0, bytes.size() / 2));
    auto clip = AudioClip::open(cut.string(), "cut");  // the header still claims 3 s
    clip->waitForFrames(kAll);
    EXPECT_TRUE(clip->fullyDecoded());
    EXPECT_LT(clip->length(), 2.5f);
    // The frame count has to come down to what was decoded, or a player would run on into samples
    // that never arrived.
    EXPECT_EQ(clip->decodedFrames(), clip->frames());
    int errors = 0;
    for (const auto& e : sink->entries())
        if (e.type == engine::LogType::Error) {
            ++errors;
            EXPECT_THAT(e.message, HasSubstr(cut.string()));
        }
    EXPECT_EQ(errors, 1);
}

TEST(AudioClipTest, DecodingStartsOnlyWhenAskedAndRunsOffTheCallersThread) {
    engine::test::TempFolder dir{"audio-lazy"};
    const auto path = dir / "long.ogg";
    writeTone(path, 20.0, 220, 0.3, SF_FORMAT_OGG);
    // Whole is asked for by name because a 20 s clip would otherwise be streamed.
    auto clip = AudioClip::open(path.string(), "long", AudioClip::Decoding::Whole);
    EXPECT_EQ(clip->decodedFrames(), 0);
    clip->prefetch();
    clip->waitForFrames(48000);  // the first second is there long before the rest
    // At least, not exactly: the decoder may have gone further by the time this reads the count.
    EXPECT_GE(clip->decodedFrames(), 48000);
    clip->waitForFrames(clip->frames());
    EXPECT_EQ(clip->decodedFrames(), clip->frames());
}

// A float file holds whatever bytes it has: not-a-number, infinities and values far past full scale
// must neither reach the mix as such nor turn the limiter's gain, and so every later sound, into
// not-a-number.
TEST(AudioClipTest, FloatFileWithNonNumbersAndHugeValuesDecodesToSaneSamplesAndAMixThatStaysSound) {
    engine::test::TempFolder dir{"audio-float"};
    const auto path = dir / "wild.wav";
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> wild;
    for (int i = 0; i < 4800; ++i) {
        const float pick[] = {nan, inf, -inf, 1e37f, -3e38f, 0.25f};
        wild.push_back(pick[i % 6]);
        // The right channel is one pick ahead of the left, so a frame pairs different values:
        // frame 0 is nan and inf, frame 5 is 0.25 and nan.
        wild.push_back(pick[(i + 1) % 6]);
    }
    // libsndfile counts frames here, not samples, hence the half.
    sf_writef_float(f, wild.data(), static_cast<sf_count_t>(wild.size() / 2));
    sf_close(f);

    auto clip = AudioClip::open(path.string(), "wild");
    clip->waitForFrames(kAll);
    // The file is already at 48 kHz, so the count is exact, and bad values must be replaced rather
    // than dropped.
    ASSERT_EQ(clip->decodedFrames(), 4800);
    for (std::int64_t i = 0; i < clip->decodedFrames() * 2; ++i) {
        ASSERT_TRUE(std::isfinite(clip->samples()[i])) << "sample " << i;
        ASSERT_LE(std::fabs(clip->samples()[i]), 8.0f) << "sample " << i;
    }

    // Many of them at once, then a plain tone: the mix stays finite and under the limiter's
    // threshold throughout, and the tone after them is heard.
    engine::Mixer mixer;
    // Declared after the mixer so that it is destroyed first, since its destructor clears the tap
    // on that mixer. It also has to exist before the first mix to record the burst.
    audiotest::MixCapture capture(mixer);
    const auto voice = mixer.createVoice();
    for (int i = 0; i < 64; ++i) mixer.playOneShot(voice, clip);
    // 4800 frames are 0.1 s, the whole length of the wild clip, so this one mix covers the burst.
    std::vector<float> block(2 * 4800);
    mixer.mix(block.data(), 4800);
    std::vector<float> quiet(2 * 24000);
    for (int i = 0; i < 24000; ++i) quiet[2 * i] = quiet[2 * i + 1] = static_cast<float>(0.2 * std::sin(2 * M_PI * 440 * i / 48000.0));
    mixer.stop(voice);
    mixer.setClip(voice, AudioClip::fromSamples("tone", quiet));
    mixer.play(voice);
    // Four more blocks put the tone at 0.1 s to 0.5 s of the capture.
    for (int i = 0; i < 4; ++i) mixer.mix(block.data(), 4800);
    const std::vector<float> all = capture.samples();
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_TRUE(std::isfinite(all[i])) << "mixed sample " << i;
        // The small margin allows for float rounding. The threshold is that of a default Limiter,
        // so the check holds only while the mixer uses the same one.
        ASSERT_LE(std::fabs(all[i]), engine::Limiter().threshold() + 1e-6f) << "mixed sample " << i;
    }
    // Starting at 0.2 s gives the limiter 0.1 s to recover after the burst. A gain still held down
    // would leave the level below 0.2 / 1.414, about 0.141.
    EXPECT_NEAR(audiotest::rms(all, 0.2, 0.4), 0.2 / std::sqrt(2.0), 0.02);
}

}  // namespace
