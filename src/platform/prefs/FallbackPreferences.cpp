/*
 * Records each change in memory first, then tries to hand everything recorded to storage, dropping
 * a change only once storage has accepted it. Reads consult those records before storage. Storage
 * calls go through attempt(), which turns standard exceptions into false, and the public methods
 * hold the mutex throughout.
 */
#include "platform/prefs/FallbackPreferences.h"

#include <exception>
#include <utility>

namespace engine {

FallbackPreferences::FallbackPreferences(std::shared_ptr<Preferences> storage, std::string openFailure)
    : storage_(std::move(storage)), failure_(std::move(openFailure)) {
    if (!storage_ && failure_.empty()) failure_ = "the preferences have no storage";
}

template <class Call>
bool FallbackPreferences::attempt(Call&& call) const {
    if (!storage_) return false;
    try {
        call(*storage_);
        return true;
    } catch (const std::exception& e) {
        if (failure_.empty()) failure_ = e.what();
        return false;
    }
}

bool FallbackPreferences::retryPending() {
    if (clearPending_) {
        // The wipe goes first: the kept changes were made after it, and a later wipe would erase
        // them from storage.
        if (!attempt([](Preferences& storage) { storage.deleteAll(); })) return false;
        clearPending_ = false;
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        const std::string& key = it->first;
        const Pending& change = it->second;
        const bool taken = attempt([&](Preferences& storage) {
            if (change)
                storage.set(key, *change);
            else
                storage.deleteKey(key);
        });
        if (!taken) return false;
        it = pending_.erase(it);
    }
    return true;
}

std::optional<Preferences::Value> FallbackPreferences::read(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    // A kept removal is nullopt, so the key reads as absent even while storage still has its old
    // value.
    if (const auto kept = pending_.find(key); kept != pending_.end()) return kept->second;
    if (clearPending_) return std::nullopt;
    std::optional<Value> stored;
    attempt([&](const Preferences& storage) { stored = storage.get(key); });
    return stored;
}

void FallbackPreferences::write(const std::string& key, const Value& value) {
    const std::lock_guard lock(mutex_);
    // Only a key's latest change is kept: if storage refuses 1 and then 2, a later retry hands
    // over just 2.
    pending_.insert_or_assign(key, value);
    retryPending();
}

void FallbackPreferences::deleteKey(const std::string& key) {
    const std::lock_guard lock(mutex_);
    pending_.insert_or_assign(key, std::nullopt);
    retryPending();
}

void FallbackPreferences::deleteAll() {
    const std::lock_guard lock(mutex_);
    // Changes older than the wipe must go, or retryPending() would replay them after it and bring
    // deleted keys back.
    pending_.clear();
    clearPending_ = true;
    retryPending();
}

void FallbackPreferences::flush() {
    const std::lock_guard lock(mutex_);
    if (retryPending()) attempt([](Preferences& storage) { storage.flush(); });
}

std::string FallbackPreferences::storageFailure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace engine
