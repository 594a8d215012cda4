#pragma once
// Keeps another audio source of its object (ambient or looping sounds) in step with the user's
// sound settings: the source is switched on exactly while sound is on, and plays at the sound
// volume. Put it next to the audio source in a scene file:
//
//   {"type": "AudioSource", "fields": {"clip": "Sounds/wind", "loop": true, "playOnStart": true}},
//   {"type": "CustomAudioSource"}
//
// On an object without an audio source it removes itself. It follows the settings only while
// it is enabled.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

class CustomAudioSource : public engine::Component {
public:
    engine::AudioSource* source = nullptr;

    void onEnabled() override;
    void onDisabled() override;

    void HandleSoundVolumeChanged();
    void HandleSoundChanged();

private:
    bool subscribed_ = false;
};
