/*
 * Plays sounds in a simulated audio world, advances its time with run, and measures the peak of
 * the captured samples over a window of that time. SoundTest prepares the preferences, five clips
 * and the world before each test; makePlayer then adds a SoundPlayer, and shotLevel measures from
 * the moment it is called. The settings, the clip table and Instance are static, so a test changes
 * or reads them through their classes. The last two tests turn to CustomAudioSource and its
 * AudioSource.
 */
#include "AudioWorld.h"

#include "audio/CustomAudioSource.h"
#include "audio/SoundPlayer.h"

#include <gtest/gtest.h>

#include <map>

using audiotest::kFull;

namespace {

class SoundTest : public audiotest::AudioWorld {
protected:
    // The settings are read and the clips laid down before start, so the world begins with both in
    // place. GUN is a whole name, while Hit1 and Hit2 share a part that no clip has as its whole
    // name.
    void SetUp() override {
        AudioWorld::SetUp();
        UserSettings::ReadPrefs();  // sound on, volume 0.5
        clip("Sounds", "GUN", 0.5, 300);
        clip("Sounds", "Hit1", 0.2, 500);
        clip("Sounds", "Hit2", 0.2, 700);
        clip("Sounds", "click", 0.1, 1000);
        clip("Sounds", "drone", 2.0, 200);
        start(R"("CustomMode": true)");
    }
    SoundPlayer* makePlayer(const std::string& name = "Sounds") {
        return world->createObject(name).addComponent<SoundPlayer>();
    }
    // Returns the loudest sample of just the stretch it runs. Call it right after Play: the window
    // opens at the current time, so sound that has already ended is left out.
    double shotLevel(double seconds) {
        const double from = now();
        run(seconds);
        return audiotest::peak(capture->samples(), from, now());
    }
};

struct VolumeCase {
    const char* name;
    float soundVolume;
    float factor;
    double peak;  // of a clip whose own peak is 0.5
};

class OneShotVolume : public SoundTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(OneShotVolume, PlaysAtTheSoundVolumeTimesItsFactor) {
    const VolumeCase c = GetParam();
    UserSettings::SetSoundVolume(c.soundVolume);
    SoundPlayer* player = makePlayer();
    run(0.1);
    player->Play("GUN", c.factor);
    // HalfTimesFactor gives 0.5 x 0.4 = 0.2, and the clip's own peak of 0.5 brings the capture to
    // 0.1.
    EXPECT_NEAR(shotLevel(0.4), 0.5 * c.peak, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Levels, OneShotVolume,
                         ::testing::Values(VolumeCase{"HalfVolume", 0.5f, 1.0f, 0.5}, VolumeCase{"HalfTimesFactor", 0.5f, 0.4f, 0.2},
                                           VolumeCase{"FullVolume", 1.0f, 1.0f, 1.0}, VolumeCase{"Silent", 0.0f, 1.0f, 0.0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SoundTest, WithSoundOffEffectsAreDroppedNotQueued) {
    SoundPlayer* player = makePlayer();
    UserSettings::SetSoundEnabled(false);
    player->Play("GUN", 1);
    player->PlayClick();
    EXPECT_LT(shotLevel(0.3), 1e-6);
    UserSettings::SetSoundEnabled(true);
    EXPECT_LT(shotLevel(0.3), 1e-6);  // nothing was kept for later
    player->Play("GUN", 1);
    EXPECT_GT(shotLevel(0.3), 0.2);
}

TEST_F(SoundTest, OverlappingShotsAllSound) {
    SoundPlayer* player = makePlayer();
    UserSettings::SetSoundVolume(0.5f);
    run(0.1);
    player->Play("GUN", 1);
    player->Play("GUN", 1);
    EXPECT_NEAR(shotLevel(0.3), 0.5, 0.01);  // two at 0.25 each, in phase
}

// A button's click on a screen that goes in the same frame (a scene change, a closed panel): the
// sound player goes with it, the click is still heard to its end.
TEST_F(SoundTest, AShotOutlivesItsPlayerRemovedOrHiddenInTheSameFrame) {
    for (const bool remove : {true, false}) {
        SoundPlayer* player = makePlayer(remove ? "Removed" : "Hidden");
        run(0.1);
        player->Play("GUN", 1);
        engine::Object& owner = player->object();
        if (remove)
            world->destroy(owner);
        else
            owner.setActive(false);
        // No frame has run since Play, so the windows below are offsets into the shot itself.
        const double from = now();
        run(0.7);  // the shot is 0.5 s long
        EXPECT_NEAR(audiotest::peak(capture->samples(), from + 0.3, from + 0.4), 0.25, 0.01) << (remove ? "removed" : "hidden");
        EXPECT_LT(audiotest::peak(capture->samples(), from + 0.55, from + 0.7), 1e-6) << "and it ends with its clip";
    }
}

TEST_F(SoundTest, AnExactNameWinsOverVariantsAndAPartOfANameChoosesAmongThemEvenly) {
    makePlayer();
    std::map<std::string, int> chosen;
    // With an even choice each count has a standard deviation of about 32 (the root of 4000 x
    // 0.25), so 150 allows more than four of them and a fair run hardly ever fails.
    for (int i = 0; i < 4000; ++i) ++chosen[SoundPlayer::GetRandomSound("Hit")->name()];
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_NEAR(chosen["Hit1"], 2000, 150);
    EXPECT_NEAR(chosen["Hit2"], 2000, 150);
    EXPECT_EQ(SoundPlayer::GetRandomSound("Nothing"), nullptr);
    EXPECT_EQ(SoundPlayer::GetRandomSound("hit"), nullptr);  // case counts
    // "GUN" is a name of its own: Play takes that clip, never a variant.
    EXPECT_EQ(SoundPlayer::sounds->find("GUN")->name(), "GUN");
}

TEST_F(SoundTest, APlayOfAPartialNamePlaysAVariantAndAnUnknownNamePlaysNothing) {
    SoundPlayer* player = makePlayer();
    run(0.1);
    player->Play("Hit", 1);
    // Either variant lasts 0.2 s, so this 0.3 s run also plays it out and the next check starts
    // from silence.
    EXPECT_GT(shotLevel(0.3), 0.2);
    player->Play("Explosion", 1);
    EXPECT_LT(shotLevel(0.2), 1e-6);
}

TEST_F(SoundTest, TheLastPlayerIsInstanceAndTheTableIsLoadedOnce) {
    SoundPlayer* first = makePlayer("A");
    const auto gun = SoundPlayer::sounds->find("GUN");
    SoundPlayer* second = makePlayer("B");
    EXPECT_EQ(SoundPlayer::Instance, second);
    EXPECT_EQ(SoundPlayer::sounds->find("GUN"), gun);
    EXPECT_EQ(SoundPlayer::sounds->entries().size(), 5u);
    world->destroy(second->object());
    // Instance is checked after one frame. It becomes null although the first player still exists:
    // it does not fall back to an earlier one.
    run(1.0 / 60);
    EXPECT_EQ(SoundPlayer::Instance, nullptr);  // gone with its object; never a stale pointer
    (void)first;
}

TEST_F(SoundTest, ACustomAudioSourceFollowsTheSoundSwitchAndVolume) {
    engine::Object& o = world->createObject("Ambient");
    auto* source = o.addComponent<engine::AudioSource>();
    for (const auto& c : engine::sharedClips("Sounds"))
        if (c->name() == "drone") source->setClip(c);
    source->setLoop(true);
    source->playOnStart = true;
    source->play();
    o.addComponent<CustomAudioSource>();
    // The windows are absolute times: sound is on until 1 s, off until 2 s, then on at full volume
    // until 5 s. The later windows open a little after each change.
    run(1.0);
    EXPECT_NEAR(level(0.5, 1.0), 0.5 * kFull, 0.02 * kFull);  // at the sound volume
    EXPECT_EQ(logged("0.5"), 1);  // the volume, as a bare number
    UserSettings::SetSoundEnabled(false);
    EXPECT_FALSE(source->enabled());
    run(1.0);
    EXPECT_LT(level(1.1, 2.0), 1e-5);
    UserSettings::SetSoundEnabled(true);
    UserSettings::SetSoundVolume(1.0f);
    run(3.0);  // on again and looping at the new volume
    EXPECT_NEAR(level(2.5, 5.0), kFull, 0.03 * kFull);
}

TEST_F(SoundTest, ACustomAudioSourceWithoutAnAudioSourceRemovesItself) {
    engine::Object& o = world->createObject("Lonely");
    auto* custom = o.addComponent<CustomAudioSource>();
    // The pointer is read before the frame runs; afterwards only the object is asked.
    EXPECT_TRUE(custom->isDestroyed());
    run(1.0 / 60);
    EXPECT_EQ(o.getComponent<CustomAudioSource>(), nullptr);
    UserSettings::SetSoundEnabled(false);  // nothing left subscribed to call
}

}  // namespace
