#pragma once
// Sound files and captured mixes for the audio tests: tones written with libsndfile in any of the
// formats the game reads, and the RMS level of a stretch of captured 48 kHz stereo.

#include "platform/audio/Mixer.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace audiotest {

// Writes a sine tone; format is a libsndfile major format (SF_FORMAT_WAV, SF_FORMAT_OGG, ...).
inline void writeTone(const std::filesystem::path& path, double seconds, double frequency, double amplitude,
                      int format = SF_FORMAT_WAV, int rate = 48000, int channels = 2) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format | (format == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : format == SF_FORMAT_FLAC ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path.string());
    const auto frames = static_cast<long>(seconds * rate);
    std::vector<float> block;
    for (long i = 0; i < frames; i += 4096) {
        block.clear();
        for (long k = i; k < std::min(frames, i + 4096); ++k)
            for (int c = 0; c < channels; ++c)
                block.push_back(static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * k / rate)));
        sf_writef_float(f, block.data(), static_cast<sf_count_t>(block.size() / channels));
    }
    sf_close(f);
}

// Writes white noise of this peak amplitude (its RMS is amplitude / sqrt(3)), the same for one
// seed. Two stretches of it are unrelated, so a crossfade of a clip with itself adds powers and
// cancels nothing, as two pieces of music do.
inline void writeNoise(const std::filesystem::path& path, double seconds, double amplitude, std::uint32_t seed = 1) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path.string());
    std::vector<float> x(static_cast<std::size_t>(seconds * 48000) * 2);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(amplitude * ((seed >> 8) / 8388608.0 - 1.0));
    }
    sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size() / 2));
    sf_close(f);
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// RMS of interleaved stereo between two times, in linear amplitude.
inline double rms(const std::vector<float>& x, double from, double to) {
    const auto a = static_cast<std::size_t>(std::max(0.0, from) * 48000) * 2;
    const auto b = std::min(x.size(), static_cast<std::size_t>(to * 48000) * 2);
    if (b <= a) return 0;
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

inline double peak(const std::vector<float>& x, double from = 0, double to = 1e9) {
    const auto a = static_cast<std::size_t>(std::max(0.0, from) * 48000) * 2;
    const auto b = std::min(x.size(), static_cast<std::size_t>(std::min(to, 1e6) * 48000) * 2);
    double p = 0;
    for (std::size_t i = a; i < b; ++i) p = std::max(p, static_cast<double>(std::fabs(x[i])));
    return p;
}

// Everything the mixer produces while it lives.
class MixCapture {
public:
    explicit MixCapture(engine::Mixer& mixer) : mixer_(mixer) {
        mixer_.setTap([this](const float* s, int frames) {
            std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), s, s + frames * 2);
        });
    }
    ~MixCapture() { mixer_.setTap(nullptr); }
    std::vector<float> samples() const {
        std::lock_guard lock(mutex_);
        return samples_;
    }
    double seconds() const { return static_cast<double>(samples().size()) / 96000.0; }

private:
    engine::Mixer& mixer_;
    mutable std::mutex mutex_;
    std::vector<float> samples_;
};

}  // namespace audiotest
