// Streamed clips (music): what the mixer makes of them equals what it makes of the same file
// decoded whole, through seeks, loops, stops and the end; damage met while streaming; memory that
// does not grow with the track; and the streaming thread against a mixer pulled from another
// thread, as the audio device does (run under the thread sanitizer with the label "threads").

#include "AudioTestFiles.h"

#include "diagnostics/LogCapture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/ClipStream.h"
#include "platform/audio/Mixer.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using engine::AudioClip;
using engine::ClipStream;
using engine::Mixer;
using Decoding = engine::AudioClip::Decoding;
using ::testing::HasSubstr;

namespace {

// A rising tone, the right channel a quarter turn behind the left: every stretch of it differs
// from every other, so a sample played from the wrong place shows.
void writeChirp(const std::filesystem::path& path, double seconds, int format, int rate, int channels) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format | (format == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : format == SF_FORMAT_FLAC ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path;
    const auto frames = static_cast<long>(seconds * rate);
    std::vector<float> block;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phase = 2 * M_PI * (200 * t + 60 * t * t);
        block.push_back(static_cast<float>(0.5 * std::sin(phase)));
        if (channels == 2) block.push_back(static_cast<float>(0.4 * std::sin(phase - M_PI / 2)));
    }
    sf_writef_float(f, block.data(), frames);
    sf_close(f);
}

int errorsNaming(const engine::MemoryLogSink& sink, const std::string& path) {
    int errors = 0;
    for (const auto& e : sink.entries())
        if (e.type == engine::LogType::Error) {
            ++errors;
            EXPECT_THAT(e.message, HasSubstr(path));
        }
    return errors;
}

// One voice on a mixer of its own, pulled by the headless clock one frame of 1/60 s at a time.
struct Player {
    explicit Player(std::shared_ptr<AudioClip> played) : clip(std::move(played)) {
        voice = mixer.createVoice();
        mixer.setClip(voice, clip);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) clock.advance(1.0 / 60.0);
    }
    std::shared_ptr<AudioClip> clip;
    Mixer mixer;
    audiotest::MixCapture capture{mixer};
    engine::HeadlessAudioClock clock{mixer};
    Mixer::VoiceId voice = 0;
};

struct StreamCase {
    const char* file;
    int format;
    int rate;
    int channels;
};

class StreamedEqualsDecoded : public ::testing::TestWithParam<StreamCase> {
protected:
    engine::test::TempFolder dir{"audio-stream"};
};

// What the voice does, frame by frame, with its clip: plays in a loop, jumps, stops, plays again,
// changes its volume, jumps while stopped, and plays past the end more than once. Returns the mix
// and the position read after every frame.
std::pair<std::vector<float>, std::vector<float>> playScript(std::shared_ptr<AudioClip> clip) {
    Player p(std::move(clip));
    Mixer& m = p.mixer;
    std::vector<float> positions;
    m.setLoop(p.voice, true);
    m.setVolume(p.voice, 0.8f);
    m.play(p.voice);
    for (int frame = 0; frame < 480; ++frame) {
        switch (frame) {
            case 40: m.setPosition(p.voice, 2.2f); break;   // near the end: the loop comes soon
            case 100: m.setPosition(p.voice, 0.25f); break;
            case 160: m.stop(p.voice); break;
            case 170: m.setPosition(p.voice, 1.5f); break;  // while stopped
            case 175: m.play(p.voice); break;
            case 200: m.setVolume(p.voice, 0.3f); break;
            case 260: m.play(p.voice); break;               // again while playing: from the start
            case 330: m.setLoop(p.voice, false); break;     // ends at the next end
            default: break;
        }
        p.frames(1);
        positions.push_back(m.position(p.voice));
    }
    EXPECT_FALSE(m.isPlaying(p.voice));
    return {p.capture.samples(), positions};
}

TEST_P(StreamedEqualsDecoded, SampleForSampleThroughSeeksLoopsStopsAndTheEnd) {
    const StreamCase c = GetParam();
    const auto path = (dir / c.file).string();
    writeChirp(path, 3.0, c.format, c.rate, c.channels);
    const auto whole = AudioClip::open(path, "whole", Decoding::Whole);
    const auto streamed = AudioClip::open(path, "streamed", Decoding::Stream);
    ASSERT_FALSE(whole->streamed());
    ASSERT_TRUE(streamed->streamed());
    EXPECT_EQ(streamed->frames(), whole->frames());

    const auto [expected, expectedPositions] = playScript(whole);
    const auto [got, gotPositions] = playScript(streamed);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(gotPositions, expectedPositions);
    std::size_t differing = 0, first = got.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i] - expected[i]) > 1e-6f) {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << "first at frame " << first / 2 << " of " << got.size() / 2;
    EXPECT_GT(audiotest::rms(got, 0.1, 0.6), 0.2);  // it played at all
}

