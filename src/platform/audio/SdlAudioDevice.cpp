// The SDL2 audio device, inside the SDL module: SDL's audio thread pulls the mixer.
#include "platform/audio/AudioOutput.h"
#include "platform/modules/SdlModule.h"

#include <SDL.h>
#include <dlfcn.h>

// An error handler for ALSA that says nothing (see silenceAlsa).
extern "C" {
static void dropAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                            const char* /*format*/, ...) {}
}

namespace engine {

namespace {

class SdlAudioDevice : public AudioDevice {
public:
    explicit SdlAudioDevice(Mixer& mixer) : mixer_(mixer) {}
    // Closing the device first ends the callbacks that use this object. After a failed start()
    // device_ is still 0, so only the subsystem is released, matching the init in
    // openSdlAudioDevice().
    ~SdlAudioDevice() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool start() {
        SDL_AudioSpec want{};
        want.freq = Mixer::kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = Mixer::kChannels;
        want.samples = 1024;
        want.callback = &SdlAudioDevice::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The last argument allows no deviation from want, so the callback can count on float
        // samples at the mixer's own rate and channel count.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if it must
        if (device_ == 0) return false;
        if (const char* driver = SDL_GetCurrentAudioDriver()) driver_ = driver;
        // SDL opens devices paused; the callbacks begin here.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void callback(void* self, Uint8* stream, int bytes) {
        auto* device = static_cast<SdlAudioDevice*>(self);
        // A frame holds one float per channel: with two channels, 8192 bytes are 1024 frames.
        const int frames = bytes / static_cast<int>(sizeof(float) * Mixer::kChannels);
        device->mixer_.mix(reinterpret_cast<float*>(stream), frames);
    }

    // Borrowed, and used from the audio thread, so the mixer must outlive this device.
    Mixer& mixer_;
    SDL_AudioDeviceID device_ = 0;
};

// ALSA writes each step of a failed search for a card to standard error, from C ("ALSA lib
// confmisc.c:855:(parse_card) cannot find card '0'" and seven more lines on a machine without
// one), whatever SDL asks of it. SDL loads libasound itself when it tries ALSA; loaded here first
// (the same library, which stays loaded), its error handler is set to one that drops those
// lines. Why no device opened still reaches the game through SDL_GetError, in a line of its own.
void silenceAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return true;  // no ALSA, nothing to say
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (void* set = dlsym(alsa, "snd_lib_error_set_handler")) reinterpret_cast<SetHandler>(set)(&dropAlsaMessage);
        return true;
    }();
    (void)done;
}

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudioDevice(Mixer& mixer, std::string& problem) {
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem = SDL_GetError();
        return nullptr;
    }
    mixer.setWaitForDecoding(false);
    auto device = std::make_unique<SdlAudioDevice>(mixer);
    if (!device->start()) {
        problem = SDL_GetError();
        return nullptr;  // the device's destructor quits the audio subsystem
    }
    return device;
}

}  // namespace engine
