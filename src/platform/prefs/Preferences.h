#pragma once
// Persistent player preferences: a key-value store of 32-bit integers, 32-bit floats and texts, as
// a phone keeps them for an app. Keys and texts are UTF-8.
//
// A key holds one value of one kind. Reading a key as another kind than it was stored with gives
// the default, as reading an absent key does. Game code reaches the current store through the
// service locator prefs(); until the application installs a persistent store with setPrefs(),
// prefs() is an in-memory store, so code and tests that never set one still work.
//
//   engine::prefs().setInt("sound", 1);
//   const float volume = engine::prefs().getFloat("music_vol", 0.5f);
//
// Stores are safe to call from any thread. Persistent stores throw engine::Exception (see
// platform/log/Log.h) when storage fails.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class Preferences {
public:
    // One stored value: an integer, a float or a text.
    using Value = std::variant<int, float, std::string>;

    virtual ~Preferences() = default;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;

    // Each set replaces whatever the key held, whatever its kind.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    // Whether the key holds a value of any kind.
    bool hasKey(const std::string& key) const;
    // The value under the key whatever its kind, or none; and a set of a value of any kind.
    std::optional<Value> get(const std::string& key) const { return read(key); }
    void set(const std::string& key, const Value& value) { write(key, value); }
    // Removes the key; an absent key is no error.
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
    // Makes every write so far reach storage. Stores that write through at once do little here.
    virtual void flush() = 0;
    // Why what is set may not be kept after the run (storage is full or could not be opened); empty
    // while every write reaches storage. Only stores that outlive their storage's failures (see
    // FallbackPreferences.h) ever say so; the others throw instead.
    virtual std::string storageFailure() const { return {}; }

protected:
    Preferences() = default;

    // The value under the key, or none when the key is absent.
    virtual std::optional<Value> read(const std::string& key) const = 0;
    virtual void write(const std::string& key, const Value& value) = 0;
};

// A store that lives as long as the process: the default behind prefs(), and handy in tests.
class MemoryPreferences : public Preferences {
public:
    MemoryPreferences() = default;

    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    void flush() override {}

protected:
    std::optional<Value> read(const std::string& key) const override;
    void write(const std::string& key, const Value& value) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
};

// The current store: the one last given to setPrefs(), or the process's in-memory store.
// The reference stays valid until the next setPrefs().
Preferences& prefs();
// Installs the store that prefs() returns; an empty pointer goes back to the in-memory store.
// Meant to be called at start-up, before other code holds on to prefs().
void setPrefs(std::shared_ptr<Preferences> store);

}  // namespace engine
