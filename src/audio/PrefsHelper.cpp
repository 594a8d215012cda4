/*
 * Passes reads and writes on to the one store behind engine::prefs(). Each changing method flushes
 * for itself, so setting three values in a row costs three flushes.
 */
#include "audio/PrefsHelper.h"

#include "platform/prefs/Preferences.h"

int PrefsHelper::GetInt(const std::string& key, int defaultValue) { return engine::prefs().getInt(key, defaultValue); }

float PrefsHelper::GetFloat(const std::string& key, float defaultValue) {
    return engine::prefs().getFloat(key, defaultValue);
}

std::string PrefsHelper::GetString(const std::string& key, const std::string& defaultValue) {
    return engine::prefs().getString(key, defaultValue);
}

// Tells an absent key from one whose stored value happens to equal the default, which a read
// cannot do.
bool PrefsHelper::HasKey(const std::string& key) { return engine::prefs().hasKey(key); }

void PrefsHelper::SetInt(const std::string& key, int value) {
    engine::Preferences& store = engine::prefs();
    store.setInt(key, value);
    store.flush();
}

void PrefsHelper::SetFloat(const std::string& key, float value) {
    engine::Preferences& store = engine::prefs();
    store.setFloat(key, value);
    store.flush();
}

void PrefsHelper::SetString(const std::string& key, const std::string& value) {
    engine::Preferences& store = engine::prefs();
    store.setString(key, value);
    store.flush();
}

void PrefsHelper::DeleteKey(const std::string& key) {
    engine::Preferences& store = engine::prefs();
    store.deleteKey(key);
    store.flush();
}

// Empties the whole store, not just the audio keys. UserSettings keeps its values in memory until
// ReadPrefs runs again.
void PrefsHelper::DeleteAll() {
    engine::Preferences& store = engine::prefs();
    store.deleteAll();
    store.flush();
}