INSTANTIATE_TEST_SUITE_P(Formats, StreamedEqualsDecoded,
                         ::testing::Values(StreamCase{"a.wav", SF_FORMAT_WAV, 48000, 2},
                                           StreamCase{"b.ogg", SF_FORMAT_OGG, 48000, 2},
                                           StreamCase{"c.flac", SF_FORMAT_FLAC, 48000, 2},
                                           StreamCase{"cd.wav", SF_FORMAT_WAV, 44100, 1},
                                           StreamCase{"low.ogg", SF_FORMAT_OGG, 22050, 2}),
                         [](const auto& param) {
                             std::string name = param.param.file;
                             return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
                         });

TEST(ClipStreamTest, LongClipsStreamAndShortOnesAreDecodedWhole) {
    engine::test::TempFolder dir{"audio-stream-choice"};
    audiotest::writeTone(dir / "music.ogg", AudioClip::kStreamLongerThan + 1, 220, 0.3, SF_FORMAT_OGG);
    audiotest::writeTone(dir / "shot.ogg", 2.5, 880, 0.3, SF_FORMAT_OGG);
    EXPECT_TRUE(AudioClip::open((dir / "music.ogg").string(), "music")->streamed());
    EXPECT_FALSE(AudioClip::open((dir / "shot.ogg").string(), "shot")->streamed());
}

// A block bigger than the ring, mixed at once with the headless wait, still plays every sample.
TEST(ClipStreamTest, AMixLongerThanTheRingWaitsForEverySample) {
    engine::test::TempFolder dir{"audio-stream-block"};
    const auto path = (dir / "a.wav").string();
    writeChirp(path, 3.0, SF_FORMAT_WAV, 48000, 2);
    std::vector<std::vector<float>> outs;
    for (Decoding d : {Decoding::Whole, Decoding::Stream}) {
        Mixer mixer;
        mixer.setWaitForDecoding(true);
        const auto v = mixer.createVoice();
        mixer.setClip(v, AudioClip::open(path, "a", d));
        mixer.play(v);
        std::vector<float> out(120000 * 2);
        mixer.mix(out.data(), 120000);
        outs.push_back(std::move(out));
    }
    EXPECT_EQ(outs[0], outs[1]);
}

// The end comes once, in the mix after the one that ends on the clip's last sample, as for a
// decoded clip.
TEST(ClipStreamTest, TheEndIsReportedOnceAtTheFrameOfTheLastSample) {
    engine::test::TempFolder dir{"audio-stream-end"};
    const auto path = (dir / "a.ogg").string();
    writeChirp(path, 2.0, SF_FORMAT_OGG, 48000, 2);
    std::vector<int> endFrames;
    for (Decoding d : {Decoding::Whole, Decoding::Stream}) {
        Player p(AudioClip::open(path, "a", d));
        p.mixer.play(p.voice);
        int ended = -1, changes = 0;
        bool playing = true;
        for (int frame = 1; frame <= 240; ++frame) {
            p.frames(1);
            const bool now = p.mixer.isPlaying(p.voice);
            if (now != playing) {
                ++changes;
                if (!now) ended = frame;
            }
            playing = now;
        }
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(p.mixer.position(p.voice), 0.0f);
        endFrames.push_back(ended);
    }
    EXPECT_EQ(endFrames[0], 121);  // 2 s of samples: frame 120 mixes the 96,000th
    EXPECT_EQ(endFrames[1], endFrames[0]);
}

