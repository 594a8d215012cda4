// The settings on storage that fails (a full disk): the switches and volumes keep working from
// memory, and the player is told once, on screen and in one log line, that they cannot be saved.

#include "audio/PrefsHelper.h"
#include "audio/UnsavedSettingsNotice.h"
#include "audio/UserSettings.h"
#include "diagnostics/LogCapture.h"
#include "platform/prefs/FallbackPreferences.h"
#include "platform/prefs/SqlitePreferences.h"
#include "support/GuiWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Storage that refuses every write, as a full disk does.
class FullStorage : public engine::MemoryPreferences {
public:
    // Does nothing, so a failure can only come from a write and not from the flush that may follow
    // it.
    void flush() override {}

protected:
    // The text thrown here comes back as the tail of kLogLine, so the two have to be changed
    // together.
    void write(const std::string&, const Value&) override {
        throw engine::PreferencesError("Cannot write to the preferences file \"prefs.sqlite\": database or disk is full");
    }
};

class UnsavedSettings : public LogCapture {
protected:
    // The store is swapped out before the base class tears down, so a test's failing storage does
    // not stay in place for the next one.
    void TearDown() override {
        engine::setPrefs(nullptr);
        LogCapture::TearDown();
    }
    // Keeps only Error entries, in the order logged. The tests compare the whole list, so a
    // repeated line fails them just as a wrong text would.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& e : sink->entries())
            if (e.type == engine::LogType::Error) out.push_back(e.message);
        return out;
    }
    // Toggles the sound switch as the menu's buttons do, checking each step.
    void toggleSoundThreeTimes() {
        int raised = 0;
        // The address of the local counter is the subscriber's key, and the callback holds a
        // reference to that counter. The unsubscribe at the end must therefore run before this
        // method returns.
        UserSettings::SoundChanged.subscribe(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &raised), [&] { ++raised; }});
        // Sound is on by default, so off, on, off changes the value at each step and gives three
        // events. It ends switched off, which the first test relies on later.
        for (bool on : {false, true, false}) {
            EXPECT_NO_THROW(UserSettings::SetSoundEnabled(on));
            EXPECT_EQ(UserSettings::SoundEnabled(), on);
        }
        EXPECT_EQ(raised, 3);
        UserSettings::SoundChanged.unsubscribe(engine::SubscriberId::keyed(nullptr, &raised));
    }

    // Declared before gui, which is built from it and is destroyed first.
    engine::Engine engine;
    engine::test::AttachedGui gui{engine, 1280, 720};
};

const std::string kLogLine =
    "Settings cannot be saved, they last until the game closes: Cannot write to the preferences file \"prefs.sqlite\": "
    "database or disk is full";

TEST_F(UnsavedSettings, TheSwitchTogglesFromMemoryAndThePlayerIsToldOnce) {
    engine::setPrefs(std::make_shared<engine::FallbackPreferences>(std::make_shared<FullStorage>()));
    UserSettings::ReadPrefs();
    EXPECT_TRUE(errors().empty());  // nothing has failed yet
    toggleSoundThreeTimes();
    // A fourth write that fails, after the three toggles; the log must still hold one line. 0.25
    // is exact in a float, so the value can be compared with EQ.
    UserSettings::SetMusicVolume(0.25f);
    UserSettings::ReadPrefs();  // the menu coming back reads what was set
    EXPECT_FALSE(UserSettings::SoundEnabled());
    EXPECT_EQ(UserSettings::MusicVolume(), 0.25f);

    EXPECT_EQ(errors(), std::vector<std::string>{kLogLine});
    engine.runFrame();
    engine.runFrame();
    EXPECT_NE(gui.frame().find(UnsavedSettingsNotice::TEXT, engine::gui::DrawnWidget::Kind::Label), nullptr) << gui.frame().texts();
    EXPECT_EQ(engine.findComponents<UnsavedSettingsNotice>().size(), 1u);
}

TEST_F(UnsavedSettings, AStoreThatThrowsLosesTheWriteButNotTheSwitch) {
    // With no FallbackPreferences around it, the store's exception reaches the settings code
    // itself. The EXPECT_NO_THROW in the helper checks that it goes no further.
    engine::setPrefs(std::make_shared<FullStorage>());
    toggleSoundThreeTimes();
    EXPECT_EQ(errors(), std::vector<std::string>{kLogLine});
}

TEST_F(UnsavedSettings, StorageThatCouldNotBeOpenedIsToldAtTheFirstRead) {
    // There is no storage at all here, only the reason. The read alone must report it, without any
    // write being tried.
    engine::setPrefs(std::make_shared<engine::FallbackPreferences>(nullptr, "Cannot set up the preferences file: disk full"));
    UserSettings::ReadPrefs();
    EXPECT_EQ(errors(), std::vector<std::string>{"Settings cannot be saved, they last until the game closes: Cannot set up the "
                                                 "preferences file: disk full"});
    EXPECT_TRUE(UserSettings::SoundEnabled());  // the defaults
}

TEST_F(UnsavedSettings, TheNoticeLeavesAfterItsTime) {
    engine::setPrefs(std::make_shared<engine::FallbackPreferences>(nullptr, "full"));
    UserSettings::ReadPrefs();
    engine.runFrame();
    // The notice has to be seen first, or its absence below would prove nothing.
    EXPECT_NE(gui.frame().find(UnsavedSettingsNotice::TEXT), nullptr);
    // Counts 60 frames to a second, plus 10 to spare: a SHOW_SECONDS of 5 would give 310 frames.
    const int frames = static_cast<int>(UnsavedSettingsNotice::SHOW_SECONDS * 60) + 10;
    for (int k = 0; k < frames; ++k) engine.runFrame();
    EXPECT_EQ(gui.frame().find(UnsavedSettingsNotice::TEXT), nullptr);
    EXPECT_TRUE(engine.findComponents<UnsavedSettingsNotice>().empty());
}

TEST_F(UnsavedSettings, SavedSettingsSayNothing) {
    // The counterpart of the tests above: the same wrapper and the same toggles, over storage that
    // accepts its writes.
    engine::setPrefs(std::make_shared<engine::FallbackPreferences>(std::make_shared<engine::MemoryPreferences>()));
    UserSettings::ReadPrefs();
    toggleSoundThreeTimes();
    engine.runFrame();
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(gui.frame().find(UnsavedSettingsNotice::TEXT), nullptr);
}

}  // namespace
