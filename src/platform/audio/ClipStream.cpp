#include "platform/audio/ClipStream.h"

#include "platform/audio/ClipReader.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace engine {

namespace {

constexpr std::int64_t kMask = ClipStream::kRingFrames - 1;
static_assert((ClipStream::kRingFrames & kMask) == 0, "the ring's size is a power of two");
constexpr std::int64_t kReadFrames = 4096;   // read from the file at a time
constexpr std::int64_t kRoundFrames = 8192;  // per stream and round, so that every stream keeps up
// How often the streaming thread tops up the rings when nobody asks: a device pulls 1024 frames
// (21 ms) at a time, and a ring holds 680 ms.
constexpr auto kTopUpEvery = std::chrono::milliseconds(10);

}  // namespace

// The streaming thread and the streams it reads for. It frees a stream once no StreamRef holds it.
class Streamer {
public:
    static Streamer& instance() {
        static Streamer streamer;
        return streamer;
    }

    void add(std::unique_ptr<ClipStream> stream) {
        {
            std::lock_guard lock(mutex_);
            streams_.push_back(std::move(stream));
            nudged_.store(true, std::memory_order_release);
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
    }

    // A ring runs low: read now rather than at the next top-up. Never blocks (the mixer's thread
    // calls it); a nudge that comes just as the thread goes to sleep waits for the top-up.
    void nudge() {
        nudged_.store(true, std::memory_order_release);
        wake_.notify_one();
    }

    // Someone waits for samples: read now, surely.
    void nudgeAndWake() {
        {
            std::lock_guard lock(mutex_);
            nudged_.store(true, std::memory_order_release);
        }
        wake_.notify_one();
    }

    int liveCount() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(streams_.size());
    }

    ~Streamer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        std::vector<ClipStream*> live;
        std::vector<std::unique_ptr<ClipStream>> gone;
        bool busy = true;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                const auto woken = [this] { return stopping_ || nudged_.load(std::memory_order_acquire); };
                if (!busy && !woken()) {
                    if (streams_.empty())
                        wake_.wait(lock, woken);
                    else
                        wake_.wait_for(lock, kTopUpEvery, woken);
                }
                if (stopping_) return;
                nudged_.store(false, std::memory_order_relaxed);
                live.clear();
                for (auto it = streams_.begin(); it != streams_.end();) {
                    if ((*it)->holders_.load(std::memory_order_acquire) == 0) {
                        gone.push_back(std::move(*it));
                        it = streams_.erase(it);
                    } else {
                        live.push_back((it++)->get());
                    }
                }
            }
            gone.clear();  // the rings and the files go here, never on the mixer's thread
            busy = false;
            for (ClipStream* stream : live) busy = stream->fill(kRoundFrames) || busy;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::unique_ptr<ClipStream>> streams_;
    std::thread thread_;
    std::atomic<bool> nudged_{false};
    bool stopping_ = false;
};

// ---- StreamRef ---------------------------------------------------------------------------------

StreamRef::StreamRef(const StreamRef& other) : stream_(other.stream_) {
    if (stream_) stream_->holders_.fetch_add(1, std::memory_order_relaxed);
}

StreamRef::~StreamRef() {
    if (stream_) stream_->holders_.fetch_sub(1, std::memory_order_release);
}

// ---- ClipStream --------------------------------------------------------------------------------

ClipStream::ClipStream(std::shared_ptr<AudioClip> clip, std::int64_t frame) : clip_(std::move(clip)), next_(frame) {}

ClipStream::~ClipStream() = default;

StreamRef ClipStream::start(std::shared_ptr<AudioClip> clip, std::int64_t frame) {
    std::unique_ptr<ClipStream> stream(new ClipStream(std::move(clip), std::max<std::int64_t>(0, frame)));
    StreamRef ref(stream.get());  // the one hold a new stream starts with
    Streamer::instance().add(std::move(stream));
    return ref;
}

void ClipStream::keepAlive() { Streamer::instance(); }

int ClipStream::liveCount() { return Streamer::instance().liveCount(); }

std::int64_t ClipStream::available() const {
    const std::int64_t ready =
        written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
    return std::max<std::int64_t>(0, ready);
}

int ClipStream::contiguous(const float*& data) const {
    const std::int64_t ready = available();  // first: the ring exists once anything is ready
    const std::int64_t at = read_.load(std::memory_order_relaxed);
    data = ready > 0 ? ring_.get() + (at & kMask) * AudioClip::kChannels : nullptr;
    return static_cast<int>(std::min(ready, kRingFrames - (at & kMask)));
}

void ClipStream::consume(std::int64_t frames) {
    const std::int64_t at = read_.load(std::memory_order_relaxed) + frames;
    read_.store(at, std::memory_order_release);
    if (written_.load(std::memory_order_acquire) - at < kRingFrames / 2) Streamer::instance().nudge();
}

void ClipStream::waitFor(std::int64_t frames) {
    frames = std::min(frames, kRingFrames);
    if (available() >= frames || failed()) return;
    Streamer::instance().nudgeAndWake();
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] { return available() >= frames || failed(); });
}

void ClipStream::published() {
    { std::lock_guard lock(mutex_); }  // a waiter is either before its check or already waiting
    progress_.notify_all();
}

void ClipStream::fail(const std::string& line) {
    clip_->reportOnce(line);
    reader_.reset();
    failed_.store(true, std::memory_order_release);
    published();
}

bool ClipStream::fill(std::int64_t budget) {
    // Dropped since the round began: it goes at the next one, without touching its file.
    if (failed() || holders_.load(std::memory_order_acquire) == 0) return false;
    if (!reader_) {
        // The ring is made here, not by start(), which runs under the mixer's lock; the mixer
        // reads it only once written_ says there is something in it.
        if (!ring_) ring_.reset(new float[static_cast<std::size_t>(kRingFrames) * AudioClip::kChannels]);
        try {
            reader_ = std::make_unique<ClipReader>(clip_->path());
        } catch (const std::exception& e) {
            fail(e.what());
            return false;
        }
        if (!reader_->seek(next_)) {
            fail("Audio: cannot stream \"" + clip_->path() + "\": " + reader_->failure());
            return false;
        }
    }
    std::int64_t produced = 0;
    while (produced < budget) {
        const std::int64_t written = written_.load(std::memory_order_relaxed);
        const std::int64_t space =
            std::min(kRingFrames, kRingFrames - (written - read_.load(std::memory_order_acquire)));
        if (space <= 0) break;
        const std::int64_t end = clip_->frames();
        if (end <= 0) {
            fail("Audio: cannot stream \"" + clip_->path() + "\": no good samples");
            break;
        }
        if (next_ >= end) {  // the clip's end: on from its start, for a voice that loops
            if (!reader_->seek(0)) {
                fail("Audio: cannot stream \"" + clip_->path() + "\": " + reader_->failure());
                break;
            }
            next_ = 0;
            continue;
        }
        const std::int64_t want =
            std::min({space, end - next_, kReadFrames, budget - produced, kRingFrames - (written & kMask)});
        const std::int64_t got = reader_->read(ring_.get() + (written & kMask) * AudioClip::kChannels, want);
        if (got > 0) {
            next_ += got;
            produced += got;
            written_.store(written + got, std::memory_order_release);
        }
        if (got < want) {
            // The file ends before the clip did: the clip ends here, for every voice, from now on.
            clip_->damagedAt(next_, reader_->failure().empty()
                                        ? "the file ends at frame " + std::to_string(next_) + " of " +
                                              std::to_string(end)
                                        : reader_->failure());
        }
    }
    if (produced > 0) published();
    return produced > 0;
}

}  // namespace engine
