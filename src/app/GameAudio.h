#pragma once
// The game's sound output, picked from the command line: headless, the mixer is pulled after each
// frame by the real (unscaled) frame time, so a run is deterministic; in a window the SDL2 audio
// device pulls it (a device that cannot be opened is one log line, and the mixer then follows the
// frame clock silently). With --audio-out the mix is also written to a WAV file. With neither a
// device nor a capture the mix is not heard, and nothing is decoded (Mixer::setHeard).
//
//   GameAudio audio(options);             // before the first frame; throws StartupError-like text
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

private:
    std::unique_ptr<engine::AudioDevice> device_;
    std::unique_ptr<engine::HeadlessAudioClock> clock_;
    std::unique_ptr<engine::AudioCapture> capture_;
};

}  // namespace game