// Damage that only reading finds (a FLAC file cut in half; its header still claims the whole
// length): one error naming the file, the clip ends where its good samples end, and playing it
// again, or in a loop, says nothing more.
TEST_F(LogCapture, ClipDamagedMidStreamEndsAtItsLastGoodSamplesWithOneError) {
    engine::test::TempFolder dir{"audio-stream-damage"};
    const auto whole = dir / "whole.flac";
    audiotest::writeTone(whole, 20.0, 300, 0.4, SF_FORMAT_FLAC);
    const std::string bytes = audiotest::readBytes(whole);
    const auto cut = (dir / "cut.flac").string();
    audiotest::writeBytes(cut, bytes.substr(0, bytes.size() / 2));
    Player p(AudioClip::open(cut, "cut", Decoding::Stream));
    EXPECT_GT(p.clip->length(), 19.0f);
    p.mixer.play(p.voice);
    int frames = 0;
    while (p.mixer.isPlaying(p.voice) && frames < 25 * 60) {
        p.frames(1);
        ++frames;
    }
    EXPECT_FALSE(p.mixer.isPlaying(p.voice));
    EXPECT_GT(frames, 5 * 60);
    EXPECT_LT(frames, 11 * 60);
    EXPECT_NEAR(p.clip->length(), frames / 60.0, 1.0 / 60.0);  // it ended where the clip now ends
    const auto out = p.capture.samples();
    EXPECT_NEAR(audiotest::rms(out, 0.5, frames / 60.0 - 0.5), 0.4 / std::sqrt(2.0), 0.02);
    EXPECT_EQ(errorsNaming(*sink, cut), 1);

    p.mixer.setLoop(p.voice, true);
    p.mixer.play(p.voice);
    p.frames(frames * 2 + 30);  // round the loop twice, over the damage
    EXPECT_TRUE(p.mixer.isPlaying(p.voice));
    EXPECT_EQ(errorsNaming(*sink, cut), 1);
}

// The file is cut short on disk while it plays (a card taken out, a download rewritten): the
// stream meets the new end, the clip ends there with one error.
TEST_F(LogCapture, FileCutShortWhilePlayingEndsTheClipThereWithOneError) {
    engine::test::TempFolder dir{"audio-stream-cut"};
    const auto path = (dir / "a.wav").string();
    audiotest::writeTone(path, 12.0, 300, 0.4);
    Player p(AudioClip::open(path, "a", Decoding::Stream));
    p.mixer.play(p.voice);
    p.frames(60);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);  // about 4 s left
    int frames = 60;
    while (p.mixer.isPlaying(p.voice) && frames < 15 * 60) {
        p.frames(1);
        ++frames;
    }
    EXPECT_FALSE(p.mixer.isPlaying(p.voice));
    EXPECT_GT(frames, 3 * 60);
    EXPECT_LT(frames, 5 * 60);
    EXPECT_EQ(errorsNaming(*sink, path), 1);
}

