// The settings store: its state before and after ReadPrefs, the key encodings, the order of
// raise and write in each setter, and subscribers that call setters.

#include "audio/UserSettings.h"
#include "RecordingPreferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// UserSettings keeps its fields and lists in statics that nothing here resets, so the tests count
// on a fresh process each; only the preference store is put in and taken out around a test.
class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::setPrefs(store); }
    void TearDown() override { engine::setPrefs(nullptr); }

    // Subscribes `fn` to `list` for this test only (each test runs in its own process).
    static void onRaise(ChangeSettingsEvent& list, std::function<void()> fn) {
        // The address of a slot is the subscriber's identity, so each call needs a fresh one.
        // There are 16 slots and next never goes back, which limits a process to 16 subscriptions
        // through this helper.
        static int keys[16];
        static int next = 0;
        list.subscribe(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &keys[next++]), std::move(fn)});
    }

    // Built with the fixture, so it exists when SetUp hands it over. The test keeps its own share
    // and can read keys and events directly.
    std::shared_ptr<audio_test::RecordingPreferences> store = std::make_shared<audio_test::RecordingPreferences>();
};

TEST_F(UserSettingsTest, BeforeReadPrefsEverythingIsOffAndEachListHasItsDoNothingSubscriber) {
    // Stored values that differ from the off state show that the getters return the fields and do
    // not look into the store.
    store->setInt("sound", 1);
    store->setFloat("music_vol", 0.9f);
    EXPECT_FALSE(UserSettings::SoundEnabled());
    EXPECT_FALSE(UserSettings::MusicEnabled());
    EXPECT_EQ(UserSettings::SoundVolume(), 0.0f);
    EXPECT_EQ(UserSettings::MusicVolume(), 0.0f);
    for (ChangeSettingsEvent* list : {&UserSettings::SoundChanged, &UserSettings::MusicChanged,
                                      &UserSettings::SoundVolumeChanged, &UserSettings::MusicVolumeChanged}) {
        EXPECT_EQ(list->count(), 1u);
        // Raising with only the built-in subscriber must work and must leave it in the list.
        list->raise();
        EXPECT_EQ(list->count(), 1u);
    }
}

TEST_F(UserSettingsTest, ReadPrefsOnEmptyPreferencesGivesTheDefaultsAndWritesNothing) {
    int raised = 0;
    onRaise(UserSettings::SoundChanged, [&] { ++raised; });
    onRaise(UserSettings::MusicVolumeChanged, [&] { ++raised; });
    // From here on an entry could only come from ReadPrefs.
    store->events.clear();
    UserSettings::ReadPrefs();
    EXPECT_TRUE(UserSettings::SoundEnabled());
    EXPECT_TRUE(UserSettings::MusicEnabled());
    EXPECT_EQ(UserSettings::SoundVolume(), 0.5f);
    EXPECT_EQ(UserSettings::MusicVolume(), 0.5f);
    EXPECT_TRUE(store->events.empty());
    EXPECT_FALSE(store->hasKey("sound"));
    // Loading is not a change: the fields went from off to on and from 0 to 0.5, yet neither list
    // was raised.
    EXPECT_EQ(raised, 0);
}

TEST_F(UserSettingsTest, ReadPrefsDecodesTheStoredSwitches) {
    struct Case {
        int stored;
        bool on;
    };
    // A stored number above zero reads as on, zero or less as off.
    const Case cases[] = {{1, true}, {2, true}, {1000, true}, {0, false}, {-1, false}, {-100, false}};
    for (const Case& c : cases) {
        store->setInt("sound", c.stored);
        store->setInt("music", c.stored);
        UserSettings::ReadPrefs();
        EXPECT_EQ(UserSettings::SoundEnabled(), c.on) << c.stored;
        EXPECT_EQ(UserSettings::MusicEnabled(), c.on) << c.stored;
        // The fallback 99 is none of the stored values, so a deleted key would fail here too.
        EXPECT_EQ(store->getInt("sound", 99), c.stored) << "reading rewrote the key";
    }
    store->setFloat("sound_vol", 0.3f);
    store->setString("music_vol", "loud");  // another kind reads as absent
    UserSettings::ReadPrefs();
    EXPECT_EQ(UserSettings::SoundVolume(), 0.3f);
    EXPECT_EQ(UserSettings::MusicVolume(), 0.5f);
}

