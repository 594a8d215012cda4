#pragma once
// Preferences that keep working when their storage fails (a full disk, a data folder that cannot
// be written): what is set stays readable for the rest of the run, in memory, and the store says
// why it may not be saved.
//
//   std::shared_ptr<engine::Preferences> storage;
//   std::string why;
//   try { storage = std::make_shared<engine::SqlitePreferences>(path); } catch (const engine::Exception& e) { why = e.what(); }
//   engine::setPrefs(std::make_shared<engine::FallbackPreferences>(storage, why));
//   ...
//   if (const std::string failure = engine::prefs().storageFailure(); !failure.empty()) tell(failure);
//
// Reads give what was set in this run when storage did not take it, else what storage holds (a
// storage that fails to read counts as holding nothing). Writes never throw: one that storage
// refuses is kept in memory, and each later write first retries what is kept, so that everything
// reaches storage again once it has room. storageFailure() is the first failure's text from then
// on (also when storage recovers: a value of this run may have been lost before it did). Without a
// storage (it could not be opened) everything is kept in memory and storageFailure() says why.
// Safe to call from any thread.

#include "platform/prefs/Preferences.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

class FallbackPreferences : public Preferences {
public:
    // `storage` may be empty; `openFailure` then says why there is none.
    explicit FallbackPreferences(std::shared_ptr<Preferences> storage, std::string openFailure = {});

    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    void flush() override;
    std::string storageFailure() const override;

protected:
    std::optional<Value> read(const std::string& key) const override;
    void write(const std::string& key, const Value& value) override;

private:
    // One change storage has not taken yet: a value, or the key's removal.
    using Pending = std::optional<Value>;

    // Hands storage each kept change; false at the first refusal. Under the lock.
    bool retryPending();
    // Runs one storage call; on failure remembers why and answers false. Under the lock.
    template <class Call>
    bool attempt(Call&& call) const;

    const std::shared_ptr<Preferences> storage_;
    mutable std::mutex mutex_;
    mutable std::string failure_;
    bool clearPending_ = false;  // a deleteAll that storage has not taken: storage's keys are hidden
    std::map<std::string, Pending> pending_;
};

}  // namespace engine
