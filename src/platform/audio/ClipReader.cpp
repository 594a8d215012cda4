#include "platform/audio/ClipReader.h"

#include "platform/log/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kRate = 48000;
constexpr std::int64_t kSourceChunk = 4096;  // the file's frames read at a time when resampling

SNDFILE* handle(void* file) { return static_cast<SNDFILE*>(file); }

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

}  // namespace

std::int64_t ClipReader::framesAt48k(std::int64_t fileFrames, int rate) {
    if (rate == kRate) return fileFrames;
    return (fileFrames * kRate + rate - 1) / rate;
}

ClipReader::ClipReader(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw Exception("Audio: cannot read \"" + path + "\": " + sf_strerror(nullptr));
    file_ = file;
    if (info.channels < 1 || info.samplerate < 1 || info.frames <= 0 || info.frames == SF_COUNT_MAX) {
        sf_close(file);
        file_ = nullptr;
        throw Exception("Audio: cannot read \"" + path + "\": truncated or damaged (no length, channels or rate)");
    }
    header_ = {info.samplerate, info.channels, info.frames};
    frames_ = framesAt48k(info.frames, info.samplerate);
}

ClipReader::~ClipReader() {
    if (file_) sf_close(handle(file_));
}

void ClipReader::fail(const std::string& what) {
    if (!failure_.empty()) return;
    failure_ = what;
    if (sf_error(handle(file_)) != SF_ERR_NO_ERROR) failure_ += std::string(" (") + sf_strerror(handle(file_)) + ")";
}

bool ClipReader::seek(std::int64_t frame) {
    failure_.clear();
    position_ = std::clamp<std::int64_t>(frame, 0, frames_);
    sf_count_t target = position_;
    if (header_.rate != kRate) {
        const double step = static_cast<double>(header_.rate) / kRate;
        target = std::min<sf_count_t>(static_cast<sf_count_t>(static_cast<double>(position_) * step),
                                      header_.fileFrames - 1);
        source_.clear();
        sourceStart_ = target;
        sourceEnd_ = -1;
    } else if (target >= header_.fileFrames) {
        return true;  // at the end: nothing more to read
    }
    if (sf_seek(handle(file_), target, SEEK_SET) < 0) {
        fail("cannot seek to frame " + std::to_string(target));
        return false;
    }
    return true;
}

std::int64_t ClipReader::read(float* out, std::int64_t frames) {
    if (!failure_.empty() || frames <= 0) return 0;
    const std::int64_t got = header_.rate == kRate ? readDirect(out, frames) : readResampled(out, frames);
    keepSane(out, static_cast<std::size_t>(got) * 2);
    return got;
}

std::int64_t ClipReader::readDirect(float* out, std::int64_t frames) {
    const int channels = header_.channels;
    const std::int64_t want = std::min(frames, frames_ - position_);
    std::int64_t done = 0;
    while (done < want) {
        const std::int64_t ask = std::min<std::int64_t>(want - done, 8192);
        float* into = out + done * 2;
        sf_count_t got;
        if (channels == 2) {
            got = sf_readf_float(handle(file_), into, ask);
        } else {
            chunk_.resize(static_cast<std::size_t>(ask * channels));
            got = sf_readf_float(handle(file_), chunk_.data(), ask);
            for (sf_count_t i = 0; i < got; ++i) {
                const float left = chunk_[static_cast<std::size_t>(i * channels)];
                into[2 * i] = left;
                into[2 * i + 1] = channels > 1 ? chunk_[static_cast<std::size_t>(i * channels + 1)] : left;
            }
        }
        if (got <= 0) break;
        done += got;
    }
    position_ += done;
    if (done < want)
        fail("truncated or damaged: " + std::to_string(position_) + " of " + std::to_string(frames_) + " frames decoded");
    return done;
}

std::int64_t ClipReader::readSource(std::int64_t frames) {
    const int channels = header_.channels;
    chunk_.resize(static_cast<std::size_t>(frames * channels));
    const sf_count_t got = sf_readf_float(handle(file_), chunk_.data(), frames);
    for (sf_count_t i = 0; i < got; ++i) {
        const float left = chunk_[static_cast<std::size_t>(i * channels)];
        source_.push_back(left);
        source_.push_back(channels > 1 ? chunk_[static_cast<std::size_t>(i * channels + 1)] : left);
    }
    return std::max<sf_count_t>(got, 0);
}

// Frame i of the output lies at i * rate / 48000 in the file: interpolated between the file's
// frame there and the next one (the last frame where there is no next one). When the file ends
// before its header says, the output ends at the last frame it fully covers.
std::int64_t ClipReader::readResampled(float* out, std::int64_t frames) {
    const double step = static_cast<double>(header_.rate) / kRate;
    std::int64_t done = 0;
    while (done < frames) {
        const std::int64_t i = position_;
        std::int64_t limit = frames_;
        if (sourceEnd_ >= 0 && sourceEnd_ < header_.fileFrames)
            limit = std::min(frames_, sourceEnd_ * kRate / header_.rate);
        if (i >= limit) break;
        const double at = static_cast<double>(i) * step;
        auto index = static_cast<std::int64_t>(at);
        // The file's frames up to index + 1, dropping those before index.
        auto have = [&] { return sourceStart_ + static_cast<std::int64_t>(source_.size() / 2); };
        if (have() < index + 2 && sourceEnd_ < 0) {
            if (index > sourceStart_) {
                const auto drop = std::min<std::int64_t>(index - sourceStart_, have() - sourceStart_);
                source_.erase(source_.begin(), source_.begin() + static_cast<std::ptrdiff_t>(drop * 2));
                sourceStart_ += drop;
            }
            while (have() < index + 2 && sourceEnd_ < 0)
                if (readSource(kSourceChunk) == 0) sourceEnd_ = have();
            continue;  // the limit may have changed
        }
        const std::int64_t last = have() - 1;
        if (last < sourceStart_) break;  // nothing at all could be read
        index = std::clamp(index, sourceStart_, last);
        const std::int64_t next = std::min(index + 1, last);
        const auto frac = static_cast<float>(at - static_cast<double>(index));
        const float* a = &source_[static_cast<std::size_t>((index - sourceStart_) * 2)];
        const float* b = &source_[static_cast<std::size_t>((next - sourceStart_) * 2)];
        out[2 * done] = a[0] + (b[0] - a[0]) * frac;
        out[2 * done + 1] = a[1] + (b[1] - a[1]) * frac;
        ++position_;
        ++done;
    }
    if (done < frames && position_ < frames_)
        fail("truncated or damaged: " + std::to_string(position_) + " of " + std::to_string(frames_) + " frames decoded");
    return done;
}

}  // namespace engine
