#pragma once
// The one door through which the game reads and writes the player's persistent preferences
// (engine::prefs()). Every write is flushed to storage before it returns, so a value that has been
// set survives the application being closed right after.
//
//   PrefsHelper::SetInt("sound", 1);
//   const std::string forced = PrefsHelper::GetString("debug_language", "English");
//
// Reading an absent key, or a key stored as another kind, gives the default. Storage that fails
// (a full disk) does not stop the game: a write is lost or kept in memory by the store
// (FallbackPreferences) instead of throwing, a read that fails throws to the caller as before, and
// the first time storage fails in a run the player is told on screen
// (UnsavedSettingsNotice) and the log has one error line with the reason. Class-wide only; main
// thread only.

#include <string>

class PrefsHelper {
public:
    PrefsHelper() = delete;

    static int GetInt(const std::string& key, int defaultValue);
    static float GetFloat(const std::string& key, float defaultValue);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static bool HasKey(const std::string& key);

    // Each stores, or removes, then flushes the store.
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
};
