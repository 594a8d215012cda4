#include "app/GameAudio.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "platform/log/Log.h"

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
    if (!device_) clock_ = std::make_unique<engine::HeadlessAudioClock>(mixer, o.headless);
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
    device_.reset();  // the device's thread stops before the capture closes
    capture_.reset();
}

void GameAudio::afterFrame(double unscaledSeconds) {
    if (clock_) clock_->advance(unscaledSeconds);
    if (capture_) capture_->flush();
}

}  // namespace game
