#pragma once
// The player's four audio settings (sound on or off, music on or off, sound volume, music volume):
// their one home, kept in the persistent preferences and announced through four callback lists.
//
//   UserSettings::ReadPrefs();                                      // the main menu, at its start
//   UserSettings::SoundChanged.subscribe(this, &Bar::HandleSound);  // an audio component
//   UserSettings::SetSoundEnabled(false);                           // a settings button
//
// Until ReadPrefs runs, sound and music are off and both volumes 0. ReadPrefs takes the stored
// keys, or their defaults (sound and music on, volumes 0.5), and raises nothing.
//
// Each setter sets its field, then keeps the stored key equal to it (flushed at once), and raises
// its list even when the value did not change. The order differs by kind: the on/off setters raise
// their list before they write the key, the volume setters write before they raise. A subscriber
// may call another setter; that one runs to its end before the outer setter goes on. Volumes are
// stored as given, neither checked nor clamped. Main thread only.
//
// Keys: "sound" and "music" (integers, 1 on, 0 off; any value above 0 reads as on), "sound_vol" and
// "music_vol" (floats).
//
// The look sensitivity lives here too, stored like a volume ("look_sens", 0..1 as its slider
// shows it, default 0.5, and 0.5 before ReadPrefs): LookDegreesPerPoint() is how far the view
// turns for a finger's movement of one point, 0.08 at 0, 0.25 at the default, 0.6 at 1.

#include "platform/core/CallbackList.h"

#include <string>

// A settings change list. It starts with one subscriber that does nothing, so it can always be
// raised.
class ChangeSettingsEvent : public engine::CallbackList<> {
public:
    ChangeSettingsEvent() { subscribe(&Nothing); }

private:
    static void Nothing() {}
};

class UserSettings {
public:
    UserSettings() = delete;

    static inline const std::string SOUND_KEY = "sound";
    static inline const std::string MUSIC_KEY = "music";
    static inline const std::string SOUND_VOLUME_KEY = "sound_vol";
    static inline const std::string MUSIC_VOLUME_KEY = "music_vol";
    static inline const std::string LOOK_SENSITIVITY_KEY = "look_sens";
    static constexpr float DEFAULT_LOOK_SENSITIVITY = 0.5f;

    static inline ChangeSettingsEvent SoundChanged;
    static inline ChangeSettingsEvent MusicChanged;
    static inline ChangeSettingsEvent SoundVolumeChanged;
    static inline ChangeSettingsEvent MusicVolumeChanged;
    static inline ChangeSettingsEvent LookSensitivityChanged;

    static bool SoundEnabled() { return soundEnabled; }
    static bool MusicEnabled() { return musicEnabled; }
    static float SoundVolume() { return soundVolume; }
    static float MusicVolume() { return musicVolume; }
    static float LookSensitivity() { return lookSensitivity; }
    static float LookDegreesPerPoint();

    static void ReadPrefs();

    static void SetSoundEnabled(bool value);
    static void SetMusicEnabled(bool value);
    static void SetSoundVolume(float value);
    static void SetMusicVolume(float value);
    static void SetLookSensitivity(float value);  // kept within 0..1

    // The encodings of the on/off keys.
    static bool IntToBool(int value) { return value > 0; }
    static int BoolToInt(bool value) { return value ? 1 : 0; }

private:
    static inline bool soundEnabled = false;
    static inline bool musicEnabled = false;
    static inline float soundVolume = 0.0f;
    static inline float musicVolume = 0.0f;
    static inline float lookSensitivity = DEFAULT_LOOK_SENSITIVITY;
};
