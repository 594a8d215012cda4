#include "audio/UserSettings.h"

#include "audio/PrefsHelper.h"

#include <algorithm>
#include <cmath>

void UserSettings::ReadPrefs() {
    soundEnabled = IntToBool(PrefsHelper::GetInt(SOUND_KEY, 1));
    musicEnabled = IntToBool(PrefsHelper::GetInt(MUSIC_KEY, 1));
    soundVolume = PrefsHelper::GetFloat(SOUND_VOLUME_KEY, 0.5f);
    musicVolume = PrefsHelper::GetFloat(MUSIC_VOLUME_KEY, 0.5f);
    const float look = PrefsHelper::GetFloat(LOOK_SENSITIVITY_KEY, DEFAULT_LOOK_SENSITIVITY);
    lookSensitivity = std::isfinite(look) ? std::clamp(look, 0.0f, 1.0f) : DEFAULT_LOOK_SENSITIVITY;
}

float UserSettings::LookDegreesPerPoint() {
    // Geometric between 0.08 and 0.6 degrees per point, so each step of the slider feels alike;
    // the middle is 0.25 (a 100-point drag turns 25 degrees).
    const float v = lookSensitivity;
    return v <= 0.5f ? 0.08f * std::pow(0.25f / 0.08f, v * 2) : 0.25f * std::pow(0.6f / 0.25f, (v - 0.5f) * 2);
}

void UserSettings::SetLookSensitivity(float value) {
    lookSensitivity = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : DEFAULT_LOOK_SENSITIVITY;
    PrefsHelper::SetFloat(LOOK_SENSITIVITY_KEY, lookSensitivity);
    LookSensitivityChanged.raise();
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
