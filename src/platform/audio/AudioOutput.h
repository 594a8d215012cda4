#pragma once
// Where the mix goes, and who pulls it.
//
//   engine::HeadlessAudioClock clock(engine::mixer());   // headless: pulled by frame time
//   clock.advance(engine::time().unscaledDeltaTime);    // after each frame: that much audio
//
//   auto device = engine::AudioDevice::open(engine::mixer());   // a window: SDL2 pulls
//   if (!device) ...                                           // one log line; the game is silent
//
//   engine::AudioCapture capture("out.wav", engine::mixer());   // what the mixer produced
//   capture.flush();                                            // now and then, on the main thread
//
// The headless clock mixes exactly as many frames as the real (unscaled) frame time covers,
// carrying fractions over, so that a run of N frames of 1/60 s always yields the same samples; it
// also makes the mixer wait for decoding, which a device never does. The capture writes 32-bit
// float WAV at 48 kHz stereo; blocks mixed on the device's thread are buffered and written on the
// caller's thread by flush() and when the capture closes.

#include "platform/audio/Mixer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class HeadlessAudioClock {
public:
    // waitForDecoding: the mixer waits for samples still being decoded (headless runs); without
    // it they are silent (a window whose audio device could not be opened).
    explicit HeadlessAudioClock(Mixer& mixer, bool waitForDecoding = true);
    // Mixes the audio of `seconds` of real time and throws it away (a tap may keep it).
    void advance(double seconds);

private:
    Mixer& mixer_;
    double carry_ = 0;
    std::vector<float> buffer_;
};

class AudioDevice {
public:
    // Opens the default output device, 48 kHz stereo float; none when it cannot be opened. The
    // outcome is one log line ("Audio: playing through alsa", or a warning saying why the game
    // runs silent), or, when `problem` is given, no line at all and the reason in *problem, for a
    // caller that says it in a line of its own. The device is SDL2's, in the SDL module
    // (modules/SdlModule.h) that this loads on first use; a module that cannot be loaded is a
    // device that cannot be opened. Nothing else reaches the terminal: the sound library's own
    // complaints about a missing card are dropped at their source.
    static std::unique_ptr<AudioDevice> open(Mixer& mixer, std::string* problem = nullptr);
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    const std::string& driverName() const { return driver_; }

protected:
    AudioDevice() = default;
    std::string driver_;
};

class AudioCapture {
public:
    // Starts writing `path`; throws engine::Exception naming it when it cannot be created. Taps
    // the mixer until destroyed.
    AudioCapture(const std::string& path, Mixer& mixer);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;
    // Writes what has been mixed since the last flush.
    void flush();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    Mixer& mixer_;
    void* file_ = nullptr;  // SNDFILE*
    bool failed_ = false;
    std::mutex mutex_;
    std::vector<float> pending_;
};

}  // namespace engine
