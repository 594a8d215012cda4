// The preferences wrapper: reads with defaults, every write flushed at once, and values that
// survive a restart of the process on the real SQLite store.

#include "audio/PrefsHelper.h"
#include "audio/UserSettings.h"
#include "RecordingPreferences.h"
#include "platform/prefs/SqlitePreferences.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include "support/TempFolder.h"

namespace {

using engine::test::TempFolder;

// Runs `body` in a forked child that ends with _exit (nothing closed, as when a process is killed
// after its last call returned); returns the child's exit code.
int runInChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            body();
        } catch (...) {
            // An exception must not leave the child's branch: it would unwind into the test
            // runner's copy in this process. It becomes exit code 1 instead.
            code = 1;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code; -1 keeps a crash from passing as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PrefsHelperTest : public ::testing::Test {
protected:
    // The fixture and the global preferences share one store, so a test can read the events its
    // calls caused. Each test gets a new fixture and with it an empty store.
    void SetUp() override { engine::setPrefs(store); }
    void TearDown() override { engine::setPrefs(nullptr); }
    std::shared_ptr<audio_test::RecordingPreferences> store = std::make_shared<audio_test::RecordingPreferences>();
};

TEST_F(PrefsHelperTest, ReadsGiveTheDefaultForAbsentKeysAndOtherKinds) {
    EXPECT_EQ(PrefsHelper::GetInt("n", 7), 7);
    EXPECT_EQ(PrefsHelper::GetFloat("f", 0.25f), 0.25f);
    EXPECT_EQ(PrefsHelper::GetString("s", "English"), "English");
    EXPECT_FALSE(PrefsHelper::HasKey("n"));

    // The key now exists but holds a string, so HasKey is true while GetInt still falls back to 7.
    PrefsHelper::SetString("n", "text");
    EXPECT_TRUE(PrefsHelper::HasKey("n"));
    EXPECT_EQ(PrefsHelper::GetInt("n", 7), 7);
    EXPECT_EQ(PrefsHelper::GetString("n", ""), "text");
}

TEST_F(PrefsHelperTest, EveryWriteIsFlushedAtOnce) {
    PrefsHelper::SetInt("a", 1);
    PrefsHelper::SetFloat("b", 0.5f);
    PrefsHelper::SetString("c", "x");
    PrefsHelper::DeleteKey("a");
    PrefsHelper::DeleteAll();
    // The whole sequence is compared, so a flush that was missing, doubled or put off until after
    // the next write would fail: five calls give ten events.
    EXPECT_EQ(store->events, (std::vector<std::string>{"set a", "flush", "set b", "flush", "set c", "flush", "delete a",
                                                       "flush", "delete all", "flush"}));
    EXPECT_FALSE(PrefsHelper::HasKey("b"));
    EXPECT_FALSE(PrefsHelper::HasKey("c"));
}

TEST(PrefsHelperOnSqlite, ValuesSurviveARestartOfTheProcess) {
    const TempFolder folder;
    const int code = runInChild([&] {
        engine::setPrefs(std::make_shared<engine::SqlitePreferences>((folder / "prefs.db")));
        UserSettings::ReadPrefs();
        UserSettings::SetSoundEnabled(false);
        UserSettings::SetMusicEnabled(true);
        // 0.125 and 1.5 are exact in binary, so they can be compared with EXPECT_EQ after the
        // round trip. 1.5 also shows that a volume above 1 is kept as it is.
        UserSettings::SetSoundVolume(0.125f);
        UserSettings::SetMusicVolume(1.5f);
        PrefsHelper::SetString("debug_language", "Russian");
        PrefsHelper::SetInt("Level_unlocked_3", 1);
        // Set and then deleted, to show that a removal survives the restart just as a value does.
        PrefsHelper::SetInt("gone", 1);
        PrefsHelper::DeleteKey("gone");
    });
    ASSERT_EQ(code, 0);

    // The parent opens the database only after the child has ended, and the child's settings
    // changed only in its own memory, so the values below can only have come through the file.
    engine::setPrefs(std::make_shared<engine::SqlitePreferences>((folder / "prefs.db")));
    UserSettings::ReadPrefs();
    EXPECT_FALSE(UserSettings::SoundEnabled());
    EXPECT_TRUE(UserSettings::MusicEnabled());
    EXPECT_EQ(UserSettings::SoundVolume(), 0.125f);
    EXPECT_EQ(UserSettings::MusicVolume(), 1.5f);
    // The default -1 tells a missing key from a stored 0, which is how a switch that is off is
    // saved.
    EXPECT_EQ(PrefsHelper::GetInt("sound", -1), 0);
    EXPECT_EQ(PrefsHelper::GetInt("music", -1), 1);
    EXPECT_EQ(PrefsHelper::GetString("debug_language", ""), "Russian");
    EXPECT_EQ(PrefsHelper::GetInt("Level_unlocked_3", 0), 1);
    EXPECT_FALSE(PrefsHelper::HasKey("gone"));

    ASSERT_EQ(runInChild([&] {
                  engine::setPrefs(std::make_shared<engine::SqlitePreferences>((folder / "prefs.db")));
                  PrefsHelper::DeleteAll();
              }),
              0);
    // A newly opened store shows what the second child left on disk.
    engine::setPrefs(std::make_shared<engine::SqlitePreferences>((folder / "prefs.db")));
    EXPECT_FALSE(PrefsHelper::HasKey("sound"));
    EXPECT_FALSE(PrefsHelper::HasKey("debug_language"));
    // This test has no fixture to reset the global store, so it does so itself, before the
    // temporary folder goes out of scope.
    engine::setPrefs(nullptr);
}

}  // namespace
