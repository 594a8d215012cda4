#include "platform/prefs/BrowserPreferences.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

namespace engine {

void syncBrowserStorage() {
    // The file system lives on the browser's main thread; the copy is asked for there.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (typeof fpsShell !== 'undefined') fpsShell.syncStorage();
    });
}

void BrowserPreferences::deleteKey(const std::string& key) {
    SqlitePreferences::deleteKey(key);
    syncBrowserStorage();
}

void BrowserPreferences::deleteAll() {
    SqlitePreferences::deleteAll();
    syncBrowserStorage();
}

void BrowserPreferences::flush() {
    SqlitePreferences::flush();
    syncBrowserStorage();
}

}  // namespace engine
