#pragma once
// The game's own mixer: every playing sound, summed at 48 kHz stereo in floats, through a limiter
// so that many loud sounds at once never go past full scale (no wrap, no clipping, no click).
//
//   engine::Mixer& mixer = engine::mixer();
//   auto voice = mixer.createVoice();                 // one per audio source
//   mixer.setClip(voice, clip);  mixer.setLoop(voice, true);  mixer.play(voice);
//   mixer.playOneShot(voice, shotClip, 0.5f);         // overlapping, at the voice's volume x 0.5
//   mixer.mix(out, 1024);                             // the output pulls: 1024 frames, interleaved
//
// A voice is the mixer's side of one audio source: a clip with a position, a volume and a loop
// flag, plus any number of one-shots that play over it. Volume changes glide over a few
// milliseconds instead of stepping, a stop or a jump of position fades the old sound out over the
// same time, so that fades driven once per frame are smooth and nothing clicks.
//
// Who pulls: the audio device's thread in a window, the headless clock after each frame
// otherwise (see AudioOutput.h). Every operation is safe from any thread; the voices are guarded
// by one lock that a mix holds only while it sums samples (decoding never happens under it).
// With waitForDecoding set (headless), a mix that needs samples not yet decoded waits for them,
// so that a run without a device is deterministic; without it the missing part is silent.
//
// A streamed clip (music) plays through a stream of its own (ClipStream.h), started by play(), a
// jump of position or a one-shot, on the caller's thread; the mix only reads what the streaming
// thread has put ahead of it, and waits for it only with waitForDecoding set.
//
// Nothing is decoded for a sound nobody hears: a voice at volume 0 (music switched off) lets its
// stream go once it has glided to silence and only moves its position on; a volume above 0 starts
// a stream again where it stands. With setHeard(false) (headless, nothing captured) the whole mix
// is unheard: voices move on, loop and end exactly as they would, and nothing is decoded, waited
// for, summed or limited.

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// A brick-wall peak limiter with a short look-ahead: the output never exceeds `threshold`, and the
// gain goes down before a peak arrives and comes back slowly, so it does not click.
class Limiter {
public:
    static constexpr int kLookahead = 64;  // frames of delay (1.3 ms)
    explicit Limiter(float threshold = 0.891f, float releaseSeconds = 0.15f);
    // Limits interleaved stereo in place; output lags input by kLookahead frames.
    void process(float* interleaved, int frames);
    float threshold() const { return threshold_; }
    // The same as process() on a block of zeros when that would output zeros and change nothing
    // but the count of frames (the gain at rest, silence held): true when it took the block.
    bool passSilence(int frames);
    void reset();

private:
    void processSlow(float* interleaved, int frames);

    float threshold_;
    float releaseStep_;
    std::vector<float> delay_;             // kLookahead stereo frames not yet sent out
    int delayPos_ = 0;
    std::vector<float> minValues_;         // sliding minimum of the needed gain (monotonic queue)
    std::vector<std::int64_t> minIndex_;
    int minHead_ = 0, minTail_ = 0;
    std::vector<float> box_;               // the last kLookahead + 1 released gains
    int boxPos_ = 0;
    double boxSum_ = kLookahead + 1;
    float release_ = 1.0f;
    std::int64_t index_ = 0;
    std::int64_t onesRun_ = 0;             // frames since the gain was last below 1
    bool delaySilent_ = true;              // the delay line holds only zeros
};

class Mixer {
public:
    using VoiceId = std::uint32_t;
    static constexpr int kSampleRate = AudioClip::kSampleRate;
    static constexpr int kChannels = AudioClip::kChannels;
    static constexpr int kGlideFrames = 240;  // 5 ms: volume glides and fade-outs of stops and jumps
    static constexpr std::size_t kMaxOneShots = 64;  // per voice; the oldest gives way

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    VoiceId createVoice();
    // Stops its clip (with a short fade) and frees it; its one-shots play on to their end at the
    // volume they had, so a click on a button that closes the screen is still heard.
    void destroyVoice(VoiceId voice);

