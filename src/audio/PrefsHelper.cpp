#include "audio/PrefsHelper.h"

#include "audio/UnsavedSettingsNotice.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"

#include <exception>

namespace {

bool toldUnsaved = false;

// The first time the settings cannot be saved, the player is told on screen and the log has one
// line with the reason; the game goes on with what is set in memory.
void tellUnsaved(const std::string& why) {
    if (toldUnsaved || why.empty()) return;
    toldUnsaved = true;
    engine::log::error("Settings cannot be saved, they last until the game closes: " + why);
    UnsavedSettingsNotice::Show();
}

void checkStorage(const engine::Preferences& store) { tellUnsaved(store.storageFailure()); }

// A store that throws when storage fails loses that write; the setting itself is the caller's
// field, so the game goes on all the same.
template <class Change>
void change(Change&& apply) {
    engine::Preferences& store = engine::prefs();
    try {
        apply(store);
        store.flush();
    } catch (const std::exception& e) {
        tellUnsaved(e.what());
    }
    checkStorage(store);
}

// A read that storage fails throws to the caller, whose guard decides (the localizer's does).
template <class Read>
auto look(Read&& read) {
    const engine::Preferences& store = engine::prefs();
    auto value = read(store);
    checkStorage(store);
    return value;
}

}  // namespace

int PrefsHelper::GetInt(const std::string& key, int defaultValue) {
    return look([&](const engine::Preferences& store) { return store.getInt(key, defaultValue); });
}

float PrefsHelper::GetFloat(const std::string& key, float defaultValue) {
    return look([&](const engine::Preferences& store) { return store.getFloat(key, defaultValue); });
}

std::string PrefsHelper::GetString(const std::string& key, const std::string& defaultValue) {
    return look([&](const engine::Preferences& store) { return store.getString(key, defaultValue); });
}

bool PrefsHelper::HasKey(const std::string& key) {
    return look([&](const engine::Preferences& store) { return store.hasKey(key); });
}

void PrefsHelper::SetInt(const std::string& key, int value) {
    change([&](engine::Preferences& store) { store.setInt(key, value); });
}

void PrefsHelper::SetFloat(const std::string& key, float value) {
    change([&](engine::Preferences& store) { store.setFloat(key, value); });
}

void PrefsHelper::SetString(const std::string& key, const std::string& value) {
    change([&](engine::Preferences& store) { store.setString(key, value); });
}

void PrefsHelper::DeleteKey(const std::string& key) {
    change([&](engine::Preferences& store) { store.deleteKey(key); });
}

void PrefsHelper::DeleteAll() {
    change([](engine::Preferences& store) { store.deleteAll(); });
}
