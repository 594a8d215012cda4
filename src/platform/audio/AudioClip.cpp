#include "platform/audio/AudioClip.h"

#include "platform/audio/ClipReader.h"
#include "platform/audio/OggInfo.h"
#include "platform/log/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// libsndfile 1.2 keeps the Vorbis stream information it made when it gives up on a damaged Ogg
// file; the leak is the library's and happens once per refused file.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }
#endif

namespace engine {

namespace {

constexpr sf_count_t kChunkFrames = 8192;

struct FileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, FileCloser>;

std::string logInfo(SNDFILE* file) {
    std::string text(8192, '\0');
    sf_command(file, SFC_GET_LOG_INFO, text.data(), static_cast<int>(text.size()));
    text.resize(text.find('\0'));
    return text;
}

// What the reader's own log says about a file it could open but that is not whole: a data chunk
// shorter than its header says (a cut WAV file), an Ogg stream with holes or without its end.
std::string damageIn(const std::string& log) {
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.rfind("data", 0) == 0 && line.find("should be") != std::string::npos) return "truncated (" + line + ")";
        if (line.find("Corrupted") != std::string::npos || line.find("hole") != std::string::npos ||
            line.find("ended unexpectedly") != std::string::npos)
            return "damaged (" + line + ")";
        start = end + 1;
    }
    return {};
}

SndFile openFile(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SndFile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) throw Exception("Audio: cannot read \"" + path + "\": " + sf_strerror(nullptr));
    return file;
}

std::optional<OggVorbisInfo> wholeOggVorbis(const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)path;
    return std::nullopt;  // the browser's reader (stb_vorbis) is the one that knows its files
#else
    char magic[4] = {};
    {
        std::ifstream in(path, std::ios::binary);
        if (!in.read(magic, 4) || std::memcmp(magic, "OggS", 4) != 0) return std::nullopt;
    }
    return readOggVorbisFileInfo(path);
#endif
}

}  // namespace

// One background thread that decodes clips in the order they were asked for.
class ClipDecoder {
public:
    static ClipDecoder& instance() {
        static ClipDecoder decoder;
        return decoder;
    }

    void enqueue(std::shared_ptr<AudioClip> clip) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(clip));
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
    }

    // True once the process is ending: a clip being decoded stops at its next chunk, so that the
    // exit does not wait for the rest of a long track.
    bool quitting() const { return quitting_.load(std::memory_order_acquire); }

    ~ClipDecoder() {
        quitting_.store(true, std::memory_order_release);
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<AudioClip> clip;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                clip = std::move(queue_.front());
                queue_.pop_front();
            }
            clip->decode();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<AudioClip>> queue_;
    std::thread thread_;
    bool stopping_ = false;
    std::atomic<bool> quitting_{false};
};

std::shared_ptr<AudioClip> AudioClip::open(const std::string& path, std::string name, Decoding decoding) {
    SF_INFO info{};
    // An Ogg Vorbis file that is whole gives its length and format from its pages; any other file,
    // and one that is not whole, goes through libsndfile, which says what is wrong with it.
    if (const auto ogg = wholeOggVorbis(path)) {
        info.frames = ogg->frames;
        info.channels = ogg->channels;
        info.samplerate = ogg->sampleRate;
    } else {
        SndFile file = openFile(path, info);
        if (info.frames <= 0 || info.frames == SF_COUNT_MAX)
            throw Exception("Audio: cannot read \"" + path + "\": truncated or damaged (its length is unknown)");
        if (info.channels < 1 || info.samplerate < 1)
            throw Exception("Audio: cannot read \"" + path + "\": no channels or no sample rate");
        if (const std::string damage = damageIn(logInfo(file.get())); !damage.empty())
            throw Exception("Audio: cannot read \"" + path + "\": " + damage);
    }

    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->path_ = path;
    const std::int64_t frames = ClipReader::framesAt48k(info.frames, info.samplerate);
    clip->frames_ = frames;  // the samples themselves are made by the decoder, when first needed
    clip->streamed_ = decoding == Decoding::Stream ||
                      (decoding == Decoding::Auto && static_cast<double>(frames) > kStreamLongerThan * kSampleRate);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<float> interleavedStereo) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    const auto frames = static_cast<std::int64_t>(interleavedStereo.size() / kChannels);
    clip->samples_.reset(new float[static_cast<std::size_t>(frames) * kChannels]);
    std::copy_n(interleavedStereo.begin(), frames * kChannels, clip->samples_.get());
    clip->frames_ = frames;
    clip->decoded_ = frames;
    clip->queued_ = true;
    clip->done_ = true;
    return clip;
}

