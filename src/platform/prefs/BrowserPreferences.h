#pragma once
// The browser build's preferences: the same SQLite store as on the desktop, in a data folder that
// the page keeps in the browser's persistent storage (IndexedDB, emscripten's IDBFS, mounted and
// read back by the page before the game starts: web/shell.js). Each flush, key removal and
// deleteAll copies the folder to IndexedDB in the background, so what was flushed survives a
// reload; the page copies it once more when it is hidden or closed.
//
//   engine::setPrefs(std::make_shared<engine::BrowserPreferences>("/data/prefs.sqlite"));

#include "platform/prefs/SqlitePreferences.h"

namespace engine {

class BrowserPreferences : public SqlitePreferences {
public:
    using SqlitePreferences::SqlitePreferences;

    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    void flush() override;
};

// Copies the browser's persistent folders to IndexedDB, in the background; any thread.
void syncBrowserStorage();

}  // namespace engine
