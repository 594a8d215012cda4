#pragma once
// Ramps the volume of its object's audio source in a straight line from From to To over FadeTime
// seconds, then sets To, stops the source if StopOnEnd, and removes itself (or, without
// DestroyOnEnd, only disables itself). Added by code, with its fields set before its first frame:
//
//   auto* fader = object().addComponent<AudioFader>();
//   fader->From = 0;  fader->To = 1;  fader->FadeTime = 1.5f;
//
// The fade advances by the frame's game time, or by the physics interval while the time scale is
// 0, so that a fade runs also while the game is paused.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

class CustomMusicSource;

class AudioFader : public engine::Component {
public:
    bool DestroyOnEnd = true;
    bool StopOnEnd = false;
    float From = 0;
    float To = 0;
    float FadeTime = 1.5f;
    engine::AudioSource* s = nullptr;
    float timer = 0;

    // The track that started this fade; told when the fader goes.
    CustomMusicSource* track = nullptr;

    void Process(float delta);

    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;
};