TEST_F(UserSettingsTest, StoredTwoIsWrittenBackAsOneOnlyWhenChanged) {
    store->setInt("sound", 2);
    UserSettings::ReadPrefs();
    EXPECT_EQ(store->getInt("sound", 0), 2);
    // The field is already true, but the setter writes all the same, in its own encoding: 2
    // becomes 1.
    UserSettings::SetSoundEnabled(true);
    EXPECT_EQ(store->getInt("sound", 0), 1);
}

TEST_F(UserSettingsTest, Encodings) {
    EXPECT_TRUE(UserSettings::IntToBool(1));
    EXPECT_TRUE(UserSettings::IntToBool(7));
    EXPECT_FALSE(UserSettings::IntToBool(0));
    EXPECT_FALSE(UserSettings::IntToBool(-3));
    EXPECT_EQ(UserSettings::BoolToInt(true), 1);
    EXPECT_EQ(UserSettings::BoolToInt(false), 0);
}

// What a subscriber of each setter's list sees: the field already set; the key not yet written by
// an on/off setter, already written by a volume setter. Then the key is written and flushed once.
TEST_F(UserSettingsTest, SwitchesRaiseBeforeTheyWriteVolumesWriteBeforeTheyRaise) {
    // Fills the fields without creating keys, so in the switch subscribers hasKey tells whether
    // the running setter has written yet.
    UserSettings::ReadPrefs();
    struct Seen {
        bool raised = false;
        std::string field;
        bool keyWritten = false;
    };
    Seen sound, music, soundVol, musicVol;
    onRaise(UserSettings::SoundChanged, [&] {
        sound = {true, UserSettings::SoundEnabled() ? "on" : "off", store->hasKey("sound")};
    });
    onRaise(UserSettings::MusicChanged, [&] {
        music = {true, UserSettings::MusicEnabled() ? "on" : "off", store->hasKey("music")};
    });
    onRaise(UserSettings::SoundVolumeChanged, [&] {
        // The fallback -1 cannot equal the new volume, so true means this very value is in the
        // store. 0.25 and 0.75 are exact in binary, which makes == reliable.
        soundVol = {true, std::to_string(UserSettings::SoundVolume()), store->getFloat("sound_vol", -1) == 0.25f};
    });
    onRaise(UserSettings::MusicVolumeChanged, [&] {
        musicVol = {true, std::to_string(UserSettings::MusicVolume()), store->getFloat("music_vol", -1) == 0.75f};
    });

    store->events.clear();
    UserSettings::SetSoundEnabled(false);
    UserSettings::SetMusicEnabled(false);
    UserSettings::SetSoundVolume(0.25f);
    UserSettings::SetMusicVolume(0.75f);

    EXPECT_TRUE(sound.raised);
    EXPECT_EQ(sound.field, "off");
    EXPECT_FALSE(sound.keyWritten);
    EXPECT_TRUE(music.raised);
    EXPECT_EQ(music.field, "off");
    EXPECT_FALSE(music.keyWritten);
    EXPECT_TRUE(soundVol.raised);
    EXPECT_EQ(soundVol.field, std::to_string(0.25f));
    EXPECT_TRUE(soundVol.keyWritten);
    EXPECT_TRUE(musicVol.raised);
    EXPECT_EQ(musicVol.field, std::to_string(0.75f));
    EXPECT_TRUE(musicVol.keyWritten);

    // Each setter flushes its own write before the next setter runs; writes are not gathered for
    // one flush at the end.
    EXPECT_EQ(store->events, (std::vector<std::string>{"set sound", "flush", "set music", "flush", "set sound_vol",
                                                       "flush", "set music_vol", "flush"}));
    EXPECT_EQ(store->getInt("sound", -1), 0);
    EXPECT_EQ(store->getInt("music", -1), 0);
}

TEST_F(UserSettingsTest, SettingTheSameValueAgainRaisesAndWritesAgain) {
    UserSettings::ReadPrefs();
    int soundRaised = 0, volumeRaised = 0;
    onRaise(UserSettings::SoundChanged, [&] { ++soundRaised; });
    onRaise(UserSettings::MusicVolumeChanged, [&] { ++volumeRaised; });
    store->events.clear();
    // ReadPrefs on the empty store already gave true and 0.5, so none of these three calls changes
    // a value.
    UserSettings::SetSoundEnabled(true);
    UserSettings::SetSoundEnabled(true);
    UserSettings::SetMusicVolume(0.5f);
    EXPECT_EQ(soundRaised, 2);
    EXPECT_EQ(volumeRaised, 1);
    EXPECT_EQ(store->events,
              (std::vector<std::string>{"set sound", "flush", "set sound", "flush", "set music_vol", "flush"}));
    EXPECT_EQ(store->getInt("sound", -1), 1);
}

