/*
 * Keeps an object's audio source in step with the user's sound settings: enabling copies the
 * current switch and volume, then subscribes to both change events so that the handlers repeat the
 * copy.
 */
#include "audio/CustomAudioSource.h"

#include "audio/AudioText.h"
#include "audio/UserSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"

void CustomAudioSource::onEnabled() {
    source = object().getComponent<engine::AudioSource>();
    if (!source) {
        // Without a source the component removes itself; subscribed_ stays false, so onDisabled
        // has nothing to undo.
        engine().destroy(*this);
        return;
    }
    source->setEnabled(UserSettings::SoundEnabled());
    source->setVolume(UserSettings::SoundVolume());
    engine::log::info(Audio::floatText(UserSettings::SoundVolume()));
    UserSettings::SoundVolumeChanged.subscribe(this, &CustomAudioSource::HandleSoundVolumeChanged);
    UserSettings::SoundChanged.subscribe(this, &CustomAudioSource::HandleSoundChanged);
    subscribed_ = true;
}

// Drops both subscriptions, which name this object and would otherwise outlast its use.
void CustomAudioSource::onDisabled() {
    if (!subscribed_) return;
    UserSettings::SoundVolumeChanged.unsubscribe(this, &CustomAudioSource::HandleSoundVolumeChanged);
    UserSettings::SoundChanged.unsubscribe(this, &CustomAudioSource::HandleSoundChanged);
    subscribed_ = false;
}

void CustomAudioSource::HandleSoundVolumeChanged() {
    // Reads the setting afresh, since the event carries no value.
    if (source) source->setVolume(UserSettings::SoundVolume());
}

void CustomAudioSource::HandleSoundChanged() {
    if (source) source->setEnabled(UserSettings::SoundEnabled());
}