AudioClip::~AudioClip() = default;

namespace {
std::atomic<bool> decodingHeld{false};
}

void AudioClip::holdDecoding(bool hold) { decodingHeld.store(hold, std::memory_order_relaxed); }

void AudioClip::prefetch() {
    if (!decodingHeld.load(std::memory_order_relaxed)) startDecoding();
}

void AudioClip::startDecoding() {
    if (streamed_ || queued_.exchange(true)) return;
    // The decoder holds the clip while it works, so a listing may drop it meanwhile.
    ClipDecoder::instance().enqueue(shared_from_this());
}

void AudioClip::waitForFrames(std::int64_t frame) {
    if (streamed_) return;
    startDecoding();  // a waiter needs the samples, held or not
    if (done_.load(std::memory_order_acquire) || decoded_.load(std::memory_order_acquire) >= frame) return;
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] {
        return done_.load(std::memory_order_acquire) || decoded_.load(std::memory_order_acquire) >= frame;
    });
}

void AudioClip::decode() {
    std::int64_t produced = 0;
    std::string failure;
    const auto publish = [&](std::int64_t decoded) {
        {
            std::lock_guard lock(mutex_);
            decoded_.store(decoded, std::memory_order_release);
        }
        progress_.notify_all();
    };
    try {
        ClipReader reader(path_);
        const std::int64_t capacity = frames_.load(std::memory_order_acquire);
        // Not zeroed: only the decoded part is ever read, and only once it is published.
        samples_.reset(new float[static_cast<std::size_t>(capacity) * kChannels]);
        // Straight into place, chunk by chunk, so that playback can begin at once.
        while (produced < capacity) {
            if (ClipDecoder::instance().quitting()) break;
            const std::int64_t got =
                reader.read(samples_.get() + produced * kChannels, std::min<std::int64_t>(kChunkFrames, capacity - produced));
            if (got <= 0) break;
            produced += got;
            publish(produced);
        }
        if (produced < capacity && !ClipDecoder::instance().quitting())
            failure = reader.failure().empty() ? "truncated or damaged: " + std::to_string(produced) + " of " +
                                                     std::to_string(capacity) + " frames decoded"
                                               : reader.failure();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        frames_.store(produced, std::memory_order_release);
        log::error("Audio: cannot decode \"" + path_ + "\": " + failure);
    }
    {
        std::lock_guard lock(mutex_);
        done_.store(true, std::memory_order_release);
    }
    progress_.notify_all();
}

void AudioClip::damagedAt(std::int64_t frame, const std::string& what) {
    std::int64_t frames = frames_.load(std::memory_order_acquire);
    while (frame < frames && !frames_.compare_exchange_weak(frames, frame, std::memory_order_acq_rel)) {
    }
    reportOnce("Audio: cannot stream \"" + path_ + "\": " + what);
}

void AudioClip::reportOnce(const std::string& line) {
    if (!damageReported_.exchange(true)) log::error(line);
}

std::vector<std::shared_ptr<AudioClip>> loadClips(const std::vector<ResourceFile>& files) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    clips.reserve(files.size());
    for (const ResourceFile& file : files) {
        try {
            clips.push_back(AudioClip::open(file.path, file.name));
        } catch (const std::exception& e) {
            log::error(e.what());
        }
    }
    return clips;
}

}  // namespace engine