TEST_F(UserSettingsTest, VolumesAreStoredAsGiven) {
    // Volumes outside 0 to 1 are neither clamped nor refused, and the setters work without a
    // ReadPrefs first.
    for (const float v : {1.5f, -0.25f, 0.0f, 1.0f}) {
        UserSettings::SetMusicVolume(v);
        UserSettings::SetSoundVolume(v);
        EXPECT_EQ(UserSettings::MusicVolume(), v);
        EXPECT_EQ(store->getFloat("music_vol", 99), v);
        EXPECT_EQ(store->getFloat("sound_vol", 99), v);
    }
}

// The sound volume bar switches the volume when sound is switched: the inner setter runs to its
// end, key and list included, before the outer one writes its key.
TEST_F(UserSettingsTest, ASubscriberThatCallsAnotherSetterFinishesItFirst) {
    UserSettings::ReadPrefs();
    std::vector<std::string> order;
    // With sound switched off the chain is: field false, sound list, volume 0 written and flushed,
    // volume list, then back out to the sound key. Both orders expected below follow from this.
    onRaise(UserSettings::SoundChanged, [&] {
        order.push_back("sound raised");
        UserSettings::SetSoundVolume(UserSettings::SoundEnabled() ? 1.0f : 0.0f);
        order.push_back("volume set");
    });
    onRaise(UserSettings::SoundVolumeChanged, [&] {
        order.push_back(std::string("volume raised, sound key ") + (store->hasKey("sound") ? "written" : "not written"));
    });
    store->events.clear();
    UserSettings::SetSoundEnabled(false);
    EXPECT_EQ(order, (std::vector<std::string>{"sound raised", "volume raised, sound key not written", "volume set"}));
    EXPECT_EQ(store->events, (std::vector<std::string>{"set sound_vol", "flush", "set sound", "flush"}));
    EXPECT_EQ(UserSettings::SoundVolume(), 0.0f);
    EXPECT_EQ(store->getInt("sound", -1), 0);
}

// A subscriber that sets the same switch again has the last word: the stored key ends equal to
// the field, not to the outer call's argument.
TEST_F(UserSettingsTest, AReentrantSwitchLeavesTheKeyEqualToTheField) {
    UserSettings::ReadPrefs();
    bool inner = false;
    onRaise(UserSettings::MusicChanged, [&] {
        // The inner setter raises the same list and comes back here; without this return the two
        // would call each other without end.
        if (inner) return;
        inner = true;
        UserSettings::SetMusicEnabled(!UserSettings::MusicEnabled());
    });
    // The outer call sets false and raises; the subscriber sets true and stores 1. The outer call
    // then writes the field, 1 again, and not its argument, which would give 0.
    UserSettings::SetMusicEnabled(false);
    EXPECT_TRUE(UserSettings::MusicEnabled());
    EXPECT_EQ(store->getInt("music", -1), 1);
}

TEST_F(UserSettingsTest, SubscribersAreCalledInOrderAndCanLeave) {
    std::vector<int> calls;
    struct Listener {
        std::vector<int>* calls;
        int id;
        void Handle() { calls->push_back(id); }
    };
    Listener a{&calls, 1}, b{&calls, 2};
    // Object and method together identify the subscription, so leaving takes the same pair. Both
    // listeners are locals and must be off the list before they go out of scope.
    UserSettings::MusicChanged.subscribe(&a, &Listener::Handle);
    UserSettings::MusicChanged.subscribe(&b, &Listener::Handle);
    UserSettings::SetMusicEnabled(true);
    UserSettings::MusicChanged.unsubscribe(&a, &Listener::Handle);
    UserSettings::SetMusicEnabled(false);
    // The first raise reaches 1 and then 2, the second only 2.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
    UserSettings::MusicChanged.unsubscribe(&b, &Listener::Handle);
    // What remains is the do-nothing subscriber the list starts with.
    EXPECT_EQ(UserSettings::MusicChanged.count(), 1u);
}

}  // namespace