    // A new clip stops the voice and rewinds it.
    void setClip(VoiceId voice, std::shared_ptr<AudioClip> clip);
    std::shared_ptr<AudioClip> clip(VoiceId voice) const;
    // Plays from the current position (0 after a stop or the end); restarts when already playing.
    void play(VoiceId voice);
    // Stops the voice and its one-shots and rewinds it.
    void stop(VoiceId voice);
    // Stops the voice's clip and rewinds it; one-shots already playing go on to their end.
    void stopClip(VoiceId voice);
    bool isPlaying(VoiceId voice) const;  // the clip plays (one-shots do not count)
    // Volume 0..1 (values outside are clamped); applies to the one-shots too.
    void setVolume(VoiceId voice, float volume);
    float volume(VoiceId voice) const;
    void setLoop(VoiceId voice, bool loop);
    bool loop(VoiceId voice) const;
    // Playback position of the clip in seconds; setting it is clamped to the clip.
    float position(VoiceId voice) const;
    void setPosition(VoiceId voice, float seconds);
    // Plays `clip` once over whatever the voice plays, at the voice's volume times volumeScale;
    // `pan` (-1 left .. 1 right, clamped) turns down the other side (0.5: that side at half).
    void playOneShot(VoiceId voice, std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f, float pan = 0.0f);
    int oneShotCount(VoiceId voice) const;

    // Mixes the next `frames` frames into `out` (interleaved stereo, overwritten; left as it was
    // while the mix is not heard, and then no tap is called).
    void mix(float* out, int frames);
    std::int64_t framesMixed() const;

    // Called with every block the mixer produced, on the thread that mixed it.
    void setTap(std::function<void(const float* interleaved, int frames)> tap);
    // Called on the caller's thread, after the mixer's lock is let go, for every one-shot started
    // (the effects): its clip, the frame of the mix where its first sample falls (the frames mixed
    // so far), its volume (the voice's times its scale) and its pan. Finds effects in a capture.
    using OneShotObserver = std::function<void(const AudioClip& clip, std::int64_t atFrame, float volume, float pan)>;
    void setOneShotObserver(OneShotObserver observer);
    void setWaitForDecoding(bool wait);
    // Whether anyone hears the mix (true by default); see above.
    void setHeard(bool heard);
    // Removes every voice and resets the limiter and the frame count (tests, a new run).
    void reset();

private:
    struct Play {
        std::shared_ptr<AudioClip> clip;
        StreamRef stream;      // a streamed clip's samples, from `position` on
        std::int64_t position = 0;
        float gain = 0;        // where the volume glide stands
        float scale = 1;       // a one-shot's volume scale
        float pan = 0;         // a one-shot's place, -1 left .. 1 right
        bool loop = false;
    };
    struct Voice {
        bool alive = false;
        bool playing = false;
        float volume = 1;
        Play main;
        std::vector<Play> oneShots;
    };

    Voice* find(VoiceId voice);
    const Voice* find(VoiceId voice) const;
    void stopClipLocked(Voice& v);
    void fadeOut(const Play& play);  // keeps the sound going for a last glide down to silence
    static void restream(Play& play);  // a streamed clip's play starts a stream at its position
    // Starts a stream for a streamed play that has none, when it is heard at `volume`.
    void restreamIfHeard(Play& play, float volume) const;
    // The silent form of render(): the play moves on without a sample read; false when it ended.
    static bool skip(Play& play, float target, int frames);
    void skipLocked(int frames);  // an unheard mix: every play moves on
    // Adds `frames` frames of a play into the sum, its gain gliding towards `target`; false when
    // the clip ended.
    bool render(Play& play, float scale, float* sum, int frames);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<Play> tails_;
    std::vector<Play> orphans_;  // one-shots of removed voices, each at its fixed volume (`scale`)
    Limiter limiter_;
    std::function<void(const float*, int)> tap_;
    std::shared_ptr<const OneShotObserver> oneShotObserver_;
    bool waitForDecoding_ = false;
    bool heard_ = true;
    bool added_ = false;  // the block being mixed has anything in it
    std::int64_t framesMixed_ = 0;
};

// The mixer of the process.
Mixer& mixer();

}  // namespace engine
