#include "app/GameAudio.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "platform/log/Log.h"

#include <cstdio>

namespace game {

GameAudio::GameAudio(const GameOptions& o) {
    engine::Mixer& mixer = engine::mixer();
    if (o.audioOut) capture_ = std::make_unique<engine::AudioCapture>(*o.audioOut, mixer);
    if (!o.headless && !o.fixedStep) {
        triedDevice_ = true;
        device_ = engine::AudioDevice::open(mixer, &problem_);
        sound_ = device_ ? "sound on (" + device_->driverName() + ")" : "no sound (" + problem_ + ")";
    } else if (!o.headless) {
        sound_ = "no sound (--fixed-step opens no audio device)";
    }
    // Without a device, a capture is the one listener: the mix waits for what is still being
    // decoded rather than writing a gap into the file.
    if (!device_) clock_ = std::make_unique<engine::HeadlessAudioClock>(mixer, o.headless || capture_);
    if (o.logSounds) {
        mixer.setOneShotObserver([](const engine::AudioClip& clip, std::int64_t atFrame, float volume, float pan) {
            char line[160];
            std::snprintf(line, sizeof line, " at %.3f s of the mix (volume %.2f, pan %+.2f)",
                          static_cast<double>(atFrame) / engine::Mixer::kSampleRate, volume, pan);
            engine::log::info("sound: " + clip.name() + line);
        });
    }
    // Without a device or a capture nobody hears the mix: the voices only keep time, and the
    // effects the scenes ask for ahead of their use are not decoded either.
    const bool heard = device_ || capture_;
    mixer.setHeard(heard);
    engine::AudioClip::holdDecoding(!heard);
}

void GameAudio::logDevice() const {
    if (!triedDevice_) return;
    if (device_)
        engine::log::info("Audio: playing through " + device_->driverName());
    else
        engine::log::warning("Audio: no audio device, the game runs silent: " + problem_);
}

GameAudio::~GameAudio() {
    engine::mixer().setOneShotObserver(nullptr);
    device_.reset();  // the device's thread stops before the capture closes
    capture_.reset();
}

void GameAudio::afterFrame(double unscaledSeconds) {
    if (clock_) clock_->advance(unscaledSeconds);
    if (capture_) capture_->flush();
}

}  // namespace game
