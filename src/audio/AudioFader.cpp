/*
 * Fades an audio source over successive frames: onStart applies the first volume, onFrame picks
 * the time step, and Process ramps or finishes.
 */
#include "audio/AudioFader.h"

#include "audio/CustomMusicSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

#include <algorithm>

void AudioFader::onStart() {
    s = object().getComponent<engine::AudioSource>();
    if (s) s->setVolume(From);
    setEnabled(true);
}

void AudioFader::onFrame() {
    if (isDestroyed()) return;  // replaced by a newer fade earlier in this frame
    float step = engine::time().deltaTime;
    if (step == 0) step = engine::time().fixedDeltaTime;
    Process(step);
}

// Finishes on the call after timer has passed FadeTime. With FadeTime 1.5 and steps of 0.5, the
// calls at timer 0, 0.5, 1 and 1.5 ramp, and the fifth, at 2, finishes.
void AudioFader::Process(float delta) {
    if (timer > FadeTime) {
        if (s) {
            s->setVolume(To);
            if (StopOnEnd) s->stop();
        }
        if (DestroyOnEnd)
            engine().destroy(*this);
        else
            setEnabled(false);
        return;
    }
    const float progress = FadeTime > 0 ? std::clamp(timer / FadeTime, 0.0f, 1.0f) : 1.0f;
    if (s) s->setVolume(From + (To - From) * progress);
    timer += delta;
}

void AudioFader::onDestroyed() {
    // The track may already point to a newer fader, which must stay.
    if (track && track->fader == this) track->fader = nullptr;
    track = nullptr;
}
