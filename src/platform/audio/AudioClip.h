#pragma once
// A sound from a file (WAV, Ogg Vorbis or FLAC): its name, its length, and its samples as 48 kHz
// stereo floats, the mixer's own format (other rates are resampled, mono is doubled).
//
//   auto clip = engine::AudioClip::open("/content/Resources/Sounds/GUN.ogg", "GUN");  // throws
//   clip->length();                               // seconds, known at once from the header
//   clip->streamed();                             // true for a long sound such as a music track
//   for (auto& c : engine::loadClips(engine::resources().listAudio("Sounds"))) use(c);
//
// Opening reads only the header, and refuses a file that is damaged or truncated where the header
// shows it (engine::Exception naming the file).
//
// A clip longer than kStreamLongerThan seconds (music) is streamed: it keeps no samples; each
// playing of it reads the file ahead of the mixer into a small buffer of its own (ClipStream.h),
// so memory does not grow with the sound's length nor with the number of tracks played. Damage
// met while streaming is one error line naming the file; the clip then ends where its last good
// samples end, as a decoded one does.
//
// A shorter clip (an effect) is decoded whole, once, and keeps its samples for as long as anyone
// holds it. Its samples are decoded on a background thread,
// never on the caller's: decoding starts when the clip is first played (or on prefetch()), in
// chunks, and samples become readable from the start while the rest is still decoding. Damage
// found only while decoding is one error line naming the file; the clip then ends where its last
// good samples end. A decoded clip keeps its samples for as long as anyone holds it.
//
// Reading samples (samples(), decodedFrames()) is safe from any thread; the mixer does it on the
// audio thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/resources/Resources.h"

namespace engine {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr float kStreamLongerThan = 10.0f;  // seconds
    enum class Decoding { Auto, Whole, Stream };  // Auto: streamed when longer than kStreamLongerThan

    // Opens a file and reads its header; throws engine::Exception naming the file when it cannot
    // be read, is no audio file of a known kind, or is damaged or truncated.
    static std::shared_ptr<AudioClip> open(const std::string& path, std::string name,
                                           Decoding decoding = Decoding::Auto);
    // A clip made in memory from interleaved stereo samples at 48 kHz (tests, generated sounds).
    static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<float> interleavedStereo);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    // Length in seconds; shrinks to the decoded part when decoding meets damage.
    float length() const { return static_cast<float>(frames()) / kSampleRate; }
    // Length in 48 kHz frames.
    std::int64_t frames() const { return frames_.load(std::memory_order_acquire); }
    // Played through a stream of its own each time (see above); the decoding calls below then
    // do nothing and no samples are kept.
    bool streamed() const { return streamed_; }

    // Starts decoding in the background if it has not started yet; nothing while decoding is held.
    void prefetch();
    // For a process whose mix nobody hears (Mixer::setHeard(false), set by the app): prefetch()
    // decodes nothing, for every clip; a clip asked for meanwhile is decoded at its first
    // prefetch after the hold. Waiting for frames still decodes.
    static void holdDecoding(bool hold);
    // Frames decoded so far, from the start; samples()[0 .. 2 * decodedFrames()) may be read.
    std::int64_t decodedFrames() const { return decoded_.load(std::memory_order_acquire); }
    bool fullyDecoded() const { return done_.load(std::memory_order_acquire); }
    // Blocks until `frame` frames are decoded or decoding has ended; starts decoding if needed.
    // Only the headless mixer waits, so that a run without an audio device stays deterministic.
    void waitForFrames(std::int64_t frame);
    // Valid once decodedFrames() is above 0 (read after it, on any thread).
    const float* samples() const { return samples_.get(); }

private:
    void startDecoding();
    friend class ClipDecoder;
    friend class ClipStream;
    AudioClip() = default;
    void decode();  // runs on the decoder thread
    // Damage found at `frame`: the clip ends there from now on, and the first report of it is
    // logged (later streams of the same file meet the same damage and stay quiet).
    void damagedAt(std::int64_t frame, const std::string& what);
    // Logs `line` as an error the first time a stream of this clip fails; later times stay quiet.
    void reportOnce(const std::string& line);

    std::string name_;
    std::string path_;
    std::unique_ptr<float[]> samples_;  // made and filled by the decoder
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::int64_t> decoded_{0};
    std::atomic<bool> queued_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> damageReported_{false};
    bool streamed_ = false;
    std::mutex mutex_;
    std::condition_variable progress_;
};

// Opens every file of a listing in order; a file that cannot be opened is one error line naming
// it and is left out. Decoding is not started.
std::vector<std::shared_ptr<AudioClip>> loadClips(const std::vector<ResourceFile>& files);

}  // namespace engine
