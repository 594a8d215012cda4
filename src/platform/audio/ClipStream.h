#pragma once
// One playing of a streamed clip: its file read ahead of the mixer, from a given frame on, into a
// ring of kRingFrames frames (256 kB) that the streaming thread keeps full. The mixer reads the
// ring on its own thread and never waits for the file, never allocates and never frees: a stream
// is made on the caller's thread (a small record; its ring and its file come on the streaming
// thread), and freed on the streaming thread once nothing holds it.
//
//   engine::StreamRef stream = engine::ClipStream::start(clip, 0);   // no file work here
//   // the mixer's thread:
//   const float* data;
//   int n = stream->contiguous(data);   // up to n frames readable at data (interleaved stereo)
//   stream->consume(k);                 // k frames used; more than were ready skips the rest
//
// The ring holds the clip's frames in playing order and wraps to the clip's start at its end, so a
// looping voice reads on without a seek; a voice that jumps elsewhere starts a new stream. Damage
// met while reading ends the clip where its good samples end (AudioClip::damagedAt, one error
// line naming the file) and the stream wraps there; a file that cannot be opened or read at all
// is one error line too, and the stream stays silent (failed()).
//
// Threads: start() on any thread; the reading side (available, contiguous, consume, waitFor) on
// one thread at a time, the mixer's; the rest happens on the streaming thread.

#include "platform/audio/AudioClip.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace engine {

class ClipReader;
class ClipStream;

// A counted hold on a stream (copying is one atomic increment, dropping one decrement): what the
// mixer keeps in each voice playing a streamed clip.
class StreamRef {
public:
    StreamRef() = default;
    StreamRef(const StreamRef& other);
    StreamRef(StreamRef&& other) noexcept : stream_(other.stream_) { other.stream_ = nullptr; }
    StreamRef& operator=(StreamRef other) noexcept {
        std::swap(stream_, other.stream_);
        return *this;
    }
    ~StreamRef();

    ClipStream* operator->() const { return stream_; }
    ClipStream* get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }

private:
    friend class ClipStream;
    explicit StreamRef(ClipStream* adopted) : stream_(adopted) {}
    ClipStream* stream_ = nullptr;
};

class ClipStream {
public:
    static constexpr std::int64_t kRingFrames = 32768;  // 0.68 s at 48 kHz
    static constexpr std::int64_t kBytes = kRingFrames * AudioClip::kChannels * sizeof(float);

    // A stream of `clip` from `frame` on; the streaming thread starts reading at once.
    static StreamRef start(std::shared_ptr<AudioClip> clip, std::int64_t frame);
    // Makes sure the streaming thread's bookkeeping outlives whoever is constructed after this
    // call (the mixer calls it first thing, so that streams it still holds at exit stay valid).
    static void keepAlive();
    // Streams not yet freed (playing, or dropped and waiting for the streaming thread).
    static int liveCount();

    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    const AudioClip& clip() const { return *clip_; }
    // Frames ready to be read.
    std::int64_t available() const;
    // Points `data` at the next ready frames and returns how many follow there without a wrap.
    int contiguous(const float*& data) const;
    // Marks `frames` frames read; past what was ready, the missing frames are skipped.
    void consume(std::int64_t frames);
    // Blocks until `frames` frames are ready (at most a ring's worth) or the stream failed. Only
    // the headless mixer waits, so that a run without an audio device stays deterministic.
    void waitFor(std::int64_t frames);
    // The file could not be read at all: nothing more will come.
    bool failed() const { return failed_.load(std::memory_order_acquire); }

private:
    friend class StreamRef;
    friend class Streamer;
    ClipStream(std::shared_ptr<AudioClip> clip, std::int64_t frame);
    // Streaming thread: reads ahead into the free part of the ring, at most `budget` frames; true
    // when it read anything.
    bool fill(std::int64_t budget);
    void fail(const std::string& what);
    void published();

    std::shared_ptr<AudioClip> clip_;
    std::unique_ptr<float[]> ring_;
    std::atomic<int> holders_{1};
    std::atomic<std::int64_t> written_{0};  // frames ever put into the ring
    std::atomic<std::int64_t> read_{0};     // frames ever taken (or skipped) by the mixer
    std::atomic<bool> failed_{false};
    // The streaming thread's own.
    std::unique_ptr<ClipReader> reader_;
    std::int64_t next_ = 0;  // the clip's frame that is read next
    std::mutex mutex_;
    std::condition_variable progress_;
};

}  // namespace engine
