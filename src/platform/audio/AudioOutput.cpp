/*
 * Turns elapsed time into mixer pulls, opens a playback device through the SDL module, and records
 * the mix to a WAV file. The clock and the capture meet only in the mixer: what is mixed reaches
 * the capture through the tap, waits in pending_, and goes to disk on flush. Clock and capture
 * keep a reference to the mixer, so it must outlive both.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/log/Log.h"
#include "platform/modules/SdlModule.h"

#include <sndfile.h>

#include <cmath>

namespace engine {

// ---- Headless clock ----------------------------------------------------------------------------

HeadlessAudioClock::HeadlessAudioClock(Mixer& mixer, bool waitForDecoding) : mixer_(mixer) {
    mixer_.setWaitForDecoding(waitForDecoding);
}

void HeadlessAudioClock::advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    carry_ += seconds * Mixer::kSampleRate;
    // The small bias keeps a product that rounds just below a whole number, such as 799.9999999,
    // from losing a frame; carry_ may then end slightly negative. With 480.6 frames per call, the
    // first mixes 480 and carries 0.6, the second reaches 481.2 and mixes 481.
    const auto frames = static_cast<long long>(std::floor(carry_ + 1e-6));
    carry_ -= static_cast<double>(frames);
    constexpr long long kBlock = 2048;
    buffer_.resize(static_cast<std::size_t>(kBlock) * Mixer::kChannels);
    // 5000 frames are mixed as 2048, 2048 and 904, all into the same buffer.
    for (long long done = 0; done < frames; done += kBlock)
        mixer_.mix(buffer_.data(), static_cast<int>(std::min(kBlock, frames - done)));
}

// ---- Device -----------------------------------------------------------------------------------

std::unique_ptr<AudioDevice> AudioDevice::open(Mixer& mixer, std::string* problem) {
    std::string why;
    std::unique_ptr<AudioDevice> device;
    try {
        device = sdlModule().openAudioDevice(mixer, why);
    } catch (const ModuleError& e) {
        why = e.what();
    }
    if (problem) {
        *problem = device ? std::string() : why;
    } else if (device) {
        log::info("Audio: playing through " + device->driverName());
    } else {
        log::warning("Audio: no audio device, the game runs silent: " + why);
    }
    return device;
}

// ---- Capture -----------------------------------------------------------------------------------

AudioCapture::AudioCapture(const std::string& path, Mixer& mixer) : path_(path), mixer_(mixer) {
    SF_INFO info{};
    info.samplerate = Mixer::kSampleRate;
    info.channels = Mixer::kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw Exception("Audio: cannot write \"" + path + "\": " + sf_strerror(nullptr));
    // The header stays right after every write, so a run that is killed still leaves a valid file.
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    file_ = file;
    mixer_.setTap([this](const float* samples, int frames) {
        std::lock_guard lock(mutex_);
        pending_.insert(pending_.end(), samples, samples + static_cast<std::ptrdiff_t>(frames) * Mixer::kChannels);
    });
}

AudioCapture::~AudioCapture() {
    // The tap captures this, so it is removed before the members go; flush still needs the open
    // file, so closing comes last.
    mixer_.setTap(nullptr);
    flush();
    sf_close(static_cast<SNDFILE*>(file_));
}

void AudioCapture::flush() {
    std::vector<float> block;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short: the tap never waits for the disk write below.
        block.swap(pending_);
    }
    if (block.empty()) return;
    const auto frames = static_cast<sf_count_t>(block.size() / Mixer::kChannels);
    // After a failure later flushes still try to write, but the failed block is not kept for
    // another attempt.
    if (sf_writef_float(static_cast<SNDFILE*>(file_), block.data(), frames) != frames && !failed_) {
        failed_ = true;  // one line, not one per frame
        log::error("Audio: cannot write \"" + path_ + "\": " + sf_strerror(static_cast<SNDFILE*>(file_)));
    }
}

}  // namespace engine
