// The behaviour every preferences store shares, run against the in-memory store and against SQLite
// in a temporary folder; and the service locator.

#include "platform/prefs/FallbackPreferences.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferences.h"
#include "support/TempFolder.h"
#include "PrefsTestValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

namespace engine {
namespace {

// Runs one set of expectations against four stores: in memory, SQLite, and the fallback store with
// and without SQLite beneath it. A StoreKind pairs a name with a factory, and the fixture calls
// that factory on a fresh temporary folder, so a test starts with a store of its own. The values
// written and compared come from the shared table in PrefsTestValues.h. The locator tests at the
// end work on the shared store behind prefs() instead, so what they write there outlives the
// single test.
struct StoreKind {
    std::string name;
    std::function<std::unique_ptr<Preferences>(const std::filesystem::path& folder)> make;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the bytes of the struct.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class PreferencesContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // Declared before the store because members are built in order and destroyed in reverse: the
    // folder exists when the factory runs and outlives the store that has files in it.
    test::TempFolder folder;
    std::unique_ptr<Preferences> store = GetParam().make(folder.path());
};

TEST_P(PreferencesContract, EachKindReadsBackWhatWasStored) {
    for (const test::StoredValue& entry : test::sampleValues()) {
        SCOPED_TRACE(entry.key);
        test::store(*store, entry);
        EXPECT_TRUE(store->hasKey(entry.key));
        // The read passes a default that differs from the expected value (for 1 it is 1 ^ 1 = 0),
        // so a lost value cannot pass as a stored one.
        test::expectStored(*store, entry);
    }
    // Nothing overwrote anything else: all still there.
    for (const test::StoredValue& entry : test::sampleValues()) {
        SCOPED_TRACE(entry.key);
        test::expectStored(*store, entry);
    }
}

TEST_P(PreferencesContract, AbsentKeyGivesTheDefault) {
    EXPECT_FALSE(store->hasKey("missing"));
    EXPECT_EQ(store->getInt("missing"), 0);
    EXPECT_EQ(store->getInt("missing", -1), -1);
    EXPECT_EQ(store->getFloat("missing"), 0.0f);
    EXPECT_EQ(store->getFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(store->getString("missing"), "");
    EXPECT_EQ(store->getString("missing", "English"), "English");
}

TEST_P(PreferencesContract, ReadingAnotherKindGivesTheDefault) {
    store->setInt("int", 7);
    store->setFloat("float", 2.5f);
    // A text that would parse as a number: a store that converted between kinds would answer 3
    // below, not the default -1.
    store->setString("string", "3");

    EXPECT_EQ(store->getFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store->getString("int", "none"), "none");
    EXPECT_EQ(store->getInt("float", -1), -1);
    EXPECT_EQ(store->getString("float", "none"), "none");
    EXPECT_EQ(store->getInt("string", -1), -1);
    EXPECT_EQ(store->getFloat("string", -1.0f), -1.0f);

    // The mismatched reads changed nothing.
    EXPECT_EQ(store->getInt("int"), 7);
    EXPECT_EQ(store->getFloat("float"), 2.5f);
    EXPECT_EQ(store->getString("string"), "3");
}

TEST_P(PreferencesContract, SettingAnotherKindReplacesTheValue) {
    store->setInt("key", 5);
    store->setString("key", "five");
    EXPECT_EQ(store->getString("key"), "five");
    // A key holds one value of one kind. Were the old 5 kept beside the text, this would give 5.
    EXPECT_EQ(store->getInt("key", -1), -1);

    store->setFloat("key", 5.5f);
    EXPECT_EQ(store->getFloat("key"), 5.5f);
    EXPECT_EQ(store->getString("key", "gone"), "gone");
}

TEST_P(PreferencesContract, DeleteKeyRemovesOnlyThatKey) {
    store->setInt("sound", 1);
    store->setFloat("music_vol", 0.25f);

    store->deleteKey("sound");
    EXPECT_FALSE(store->hasKey("sound"));
    EXPECT_EQ(store->getInt("sound", 9), 9);
    EXPECT_TRUE(store->hasKey("music_vol"));
    EXPECT_EQ(store->getFloat("music_vol"), 0.25f);

    store->deleteKey("never there");  // no error
    // Stores 0 and reads with default 9, so a key set again after its deletion can be told from an
    // absent one.
    store->setInt("sound", 0);
    EXPECT_TRUE(store->hasKey("sound"));
    EXPECT_EQ(store->getInt("sound", 9), 0);
}

TEST_P(PreferencesContract, DeleteAllEmptiesTheStoreWhichStaysUsable) {
    for (const test::StoredValue& entry : test::sampleValues()) test::store(*store, entry);

    store->deleteAll();
    for (const test::StoredValue& entry : test::sampleValues()) EXPECT_FALSE(store->hasKey(entry.key)) << entry.key;

    store->setString("after", "works");
    store->flush();
    EXPECT_EQ(store->getString("after"), "works");
}

TEST_P(PreferencesContract, KeysDifferOnlyByExactBytes) {
    store->setInt("Level_unlocked_2", 1);
    EXPECT_FALSE(store->hasKey("level_unlocked_2"));
    EXPECT_FALSE(store->hasKey("Level_unlocked_2 "));
    EXPECT_FALSE(store->hasKey("Level_unlocked_"));
    // The explicit length keeps the NUL inside the key. A store that cut keys there would see "a"
    // both times: the second write would replace the first, and hasKey("a") would be true.
    store->setInt(std::string("a\0b", 3), 1);
    store->setInt(std::string("a\0c", 3), 2);
    EXPECT_EQ(store->getInt(std::string("a\0b", 3)), 1);
    EXPECT_EQ(store->getInt(std::string("a\0c", 3)), 2);
    EXPECT_FALSE(store->hasKey("a"));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferencesContract,
    ::testing::Values(
        StoreKind{"Memory", [](const std::filesystem::path&) { return std::make_unique<MemoryPreferences>(); }},
        StoreKind{"Sqlite",
                  [](const std::filesystem::path& folder) {
                      // Nothing here creates "data", so the store has to cope with a parent folder
                      // that does not exist yet.
                      return std::make_unique<SqlitePreferences>(folder / "data" / "prefs.db");
                  }},
        StoreKind{"FallbackOverSqlite",
                  [](const std::filesystem::path& folder) {
                      return std::make_unique<FallbackPreferences>(std::make_shared<SqlitePreferences>(folder / "prefs.db"));
                  }},
        StoreKind{"FallbackWithoutStorage",
                  [](const std::filesystem::path&) {
                      return std::make_unique<FallbackPreferences>(nullptr, "the disk is full");
                  }}),
    [](const ::testing::TestParamInfo<StoreKind>& testCase) { return testCase.param.name; });

// --- Service locator ---

TEST(PreferencesLocator, StartsWithAnInMemoryStore) {
    Preferences& store = prefs();
    EXPECT_NE(dynamic_cast<MemoryPreferences*>(&store), nullptr);
    store.setInt("sound", 0);
    EXPECT_EQ(prefs().getInt("sound", 1), 0);
    EXPECT_EQ(&prefs(), &store);
}

TEST(PreferencesLocator, ServesTheInstalledStoreUntilReset) {
    prefs().setString("where", "memory");

    test::TempFolder folder;
    auto sqlite = std::make_shared<SqlitePreferences>(folder / "prefs.db");
    setPrefs(sqlite);
    EXPECT_EQ(&prefs(), sqlite.get());
    // The installed store replaces the in-memory one without taking over its values.
    EXPECT_FALSE(prefs().hasKey("where"));
    prefs().setString("where", "sqlite");
    EXPECT_EQ(sqlite->getString("where"), "sqlite");

    // Null brings back the in-memory store with its contents: "where" still reads "memory", so
    // installing another store only set it aside.
    setPrefs(nullptr);
    EXPECT_NE(dynamic_cast<MemoryPreferences*>(&prefs()), nullptr);
    EXPECT_EQ(prefs().getString("where"), "memory");
}

}  // namespace
}  // namespace engine
