#pragma once
// The game's sound output, picked from the command line: headless, the mixer is pulled after each
// frame by the real (unscaled) frame time, so a run is deterministic; in a window the SDL2 audio
// device pulls it (a device that cannot be opened leaves the mixer following the frame clock
// silently). With --audio-out the mix is also written to a WAV file. With neither a device nor a
// capture the mix is not heard, and nothing is decoded (Mixer::setHeard).
//
//   GameAudio audio(options);             // before the first frame; throws StartupError-like text
//   audio.logDevice();                    // or say audio.sound() in a line of your own
//   engine.runFrame(); audio.afterFrame(engine.time().unscaledDeltaTime);

#include "app/GameOptions.h"

#include <memory>
#include <string>

namespace engine {
class AudioCapture;
class AudioDevice;
class HeadlessAudioClock;
}  // namespace engine

namespace game {

class GameAudio {
public:
    // Throws engine::Exception when the --audio-out file cannot be created.
    explicit GameAudio(const GameOptions& options);
    ~GameAudio();
    GameAudio(const GameAudio&) = delete;
    GameAudio& operator=(const GameAudio&) = delete;

    void afterFrame(double unscaledSeconds);

    // What the run's sound is, in a few words: "sound on (alsa)", "no sound (why)"; empty for a
    // --headless run, which never has a device.
    const std::string& sound() const { return sound_; }
    // One log line on the device: the driver it plays through, or a warning saying why the game
    // runs silent; nothing for a run that opens no device.
    void logDevice() const;

private:
    bool triedDevice_ = false;
    std::string problem_;  // why no device opened
    std::string sound_;
    std::unique_ptr<engine::AudioDevice> device_;
    std::unique_ptr<engine::HeadlessAudioClock> clock_;
    std::unique_ptr<engine::AudioCapture> capture_;
};

}  // namespace game
