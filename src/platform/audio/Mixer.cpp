/*
 * Sums the playing sounds into one stereo block and holds the result under a peak threshold. Calls
 * from game code change voices under mutex_, and mix() takes the same lock to walk voices,
 * orphaned one-shots and fading tails, each through render(), before the limiter works on the sum
 * in place. A sound cut off while audible is copied into tails_ and glides to silence there, so
 * the voice is free for its next use at once. Sounds at zero gain and zero volume go through
 * skip(), which moves positions on without reading samples.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// ---- Limiter -----------------------------------------------------------------------------------
//
// For each frame the gain that would bring its peak down to the threshold is needed ("need").
// The gain applied to a frame leaving the delay line is the average of kLookahead + 1 released
// values, each the minimum need over the kLookahead + 1 frames before it; every one of those
// windows holds the leaving frame, so the average never exceeds that frame's need. The release
// lets the gain climb back linearly, over releaseSeconds from silence to full.

Limiter::Limiter(float threshold, float releaseSeconds)
    : threshold_(threshold), releaseStep_(1.0f / (releaseSeconds * AudioClip::kSampleRate)) {
    // reset() also sizes the buffers, so it has to run before the first block. With a release of
    // 0.15 s at 48 kHz the step is 1/7200 per frame.
    reset();
}

void Limiter::reset() {
    delay_.assign(kLookahead * 2, 0.0f);
    delayPos_ = 0;
    // One slot more than the window of kLookahead + 1 needs: a new need is pushed before the
    // oldest expires, so for a moment kLookahead + 2 entries can be stored.
    minValues_.assign(kLookahead + 2, 1.0f);
    minIndex_.assign(kLookahead + 2, 0);
    minHead_ = minTail_ = 0;
    box_.assign(kLookahead + 1, 1.0f);
    boxPos_ = 0;
    boxSum_ = kLookahead + 1;
    release_ = 1.0f;
    index_ = 0;
    // One past the limit process() tests against, so a fresh limiter counts as idle and its first
    // block can take the fast path.
    onesRun_ = 2 * kLookahead + 2;
    delaySilent_ = true;
}

void Limiter::process(float* x, int frames) {
    float peak = 0;
    for (int i = 0; i < frames * 2; ++i) peak = std::max(peak, std::fabs(x[i]));
    // After this many frames at full gain, box_ holds only ones and the frames in the delay line
    // needed no reduction, so processSlow() would just copy samples.
    const bool idle = onesRun_ > 2 * kLookahead + 1;
    // A block shorter than the delay line takes the slow path too, since the copying below refills
    // the whole line from this one block.
    if (!(idle && peak <= threshold_ && frames >= kLookahead)) {
        processSlow(x, frames);
        delaySilent_ = false;
        return;
    }
    // The queue is left as it is although index_ jumps ahead. Its entries are all 1 by now, and
    // the next push in processSlow() drops entries that are not below the new need.
    index_ += frames;
    onesRun_ += frames;
    // Silence in and silence held: silence out, with nothing to move.
    if (peak == 0.0f && delaySilent_) return;
    // Nothing to limit: the samples only pass through the delay line.
    float held[kLookahead * 2];
    // The oldest held frame is at delayPos_, so the line is unrolled in two pieces: from there to
    // the end, then from the start up to it.
    const std::size_t front = static_cast<std::size_t>(kLookahead - delayPos_) * 2;
    std::memcpy(held, delay_.data() + delayPos_ * 2, sizeof(float) * front);
    std::memcpy(held + front, delay_.data(), sizeof(float) * static_cast<std::size_t>(delayPos_) * 2);
    // The block's last kLookahead frames must be saved before the memmove overwrites them. With
    // 1024 frames, 960 to 1023 go into the line, 0 to 959 move up by 64, and the 64 held frames
    // fill the gap in front.
    std::memcpy(delay_.data(), x + (frames - kLookahead) * 2, sizeof(float) * kLookahead * 2);
    delayPos_ = 0;
    std::memmove(x + kLookahead * 2, x, sizeof(float) * static_cast<std::size_t>(frames - kLookahead) * 2);
    std::memcpy(x, held, sizeof(held));
    delaySilent_ = peak == 0.0f;
}

// The block itself is not looked at: the caller must already have zeros in it, as mix() does when
// no play added anything.
bool Limiter::passSilence(int frames) {
    if (!delaySilent_ || onesRun_ <= 2 * kLookahead + 1) return false;
    index_ += frames;
    onesRun_ += frames;
    return true;
}

void Limiter::processSlow(float* x, int frames) {
    const int capacity = static_cast<int>(minValues_.size());
    constexpr int kBox = kLookahead + 1;
    for (int i = 0; i < frames; ++i) {
        const float left = x[2 * i], right = x[2 * i + 1];
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // With a threshold of 0.891, a peak of 1.782 needs a gain of 0.5; a peak at or under the
        // threshold needs 1.
        const float need = peak > threshold_ ? threshold_ / peak : 1.0f;

        // Sliding minimum over the last kLookahead + 1 needs (a monotonic queue in a ring).
        while (minTail_ != minHead_) {
            const int last = minTail_ == 0 ? capacity - 1 : minTail_ - 1;
            // Older needs that are equal or larger can never be the minimum again, so they go.
            // What stays rises strictly from head to tail, which puts the window's minimum at the
            // head.
            if (minValues_[last] < need) break;
            minTail_ = last;
        }
        minValues_[minTail_] = need;
        minIndex_[minTail_] = index_;
        if (++minTail_ == capacity) minTail_ = 0;
        // Needs no test for an empty queue: the entry just pushed carries index_ itself and stops
        // the loop at the latest.
        while (minIndex_[minHead_] < index_ - kLookahead)
            if (++minHead_ == capacity) minHead_ = 0;
        const float windowMin = minValues_[minHead_];

        // Drops to the window's minimum at once but climbs only one step per frame; from 0.5 back
        // to 1 takes 3600 frames, or 75 ms. The averaging below turns the sudden drop into a ramp.
        release_ = std::min(windowMin, std::min(1.0f, release_ + releaseStep_));
        boxSum_ += release_ - box_[boxPos_];
        box_[boxPos_] = release_;
        if (++boxPos_ == kBox) boxPos_ = 0;
        if ((index_ & 4095) == 0) {  // keep the running sum from drifting
            boxSum_ = 0;
            for (float v : box_) boxSum_ += v;
        }
        const float gain = std::min(1.0f, static_cast<float>(boxSum_) * (1.0f / kBox));

        // The slot is read before it is overwritten, which makes the delay exactly kLookahead
        // frames.
        float* held = &delay_[static_cast<std::size_t>(delayPos_) * 2];
        const float outLeft = held[0] * gain;
        const float outRight = held[1] * gain;
        held[0] = left;
        held[1] = right;
        if (++delayPos_ == kLookahead) delayPos_ = 0;
        // The average may round a hair above the need; never let a sample past the threshold.
        x[2 * i] = std::clamp(outLeft, -threshold_, threshold_);
        x[2 * i + 1] = std::clamp(outRight, -threshold_, threshold_);

        // Both must be at 1: after the release has recovered, box_ still holds lower values that
        // keep the average down for a while.
        onesRun_ = (release_ >= 1.0f && gain >= 1.0f) ? onesRun_ + 1 : 0;
        ++index_;
    }
}

// ---- Mixer -------------------------------------------------------------------------------------

namespace {

constexpr float kGlideStep = 1.0f / Mixer::kGlideFrames;
// Must stay below zero: fadeOut() and setPosition() take a gain above 0 to mean that the sound has
// been audible.
constexpr float kUnset = -1.0f;  // the gain of a sound not mixed yet

// The last step is cut to land exactly on the target, so the callers' tests of gain != target come
// to an end.
float approach(float value, float target) {
    if (value < target) return std::min(target, value + kGlideStep);
    return std::max(target, value - kGlideStep);
}

// dst += gain * src over `frames` stereo frames, the gain gliding towards target on the way.
void addScaled(const float* src, float* dst, int frames, float& gain, float target) {
    int i = 0;
    for (; i < frames && gain != target; ++i) {
        gain = approach(gain, target);
        dst[2 * i] += gain * src[2 * i];
        dst[2 * i + 1] += gain * src[2 * i + 1];
    }
    // From here the gain is constant, which keeps the loop below simple. If the block ended during
    // the glide, i equals frames and nothing is left to add.
    const float g = gain;
    if (g == 0.0f) return;
    const int count = (frames - i) * 2;
    const float* s = src + 2 * i;
    float* d = dst + 2 * i;
    for (int k = 0; k < count; ++k) d[k] += g * s[k];
}

// The glide over frames that cannot be heard (not decoded yet): only the gain moves.
// addScaled with the two channels weighted (a placed one-shot).
void addScaledPanned(const float* src, float* dst, int frames, float& gain, float target, float left, float right) {
    // The side weights stay out of `gain`, so the glide runs the same as for a centred sound.
    for (int i = 0; i < frames; ++i) {
        if (gain != target) gain = approach(gain, target);
        dst[2 * i] += gain * left * src[2 * i];
        dst[2 * i + 1] += gain * right * src[2 * i + 1];
    }
}

// Keeps the gain in step with time, so samples that arrive later start at the level the glide has
// reached by then.
void glide(int frames, float& gain, float target) {
    for (int i = 0; i < frames && gain != target; ++i) gain = approach(gain, target);
}

}  // namespace

// Called inside the constructor, so it is done before the static in mixer() counts as constructed.
// Statics are destroyed in reverse order, so the mixer and the streams it holds go first.
Mixer::Mixer() { ClipStream::keepAlive(); }
Mixer::~Mixer() = default;

// Ids are the index plus one, so 0 never names a voice. The caller holds mutex_, and the pointer
// is good only until voices_ grows or is cleared.
Mixer::Voice* Mixer::find(VoiceId voice) {
    if (voice == 0 || voice > voices_.size()) return nullptr;
    Voice& v = voices_[voice - 1];
    return v.alive ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId voice) const {
    if (voice == 0 || voice > voices_.size()) return nullptr;
    const Voice& v = voices_[voice - 1];
    return v.alive ? &v : nullptr;
}

// The first free slot is reused before the list grows: with voices 1 to 3 and 2 destroyed, the
// next id is 2 again. An id must therefore not be used after destroyVoice().
Mixer::VoiceId Mixer::createVoice() {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].alive) {
            voices_[i] = Voice{};
            voices_[i].alive = true;
            return static_cast<VoiceId>(i + 1);
        }
    }
    voices_.emplace_back();
    voices_.back().alive = true;
    return static_cast<VoiceId>(voices_.size());
}

// The new stream begins at play.position, so the position has to be final before this is called. A
// clip that is not streamed ends up with an empty stream.
void Mixer::restream(Play& play) {
    play.stream = play.clip && play.clip->streamed() ? ClipStream::start(play.clip, play.position) : StreamRef();
}

// A play that already has a stream keeps it, so repeated calls, such as a volume change in each
// frame, do not restart the reading.
void Mixer::restreamIfHeard(Play& play, float volume) const {
    if (heard_ && volume > 0.0f && !play.stream && play.clip && play.clip->streamed()) restream(play);
}

// The copy shares the stream with the original, and a stream has a single read position. Each
// caller must then drop the original or its stream, or the two would take frames from each other.
void Mixer::fadeOut(const Play& play) {
    if (!play.clip || play.gain <= 0.0f) return;  // silent, or not heard yet
    tails_.push_back(play);
}

void Mixer::destroyVoice(VoiceId voice) {
    std::lock_guard lock(mutex_);
    Voice* v = find(voice);
    if (!v) return;
    if (v->playing) fadeOut(v->main);
    for (Play& shot : v->oneShots) {
        // This limit counts the one-shots of all destroyed voices together, not per voice.
        if (orphans_.size() >= kMaxOneShots) {  // the oldest gives way, as on a voice
            fadeOut(orphans_.front());
            orphans_.erase(orphans_.begin());
        }
        // The voice's volume is about to disappear, so it is folded into the scale: volume 0.5 and
        // scale 0.8 give 0.4, the same target the shot had before.
        shot.scale *= v->volume;
        orphans_.push_back(std::move(shot));
    }
    *v = Voice{};
}

// The volume and the loop flag stay with the voice; only the clip, its stream and the position are
// replaced.
void Mixer::setClip(VoiceId voice, std::shared_ptr<AudioClip> clip) {
    std::lock_guard lock(mutex_);
    Voice* v = find(voice);
    if (!v) return;
    if (v->playing) fadeOut(v->main);
    v->playing = false;
    v->main.clip = std::move(clip);
    v->main.stream = StreamRef();
    v->main.position = 0;
}

std::shared_ptr<AudioClip> Mixer::clip(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v ? v->main.clip : nullptr;
}

void Mixer::play(VoiceId voice) {
    std::lock_guard lock(mutex_);
    Voice* v = find(voice);
    if (!v || !v->main.clip) return;
    v->main.clip->prefetch();
    // A restart fades the old pass out as a tail while the new one begins at frame 0 with a stream
    // of its own.
    if (v->playing) {
        fadeOut(v->main);
        v->main.position = 0;
        v->main.stream = StreamRef();
    }
    // setPosition() can leave a voice exactly at the clip's end; playing from there would end at
    // once, so it starts over.
    if (v->main.position >= v->main.clip->frames()) {
        v->main.position = 0;
        v->main.stream = StreamRef();
    }
    // Comes after the position is settled. A stream that setPosition() started on a stopped voice
    // is still at the right place and is kept.
    restreamIfHeard(v->main, v->volume);
    v->playing = true;
    v->main.gain = kUnset;  // starts at the volume in force when it is first heard
}

void Mixer::stop(VoiceId voice) {
    std::lock_guard lock(mutex_);
    Voice* v = find(voice);
    if (!v) return;
    for (const Play& shot : v->oneShots) fadeOut(shot);
    v->oneShots.clear();
    stopClipLocked(*v);
}

void Mixer::stopClip(VoiceId voice) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) stopClipLocked(*v);
}

// The caller holds mutex_. The fade copies the play, so it must come before the position and the
// stream are cleared.
void Mixer::stopClipLocked(Voice& v) {
    if (v.playing) fadeOut(v.main);
    v.playing = false;
    v.main.position = 0;
    v.main.stream = StreamRef();
}

bool Mixer::isPlaying(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v && v->playing;
}

void Mixer::setVolume(VoiceId voice, float volume) {
    std::lock_guard lock(mutex_);
    Voice* v = find(voice);
    if (!v) return;
    // NaN is caught first because std::clamp would let it through. The gain is not touched here;
    // render() glides it to the new volume.
    v->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    // Heard again after a silence that let the stream go: read on from where the voice stands.
    if (v->playing) restreamIfHeard(v->main, v->volume);
    for (Play& shot : v->oneShots) restreamIfHeard(shot, v->volume * shot.scale);
}

float Mixer::volume(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v ? v->volume : 0.0f;
}

void Mixer::setLoop(VoiceId voice, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) v->main.loop = loop;
}

bool Mixer::loop(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v && v->main.loop;
}

float Mixer::position(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    if (!v) return 0.0f;
    return static_cast<float>(static_cast<double>(v->main.position) / kSampleRate);
}

void Mixer::setPosition(VoiceId voice, float seconds) {
    std::lock_guard lock(mutex_);
    Voice* v = find(voice);
    if (!v || !v->main.clip) return;
    const std::int64_t frames = v->main.clip->frames();
    // 1.5 s becomes frame 72000; NaN and negative times become 0.
    const double wanted = std::isnan(seconds) ? 0.0 : std::max(0.0, static_cast<double>(seconds)) * kSampleRate;
    // Limited while still a double, since converting a value too large for the integer type is
    // undefined.
    const auto position = static_cast<std::int64_t>(std::min(wanted, static_cast<double>(frames)));
    if (position == v->main.position) return;
    if (v->playing && v->main.gain > 0.0f) {
        // Jumping while audible: the old place fades out while the new one fades in.
        fadeOut(v->main);
        v->main.gain = 0;
    }
    v->main.position = position;
    // The old stream reads on in playing order and cannot jump, so a new one is started at the new
    // position.
    v->main.stream = StreamRef();
    restreamIfHeard(v->main, v->volume);
}

void Mixer::playOneShot(VoiceId voice, std::shared_ptr<AudioClip> clip, float volumeScale, float pan) {
    if (!clip) return;
    clip->prefetch();
    // Taken as a shared copy under the lock and called after it is released, so the observer may
    // call the mixer, and a replacement set meanwhile does not destroy it during the call.
    std::shared_ptr<const OneShotObserver> observer;
    std::int64_t at = 0;
    float heardAt = 0;
    {
        std::lock_guard lock(mutex_);
        Voice* v = find(voice);
        if (!v) return;
        if (v->oneShots.size() >= kMaxOneShots) {
            fadeOut(v->oneShots.front());
            v->oneShots.erase(v->oneShots.begin());
        }
        Play shot;
        shot.clip = clip;
        // There is no upper limit: a scale above 1 makes the shot louder than the voice, and the
        // limiter catches the excess.
        shot.scale = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
        shot.pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
        shot.gain = kUnset;
        restreamIfHeard(shot, v->volume * shot.scale);
        heardAt = v->volume * shot.scale;
        pan = shot.pan;
        v->oneShots.push_back(std::move(shot));
        observer = oneShotObserver_;
        // Read under the same lock that adds the shot, so no mix can come between them and the
        // shot's first sample falls on this frame.
        at = framesMixed_;
    }
    if (observer) (*observer)(*clip, at, heardAt, pan);
}

int Mixer::oneShotCount(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v ? static_cast<int>(v->oneShots.size()) : 0;
}

bool Mixer::skip(Play& play, float target, int frames) {
    play.stream = StreamRef();  // the streaming thread frees it; being heard again starts another
    if (play.gain == kUnset) play.gain = target;
    glide(frames, play.gain, target);
    const std::int64_t total = play.clip->frames();
    // A looping clip of 1000 frames at 900, moved on by 300, goes 100 to the end, wraps and stops
    // at 200. A play that lands exactly on the end returns true now and reports its end on the
    // next call.
    for (std::int64_t left = frames; left > 0;) {
        if (play.position >= total) {
            if (!play.loop || total <= 0) return false;
            play.position = 0;
        }
        const std::int64_t n = std::min(left, total - play.position);
        play.position += n;
        left -= n;
    }
    return true;
}

bool Mixer::render(Play& play, float target, float* sum, int frames) {
    AudioClip& clip = *play.clip;
    // The first block takes the volume directly, so the sound's attack is not softened by a glide
    // up from silence.
    if (play.gain == kUnset) play.gain = target;
    if (play.gain <= 0.0f && target <= 0.0f) return skip(play, target, frames);
    added_ = true;
    // Adds `count` frames of samples at `src` into `dst`, or only moves the glide when silent.
    const auto add = [&](const float* src, float* dst, int count) {
        if (play.gain > 0.0f || target > 0.0f) {
            if (play.pan == 0.0f) addScaled(src, dst, count, play.gain, target);
            else addScaledPanned(src, dst, count, play.gain, target, play.pan > 0 ? 1 - play.pan : 1.0f, play.pan < 0 ? 1 + play.pan : 1.0f);
        }
        else
            glide(count, play.gain, target);  // faded out within this block
    };
    int done = 0;
    while (done < frames) {
        // Read again on each pass, because the length can shrink when reading meets the end of the
        // good samples early.
        std::int64_t total = clip.frames();
        if (play.position >= total) {
            if (!play.loop || total <= 0) return false;
            play.position = 0;
        }
        int n = static_cast<int>(std::min<std::int64_t>(frames - done, total - play.position));
        float* out = sum + static_cast<std::ptrdiff_t>(done) * kChannels;
        // Stays 0 for a streamed clip without a stream: the play then moves on in silence.
        int audible = 0;
        if (play.stream) {
            ClipStream& stream = *play.stream.get();
            // At most half the ring per pass, so that waitFor() is never asked for more than the
            // ring can hold; a larger block takes several passes.
            n = std::min(n, static_cast<int>(ClipStream::kRingFrames / 2));
            if (stream.available() < n && waitForDecoding_) {
                stream.waitFor(n);
                total = clip.frames();  // the stream may have met the file's end early
                // If the clip turned out to end at or before the position, n becomes 0 and the
                // next pass wraps or ends the play.
                n = static_cast<int>(std::clamp<std::int64_t>(total - play.position, 0, n));
                if (n == 0) continue;
            }
            audible = static_cast<int>(std::min<std::int64_t>(stream.available(), n));
            // contiguous() stops where the ring's memory wraps, so one run of ready frames can
            // take two rounds.
            for (int added = 0; added < audible;) {
                const float* data = nullptr;
                const int count = std::min(audible - added, stream.contiguous(data));
                add(data, out + static_cast<std::ptrdiff_t>(added) * kChannels, count);
                stream.consume(count);
                added += count;
            }
            // Together with the loop above this consumes n frames, the same amount the position
            // moves, so stream and position stay aligned after a gap.
            if (n > audible) stream.consume(n - audible);  // not read in time: skipped, silent
        } else if (!clip.streamed()) {
            std::int64_t decoded = clip.decodedFrames();
            if (decoded < play.position + n && !clip.fullyDecoded()) {
                if (waitForDecoding_) {
                    clip.waitForFrames(play.position + n);
                    decoded = clip.decodedFrames();
                    total = clip.frames();
                    n = static_cast<int>(std::clamp<std::int64_t>(total - play.position, 0, n));
                    if (n == 0) continue;
                } else {
                    clip.prefetch();
                }
            }
            // At position 1000 with n = 512 and 1200 frames decoded, 200 frames sound and 312 stay
            // silent.
            audible = static_cast<int>(std::clamp<std::int64_t>(decoded - play.position, 0, n));
            if (audible > 0) add(clip.samples() + play.position * kChannels, out, audible);
        }
        // add() moved the gain over the audible frames and this covers the rest, so a gap does not
        // hold up the glide.
        glide(n - audible, play.gain, target);
        play.position += n;
        done += n;
    }
    return true;
}

void Mixer::mix(float* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    if (!heard_) {
        skipLocked(frames);
        return;
    }
    // The sum is made in place; the limiter then works on it there.
    float* sum = out;
    // Plays only add to the sum, so the caller's old contents have to be cleared first.
    std::memset(sum, 0, sizeof(float) * static_cast<std::size_t>(frames) * kChannels);
    added_ = false;
    for (Voice& v : voices_) {
        if (!v.alive) continue;
        if (v.playing && v.main.clip) {
            if (!render(v.main, v.volume, sum, frames)) {
                v.playing = false;
                // The stream is kept here: it wraps to the clip's start by itself, so it already
                // stands at frame 0 for the next play().
                v.main.position = 0;
            }
        }
        for (std::size_t i = 0; i < v.oneShots.size();) {
            Play& shot = v.oneShots[i];
            if (render(shot, v.volume * shot.scale, sum, frames))
                ++i;
            else
                v.oneShots.erase(v.oneShots.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (std::size_t i = 0; i < orphans_.size();) {
        Play& shot = orphans_[i];
        if (render(shot, shot.scale, sum, frames))
            ++i;
        else
            orphans_.erase(orphans_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (std::size_t i = 0; i < tails_.size();) {
        Play& tail = tails_[i];
        // Only as long as the fade needs: a gain of 0.5 takes 120 steps, plus one frame for
        // rounding. A block shorter than that leaves the tail in the list for the next one.
        const int length = std::min(frames, static_cast<int>(std::ceil(tail.gain / kGlideStep)) + 1);
        const bool going = render(tail, 0.0f, sum, length);
        if (going && tail.gain > 0.0f)
            ++i;
        else
            tails_.erase(tails_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Nothing sounded and the limiter holds only silence: the zeros are the output.
    if (added_ || !limiter_.passSilence(frames)) limiter_.process(sum, frames);
    framesMixed_ += frames;
    // The tap sees the limited output and runs with mutex_ held, so it must not call the mixer's
    // own methods: the mutex is not recursive.
    if (tap_) tap_(out, frames);
}

// Runs with mutex_ held and has to follow the same rules as mix() for ends, loops and rewinds, or
// voices would behave differently when unheard.
void Mixer::skipLocked(int frames) {
    for (Voice& v : voices_) {
        if (!v.alive) continue;
        if (v.playing && v.main.clip && !skip(v.main, v.volume, frames)) {
            v.playing = false;
            v.main.position = 0;
        }
        std::erase_if(v.oneShots, [&](Play& shot) { return !skip(shot, v.volume * shot.scale, frames); });
    }
    std::erase_if(orphans_, [&](Play& shot) { return !skip(shot, shot.scale, frames); });
    tails_.clear();  // each would only glide down to silence
    framesMixed_ += frames;
}

std::int64_t Mixer::framesMixed() const {
    std::lock_guard lock(mutex_);
    return framesMixed_;
}

// Waits for a running mix to finish, so the old tap is not called again once this returns.
void Mixer::setTap(std::function<void(const float*, int)> tap) {
    std::lock_guard lock(mutex_);
    tap_ = std::move(tap);
}

void Mixer::setOneShotObserver(OneShotObserver observer) {
    std::lock_guard lock(mutex_);
    // An empty function is stored as a null pointer, which is what playOneShot() tests. A call
    // already under way may still finish with the old observer.
    oneShotObserver_ = observer ? std::make_shared<const OneShotObserver>(std::move(observer)) : nullptr;
}

void Mixer::setWaitForDecoding(bool wait) {
    std::lock_guard lock(mutex_);
    waitForDecoding_ = wait;
}

void Mixer::setHeard(bool heard) {
    std::lock_guard lock(mutex_);
    if (heard == heard_) return;
    heard_ = heard;
    if (!heard) return;  // the streams go at the next mix
    // If no mix ran while unheard, the streams are still there and restreamIfHeard() leaves them
    // alone.
    for (Voice& v : voices_) {
        if (!v.alive) continue;
        if (v.playing) restreamIfHeard(v.main, v.volume);
        for (Play& shot : v.oneShots) restreamIfHeard(shot, v.volume * shot.scale);
    }
    for (Play& shot : orphans_) restreamIfHeard(shot, shot.scale);
}

// The tap, the observer and the waiting and heard settings are kept. Ids handed out before are
// void, and new ones start at 1 again.
void Mixer::reset() {
    std::lock_guard lock(mutex_);
    voices_.clear();
    tails_.clear();
    orphans_.clear();
    limiter_.reset();
    framesMixed_ = 0;
}

Mixer& mixer() {
    static Mixer instance;
    return instance;
}

}  // namespace engine
