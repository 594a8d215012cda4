#pragma once
// An in-memory preference store that records each write and each flush in order, so that a test
// can see what was stored when, and that every write was flushed at once.

#include "platform/prefs/Preferences.h"

#include <string>
#include <vector>

namespace audio_test {

class RecordingPreferences : public engine::MemoryPreferences {
public:
    // "set sound", "flush", "delete sound", "delete all".
    std::vector<std::string> events;

    void deleteKey(const std::string& key) override {
        events.push_back("delete " + key);
        MemoryPreferences::deleteKey(key);
    }
    void deleteAll() override {
        events.push_back("delete all");
        MemoryPreferences::deleteAll();
    }
    void flush() override { events.push_back("flush"); }

protected:
    void write(const std::string& key, const Value& value) override {
        events.push_back("set " + key);
        MemoryPreferences::write(key, value);
    }
};

}  // namespace audio_test
