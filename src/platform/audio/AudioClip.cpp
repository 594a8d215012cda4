#include "platform/audio/AudioClip.h"

#include "platform/log/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// libsndfile 1.2 keeps the Vorbis stream information it made when it gives up on a damaged Ogg
// file; the leak is the library's and happens once per refused file.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }
#endif

namespace engine {

namespace {

constexpr sf_count_t kChunkFrames = 8192;
constexpr int kMinFileRate = 8000;
constexpr int kMaxSeconds = 30 * 60;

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

// A float file's samples are whatever it holds: not-a-number and infinities become silence, and
// the rest stays within kMaxSample of full scale, so that summing many voices cannot overflow to
// infinity. The mixer's limiter brings loud samples down; a sample that is not a number would
// turn the limiter's gain, and so every sound after it, into not-a-number.
constexpr float kMaxSample = 8.0f;

void keepSane(float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float s = samples[i];
        samples[i] = !std::isfinite(s) ? 0.0f : std::clamp(s, -kMaxSample, kMaxSample);
    }
}

SndFile openFile(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
    SndFile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) throw Exception("Audio: cannot read \"" + path + "\": " + sf_strerror(nullptr));
    return file;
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

std::shared_ptr<AudioClip> AudioClip::open(const std::string& path, std::string name) {
    SF_INFO info;
    SndFile file = openFile(path, info);
    if (info.frames <= 0 || info.frames == SF_COUNT_MAX)
        throw Exception("Audio: cannot read \"" + path + "\": truncated or damaged (its length is unknown)");
    if (info.channels < 1 || info.samplerate < 1)
        throw Exception("Audio: cannot read \"" + path + "\": no channels or no sample rate");
    // Below this, resampling to 48 kHz would turn a few bytes into minutes of samples.
    if (info.samplerate < kMinFileRate)
        throw Exception("Audio: cannot read \"" + path + "\": a sample rate of " + std::to_string(info.samplerate) +
                        " Hz (the least the game plays is " + std::to_string(kMinFileRate) + " Hz)");
    // The decoder makes room for the whole length at once, so a header's claim is believed only
    // up to a length no sound of the game comes near.
    if (static_cast<double>(info.frames) / info.samplerate > kMaxSeconds)
        throw Exception("Audio: cannot read \"" + path + "\": its header claims " +
                        std::to_string(static_cast<long long>(static_cast<double>(info.frames) / info.samplerate)) +
                        " s, more than the " + std::to_string(kMaxSeconds) + " s a clip may last");
    if (const std::string damage = damageIn(logInfo(file.get())); !damage.empty())
        throw Exception("Audio: cannot read \"" + path + "\": " + damage);

    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->path_ = path;
    clip->fileRate_ = info.samplerate;
    clip->fileChannels_ = info.channels;
    clip->fileFrames_ = info.frames;
    const std::int64_t frames =
        info.samplerate == kSampleRate ? info.frames
                                       : (info.frames * kSampleRate + info.samplerate - 1) / info.samplerate;
    clip->frames_ = frames;  // the samples themselves are made by the decoder, when first needed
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

void AudioClip::prefetch() {
    if (queued_.exchange(true)) return;
    // The decoder holds the clip while it works, so a listing may drop it meanwhile.
    ClipDecoder::instance().enqueue(shared_from_this());
}

void AudioClip::waitForFrames(std::int64_t frame) {
    prefetch();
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
        SF_INFO info;
        SndFile file = openFile(path_, info);
        const int channels = info.channels;
        std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels);
        const std::int64_t capacity = frames_.load(std::memory_order_acquire);
        // Not zeroed: only the decoded part is ever read, and only once it is published.
        samples_.reset(new float[static_cast<std::size_t>(capacity) * kChannels]);
        if (fileRate_ == kSampleRate) {
            // Straight into place, chunk by chunk, so that playback can begin at once.
            while (produced < capacity) {
                if (ClipDecoder::instance().quitting()) break;
                const sf_count_t want = std::min<sf_count_t>(kChunkFrames, capacity - produced);
                const sf_count_t got = sf_readf_float(file.get(), chunk.data(), want);
                if (got <= 0) break;
                keepSane(chunk.data(), static_cast<std::size_t>(got * channels));
                float* out = samples_.get() + produced * kChannels;
                for (sf_count_t i = 0; i < got; ++i) {
                    const float left = chunk[static_cast<std::size_t>(i * channels)];
                    const float right = channels > 1 ? chunk[static_cast<std::size_t>(i * channels + 1)] : left;
                    out[2 * i] = left;
                    out[2 * i + 1] = right;
                }
                produced += got;
                publish(produced);
            }
        } else {
            // Another rate: the whole file first, then linear interpolation to 48 kHz.
            // Room for a minute at first, not for all the header claims: it grows with what is
            // really decoded (a high rate's 30 minutes would be gigabytes).
            std::vector<float> source;
            source.reserve(static_cast<std::size_t>(std::min<std::int64_t>(fileFrames_, 60LL * fileRate_)) * kChannels);
            for (;;) {
                if (ClipDecoder::instance().quitting()) break;
                const sf_count_t got = sf_readf_float(file.get(), chunk.data(), kChunkFrames);
                if (got <= 0) break;
                keepSane(chunk.data(), static_cast<std::size_t>(got * channels));
                for (sf_count_t i = 0; i < got; ++i) {
                    const float left = chunk[static_cast<std::size_t>(i * channels)];
                    source.push_back(left);
                    source.push_back(channels > 1 ? chunk[static_cast<std::size_t>(i * channels + 1)] : left);
                }
            }
            const auto sourceFrames = static_cast<std::int64_t>(source.size() / kChannels);
            const std::int64_t outFrames =
                sourceFrames >= fileFrames_ ? capacity : std::min(capacity, sourceFrames * kSampleRate / fileRate_);
            const double step = static_cast<double>(fileRate_) / kSampleRate;
            for (std::int64_t i = 0; i < outFrames && sourceFrames > 0; ++i) {
                const double at = static_cast<double>(i) * step;
                const auto index = static_cast<std::int64_t>(at);
                const auto next = std::min(index + 1, sourceFrames - 1);
                const auto frac = static_cast<float>(at - static_cast<double>(index));
                for (int c = 0; c < kChannels; ++c) {
                    const float a = source[static_cast<std::size_t>(index * kChannels + c)];
                    const float b = source[static_cast<std::size_t>(next * kChannels + c)];
                    samples_[static_cast<std::size_t>(i * kChannels + c)] = a + (b - a) * frac;
                }
            }
            produced = outFrames;
            publish(produced);
        }
        if (produced < capacity && !ClipDecoder::instance().quitting()) {
            failure = "truncated or damaged: " + std::to_string(produced) + " of " + std::to_string(capacity) +
                      " frames decoded";
            if (sf_error(file.get()) != SF_ERR_NO_ERROR) failure += std::string(" (") + sf_strerror(file.get()) + ")";
        }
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
