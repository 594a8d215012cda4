// The SDL2 audio device, inside the SDL module: SDL's audio thread pulls the mixer.
#include "platform/audio/AudioOutput.h"
#include "platform/log/Log.h"
#include "platform/modules/SdlModule.h"

#include <SDL.h>

namespace engine {

namespace {

class SdlAudioDevice : public AudioDevice {
public:
    explicit SdlAudioDevice(Mixer& mixer) : mixer_(mixer) {}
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
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if it must
        if (device_ == 0) return false;
        if (const char* driver = SDL_GetCurrentAudioDriver()) driver_ = driver;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void callback(void* self, Uint8* stream, int bytes) {
        auto* device = static_cast<SdlAudioDevice*>(self);
        const int frames = bytes / static_cast<int>(sizeof(float) * Mixer::kChannels);
        device->mixer_.mix(reinterpret_cast<float*>(stream), frames);
    }

    Mixer& mixer_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudioDevice(Mixer& mixer) {
#ifdef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");  // the game's loop yields to the browser, SDL never does
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("Audio: no audio device, the game runs silent: ") + SDL_GetError());
        return nullptr;
    }
    mixer.setWaitForDecoding(false);
    auto device = std::make_unique<SdlAudioDevice>(mixer);
    if (!device->start()) {
        log::warning(std::string("Audio: no audio device, the game runs silent: ") + SDL_GetError());
        return nullptr;  // the device's destructor quits the audio subsystem
    }
    log::info("Audio: playing through " + device->driverName());
    return device;
}

}  // namespace engine
