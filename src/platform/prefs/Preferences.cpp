/*
 * Typed getters and setters all pass through a store's virtual read() and write(), so a concrete
 * store deals only in whole variants. MemoryPreferences guards its map with its own mutex. The
 * locator has a separate mutex that covers only the choice of the current store, not the calls
 * then made on it.
 */
#include "platform/prefs/Preferences.h"

#include <utility>

namespace engine {

static_assert(sizeof(int) == 4, "preferences store 32-bit integers");
static_assert(sizeof(float) == 4, "preferences store 32-bit floats");

namespace {

// The stored value when it is of kind T, else none.
template <typename T>
std::optional<T> valueOf(const std::optional<Preferences::Value>& stored) {
    if (!stored) return std::nullopt;
    // get_if matches the exact alternative and converts nothing: after setInt("x", 1),
    // getFloat("x", 0.5f) gives 0.5.
    if (const T* value = std::get_if<T>(&*stored)) return *value;
    return std::nullopt;
}

}  // namespace

int Preferences::getInt(const std::string& key, int defaultValue) const {
    return valueOf<int>(read(key)).value_or(defaultValue);
}

float Preferences::getFloat(const std::string& key, float defaultValue) const {
    return valueOf<float>(read(key)).value_or(defaultValue);
}

std::string Preferences::getString(const std::string& key, const std::string& defaultValue) const {
    return valueOf<std::string>(read(key)).value_or(defaultValue);
}

void Preferences::setInt(const std::string& key, int value) { write(key, Value(value)); }

void Preferences::setFloat(const std::string& key, float value) { write(key, Value(value)); }

void Preferences::setString(const std::string& key, const std::string& value) { write(key, Value(value)); }

bool Preferences::hasKey(const std::string& key) const { return read(key).has_value(); }

// --- MemoryPreferences ---

std::optional<Preferences::Value> MemoryPreferences::read(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    // The copy is made while the lock is still held, so a concurrent write cannot disturb it.
    return found->second;
}

void MemoryPreferences::write(const std::string& key, const Value& value) {
    const std::lock_guard lock(mutex_);
    values_.insert_or_assign(key, value);
}

void MemoryPreferences::deleteKey(const std::string& key) {
    const std::lock_guard lock(mutex_);
    values_.erase(key);
}

void MemoryPreferences::deleteAll() {
    const std::lock_guard lock(mutex_);
    values_.clear();
}

// --- Service locator ---

namespace {

struct Locator {
    std::mutex mutex;
    std::shared_ptr<Preferences> current;
    MemoryPreferences fallback;
};

Locator& locator() {
    // Built on first use, so prefs() also works during the static initialisation of other files.
    static Locator instance;
    return instance;
}

}  // namespace

Preferences& prefs() {
    Locator& l = locator();
    const std::lock_guard lock(l.mutex);
    // The caller gets a plain reference with no share in ownership, so it must not outlive the
    // installed store.
    if (l.current) return *l.current;
    return l.fallback;
}

void setPrefs(std::shared_ptr<Preferences> store) {
    Locator& l = locator();
    // Declared before the locked block so that it outlives the lock: a store whose destructor
    // called prefs() would otherwise wait on a mutex its own thread holds.
    std::shared_ptr<Preferences> previous;
    {
        const std::lock_guard lock(l.mutex);
        previous = std::exchange(l.current, std::move(store));
    }
    // The previous store closes here, outside the lock.
}

}  // namespace engine
