#pragma once
// A level's ambience: a quiet sound that loops for as long as its scene is loaded (wind over a
// yard, machines humming far off), faded in when the scene starts and heard at the player's sound
// setting. A designer gives a level its ambience with one object in the scene file:
//
//   {"name": "Ambience", "components": [{"type": "AmbientSound",
//       "fields": {"clip": "Ambience/yard_wind", "volume": 0.3, "fadeIn": 3}}]}
//
// It plays through the audio source of its object (it adds one when there is none), looping from
// the clip's last sample straight to its first, so the clip itself must loop without a seam. It
// sounds at `volume` x the user's sound volume, and not at all while sound is switched off (the
// mixer then reads nothing of the file); both settings apply at once. The fade-in runs on real
// time, so a pause at the level's start does not hold it. Leaving the scene removes the object and
// with it the sound (the mixer's short fade, no click).
//
// A clip that names no audio resource is a warning when the scene loads, naming the file, the
// object and the field (and a fault of --check-content); the object then stays silent. A volume
// outside 0..1 or a negative fade-in is an error of the scene file.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

#include <string>

namespace engine {
class Registry;
}

class AmbientSound : public engine::Component {
public:
    std::string clip;     // audio resource path ("Ambience/yard_wind")
    float volume = 0.3f;  // at full sound volume, 0..1
    float fadeIn = 3.0f;  // seconds from silence to `volume` at the start

    // The volume the source plays at now: volume x the fade x the user's sound volume (0 when off).
    float currentVolume() const;

    void HandleSoundChanged();
    void HandleSoundVolumeChanged();

    void onStart() override;
    void onFrame() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    void apply();
    engine::AudioSource* source_ = nullptr;
    float faded_ = 0;  // seconds of the fade-in gone by
    bool subscribed_ = false;
};

namespace Audio {
// Registers "AmbientSound" for scene files.
void registerAmbientSound(engine::Registry& registry);
}  // namespace Audio