// A file gone before it plays: one error naming it, then silence until the clip's end, which
// comes when it would have (a music player waiting for the end goes on as usual).
TEST_F(LogCapture, FileThatCannotBeReadWhenStreamingIsOneErrorThenSilenceUntilItsEnd) {
    engine::test::TempFolder dir{"audio-stream-gone"};
    const auto path = (dir / "a.ogg").string();
    audiotest::writeTone(path, 3.0, 300, 0.4, SF_FORMAT_OGG);
    Player p(AudioClip::open(path, "a", Decoding::Stream));
    std::filesystem::remove(path);
    p.mixer.play(p.voice);
    p.frames(180);
    EXPECT_TRUE(p.mixer.isPlaying(p.voice));
    p.frames(1);
    EXPECT_FALSE(p.mixer.isPlaying(p.voice));
    EXPECT_LT(audiotest::peak(p.capture.samples()), 1e-9);
    EXPECT_EQ(errorsNaming(*sink, path), 1);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Bytes the process has taken from malloc and not given back (every arena, and large blocks).
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The most heap in use, above what was in use before, while `clip` plays for two seconds.
std::size_t heapWhilePlaying(const std::shared_ptr<AudioClip>& clip) {
    Mixer mixer;
    engine::HeadlessAudioClock clock(mixer);
    std::vector<float> warm(2048 * 2);
    mixer.mix(warm.data(), 2048);  // the mixer's own buffers
    const std::size_t before = heapInUse();
    const auto v = mixer.createVoice();
    mixer.setClip(v, clip);
    mixer.play(v);
    std::size_t most = 0;
    for (int frame = 0; frame < 120; ++frame) {
        clock.advance(1.0 / 60.0);
        const std::size_t now = heapInUse();
        most = std::max(most, now > before ? now - before : 0);
    }
    return most;
}

TEST(ClipStreamMemory, APlayingTrackTakesWellUnderAMegabyteWhateverItsLength) {
    engine::test::TempFolder dir{"audio-stream-memory"};
    audiotest::writeTone(dir / "short.ogg", 12.0, 300, 0.4, SF_FORMAT_OGG);
    audiotest::writeTone(dir / "long.ogg", 120.0, 300, 0.4, SF_FORMAT_OGG);
    const std::size_t shortTrack = heapWhilePlaying(AudioClip::open((dir / "short.ogg").string(), "short"));
    const std::size_t longTrack = heapWhilePlaying(AudioClip::open((dir / "long.ogg").string(), "long"));
    RecordProperty("heap_kb_12s_track", static_cast<int>(shortTrack / 1024));
    RecordProperty("heap_kb_120s_track", static_cast<int>(longTrack / 1024));
    EXPECT_LT(shortTrack, 1u << 20);
    EXPECT_LT(longTrack, 1u << 20);
    EXPECT_LT(longTrack, shortTrack + 64 * 1024);
    // The same long track decoded whole takes its length's worth (the measure sees it).
    const std::size_t decoded =
        heapWhilePlaying(AudioClip::open((dir / "long.ogg").string(), "long", Decoding::Whole));
    RecordProperty("heap_kb_120s_track_decoded_whole", static_cast<int>(decoded / 1024));
    EXPECT_GT(decoded, 40u << 20);
}
#endif

// Tracks that have played leave nothing behind: their streams are freed by the streaming thread.
TEST(ClipStreamTest, StreamsOfTracksThatHavePlayedAreFreed) {
    engine::test::TempFolder dir{"audio-stream-freed"};
    const auto path = (dir / "a.ogg").string();
    audiotest::writeTone(path, 3.0, 300, 0.4, SF_FORMAT_OGG);
    const int before = ClipStream::liveCount();
    {
        Player p(AudioClip::open(path, "a", Decoding::Stream));
        for (int track = 0; track < 20; ++track) {
            p.mixer.setClip(p.voice, AudioClip::open(path, "a" + std::to_string(track), Decoding::Stream));
            p.mixer.play(p.voice);
            p.frames(6);
            p.mixer.setPosition(p.voice, 1.0f);  // a jump starts a stream of its own
            p.frames(6);
        }
        EXPECT_LE(ClipStream::liveCount(), before + 42);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ClipStream::liveCount() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ClipStream::liveCount(), before);
}

// Waits (up to 5 s) for the streaming thread to free dropped streams until `count` are left.
bool streamsFallTo(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ClipStream::liveCount() > count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ClipStream::liveCount() <= count;
}

// Music switched off (volume 0) is not decoded: once it has glided to silence its stream goes,
// and the voice only keeps time; heard again, it reads on from where it stands, sample for sample
// what the same clip decoded whole gives.
TEST(ClipStreamTest, AMutedTrackLetsItsStreamGoAndReadsOnWhereItStandsWhenHeardAgain) {
    engine::test::TempFolder dir{"audio-stream-muted"};
    const auto path = (dir / "a.ogg").string();
    writeChirp(path, 3.0, SF_FORMAT_OGG, 48000, 2);
    ASSERT_TRUE(streamsFallTo(0));
    std::vector<std::vector<float>> mixes, positions(2);
    for (Decoding d : {Decoding::Whole, Decoding::Stream}) {
        Player p(AudioClip::open(path, "a", d));
        p.mixer.setLoop(p.voice, true);
        p.mixer.setVolume(p.voice, 0.8f);
        p.mixer.play(p.voice);
        for (int frame = 0; frame < 300; ++frame) {
            if (frame == 30) p.mixer.setVolume(p.voice, 0.0f);
            if (frame == 200) p.mixer.setVolume(p.voice, 0.6f);  // past the loop's end meanwhile
            p.frames(1);
            positions[mixes.size()].push_back(p.mixer.position(p.voice));
            if (d == Decoding::Stream && frame == 100) {
                EXPECT_TRUE(streamsFallTo(0)) << "a muted track still streams";
            }
            if (d == Decoding::Stream && frame == 210) {
                EXPECT_EQ(ClipStream::liveCount(), 1);
            }
        }
        mixes.push_back(p.capture.samples());
    }
    EXPECT_EQ(positions[1], positions[0]);
    ASSERT_EQ(mixes[1].size(), mixes[0].size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < mixes[0].size(); ++i) differing += std::fabs(mixes[1][i] - mixes[0][i]) > 1e-6f;
    EXPECT_EQ(differing, 0u);
    EXPECT_LT(audiotest::rms(mixes[1], 1.0, 3.2), 1e-6);    // silent while muted
    EXPECT_GT(audiotest::rms(mixes[1], 3.5, 4.9), 0.1);     // and heard again after
}

// A mix nobody hears (headless, nothing captured) decodes nothing, yet its voices move on, loop,
// jump, stop and end exactly as in a heard one; heard again, the playing voice streams once more.
TEST(ClipStreamTest, AMixNobodyHearsKeepsEveryVoicesTimeWithoutStreaming) {
    engine::test::TempFolder dir{"audio-stream-unheard"};
    const auto path = (dir / "a.ogg").string();
    writeChirp(path, 2.0, SF_FORMAT_OGG, 48000, 2);
    ASSERT_TRUE(streamsFallTo(0));
    std::vector<std::vector<float>> positions(2);
    std::vector<bool> endedPlaying;
    for (bool heard : {true, false}) {
        ASSERT_TRUE(streamsFallTo(0));  // the heard run's streams go on the streaming thread
        Player p(AudioClip::open(path, "a", Decoding::Stream));
        p.mixer.setHeard(heard);
        p.mixer.setLoop(p.voice, true);
        p.mixer.play(p.voice);
        for (int frame = 0; frame < 400; ++frame) {
            if (frame == 50) p.mixer.setPosition(p.voice, 1.9f);
            if (frame == 150) p.mixer.stop(p.voice);
            if (frame == 160) p.mixer.play(p.voice);
            if (frame == 200) p.mixer.setLoop(p.voice, false);  // ends at the clip's next end
            p.frames(1);
            positions[heard ? 0 : 1].push_back(p.mixer.position(p.voice));
            if (!heard) {
                EXPECT_EQ(ClipStream::liveCount(), 0) << "frame " << frame;
            }
        }
        endedPlaying.push_back(p.mixer.isPlaying(p.voice));
        if (!heard) {
            EXPECT_TRUE(p.capture.samples().empty());  // nothing was mixed, so nothing was tapped
            p.mixer.setLoop(p.voice, true);
            p.mixer.play(p.voice);
            p.mixer.setHeard(true);
            EXPECT_EQ(ClipStream::liveCount(), 1);
            p.frames(10);
            EXPECT_GT(audiotest::rms(p.capture.samples(), 0.0, 0.16), 0.1);
        }
    }
    EXPECT_EQ(positions[1], positions[0]);
    EXPECT_EQ(endedPlaying, (std::vector<bool>{false, false}));
}

// The audio device's way: a thread of its own pulls the mixer without waiting, while the main
// thread starts, jumps, stops and replaces streamed tracks. Nothing waits, nothing breaks, and every
// sample is a number within full scale (nothing read from a half-written ring).
TEST(ClipStreamTest, ADevicePullingFromItsOwnThreadWhileTheGameChangesTracks) {
    engine::test::TempFolder dir{"audio-stream-device"};
    const auto a = (dir / "a.ogg").string(), b = (dir / "b.wav").string();
    writeChirp(a, 4.0, SF_FORMAT_OGG, 48000, 2);
    writeChirp(b, 4.0, SF_FORMAT_WAV, 44100, 1);
    const auto clipA = AudioClip::open(a, "a", Decoding::Stream), clipB = AudioClip::open(b, "b", Decoding::Stream);
    Mixer mixer;  // no waiting, as with a device
    std::atomic<bool> stop{false};
    std::atomic<long> mixed{0}, bad{0};
    std::thread device([&] {
        std::vector<float> out(1024 * 2);
        while (!stop.load()) {
            mixer.mix(out.data(), 1024);
            for (float x : out)
                if (!std::isfinite(x) || std::fabs(x) > 1.0f) bad.fetch_add(1);
            mixed.fetch_add(1024);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const auto music = mixer.createVoice(), effects = mixer.createVoice();
    for (int step = 0; step < 300; ++step) {
        switch (step % 6) {
            case 0: mixer.setClip(music, step % 12 == 0 ? clipA : clipB); mixer.play(music); break;
            case 1: mixer.setPosition(music, 0.5f * static_cast<float>(step % 7)); break;
            case 2: mixer.setLoop(music, step % 4 == 0); break;
            case 3: mixer.playOneShot(effects, clipA, 0.5f); break;
            case 4: mixer.stop(step % 5 == 0 ? effects : music); break;
            default: (void)mixer.position(music); break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true);
    device.join();
    EXPECT_GT(mixed.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
