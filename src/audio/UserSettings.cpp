#include "audio/UserSettings.h"

#include "audio/PrefsHelper.h"

void UserSettings::ReadPrefs() {
    soundEnabled = IntToBool(PrefsHelper::GetInt(SOUND_KEY, 1));
    musicEnabled = IntToBool(PrefsHelper::GetInt(MUSIC_KEY, 1));
    soundVolume = PrefsHelper::GetFloat(SOUND_VOLUME_KEY, 0.5f);
    musicVolume = PrefsHelper::GetFloat(MUSIC_VOLUME_KEY, 0.5f);
}

void UserSettings::SetSoundEnabled(bool value) {
    soundEnabled = value;
    SoundChanged.raise();
    // The field, not the argument: a subscriber that set the switch again has the last word, and
    // the key stays equal to the field.
    PrefsHelper::SetInt(SOUND_KEY, BoolToInt(soundEnabled));
}

void UserSettings::SetMusicEnabled(bool value) {
    musicEnabled = value;
    MusicChanged.raise();
    PrefsHelper::SetInt(MUSIC_KEY, BoolToInt(musicEnabled));
}

void UserSettings::SetSoundVolume(float value) {
    soundVolume = value;
    PrefsHelper::SetFloat(SOUND_VOLUME_KEY, value);
    SoundVolumeChanged.raise();
}

void UserSettings::SetMusicVolume(float value) {
    musicVolume = value;
    PrefsHelper::SetFloat(MUSIC_VOLUME_KEY, value);
    MusicVolumeChanged.raise();
}
