#include "AudioWorld.h"

#include "audio/AudioFader.h"
#include "audio/CustomMusicSource.h"
#include "audio/MusicPlayer.h"
#include "menus/NGameMenu.h"
#include "menus/Registration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using audiotest::kFull;
using ::testing::HasSubstr;

namespace {

using Ads = VoEvents::VoEvents;

class MusicTest : public audiotest::AudioWorld {
protected:
    void SetUp() override {
        AudioWorld::SetUp();
        UserSettings::ReadPrefs();
        UserSettings::SetMusicVolume(1.0f);
    }
    CustomMusicSource* track() const { return MusicPlayer::Instance ? MusicPlayer::Instance->current_track : nullptr; }
    std::string trackName() const { return track() ? track()->object().name() : std::string("none"); }
    int trackObjects() const { return static_cast<int>(world->findComponents<CustomMusicSource>().size()); }
};

TEST_F(MusicTest, ATrackFadesInOverFadeTimeAndTheNextOneFadesInAsItFadesOutBeforeItsEnd) {
    noiseClip("Music/Menu", "menu_a", 8.0);
    start();
    run(6.4);
    EXPECT_LT(level(0.0, 0.1), 0.05 * kFull);
    EXPECT_NEAR(level(0.70, 0.80), 0.5 * kFull, 0.06 * kFull);  // half way up the 1.5 s ramp
    EXPECT_NEAR(level(1.6, 6.4), kFull, 0.03 * kFull);
    EXPECT_EQ(logged("MP: Track End Event"), 0);
    // From 6.5 s (8 s minus the fade time) the track fades out, and has told the player so: the
    // next one (the same clip, the only one) fades in over it.
    run(0.3);
    EXPECT_EQ(logged("MP: Track End Event"), 1);
    EXPECT_EQ(trackObjects(), 2);
    run(5.3);
    // Half way, each at half volume: their powers add to half of one (-3 dB), and nowhere less.
    EXPECT_NEAR(level(7.2, 7.3), 0.707 * kFull, 0.05 * kFull);
    EXPECT_GT(quietest(6.0, 9.0), 0.65 * kFull);
    // The old one went at its clip's end, the new one plays alone at full volume.
    EXPECT_EQ(logged("MP: Track End Event"), 1);
    EXPECT_EQ(trackObjects(), 1);
    EXPECT_NEAR(level(8.2, 11.9), kFull, 0.03 * kFull);
}

// A track long enough to stream from its file ends as a decoded one does: it hands over once,
// FadeTime before its end, and its source stops where its samples end.
TEST_F(MusicTest, AStreamedTrackHandsOverOnceAndStopsWhereItsSamplesEnd) {
    noiseClip("Music/Menu", "menu_long", 12.0);
    start();
    run(0.1);
    ASSERT_TRUE(track() && track()->Clip && track()->Clip->streamed());
    CustomMusicSource* first = track();
    run(10.3);
    EXPECT_EQ(logged("MP: Track End Event"), 0);
    EXPECT_NEAR(level(2.0, 10.0), kFull, 0.03 * kFull);
    run(0.3);  // 10.7 s: the end fade began
    EXPECT_EQ(logged("MP: Track End Event"), 1);
    ASSERT_NE(track(), first);
    EXPECT_TRUE(first->s->isPlaying());
    EXPECT_TRUE(first->stop);
    run(1.5);  // 12.2 s: the first one's samples have ended, and it with them
    EXPECT_EQ(trackObjects(), 1);
    EXPECT_EQ(logged("MP: Track End Event"), 1);
    EXPECT_GT(quietest(10.0, 12.2), 0.65 * kFull);
    run(3.0);
    EXPECT_EQ(logged("MP: Track End Event"), 1);
    EXPECT_NEAR(level(13.0, 15.0), kFull, 0.03 * kFull);
}

TEST_F(MusicTest, TheTrackPlaysAtTheUsersMusicVolumeTimesThePlayersVolume) {
    clip("Music/Menu", "menu_a", 10.0);
    UserSettings::SetMusicVolume(0.5f);
    start(R"("Volume": 0.8)");
    run(3.0);
    EXPECT_NEAR(level(2.0, 3.0), 0.4 * kFull, 0.01 * kFull);
    UserSettings::SetMusicVolume(1.0f);  // applied at once
    run(1.0);
    EXPECT_NEAR(level(3.1, 4.0), 0.8 * kFull, 0.01 * kFull);
}

TEST_F(MusicTest, LoadingALevelFadesTheMenuTrackOutThenAGameTrackFadesIn) {
    clip("Music/Menu", "menu_a", 30.0, 440);
    clip("Music/Game", "game_a", 30.0, 660);
    start();
    run(3.0);
    EXPECT_EQ(trackName(), "menu_a");
    mainMenu = false;  // the level's scene has no main menu
    Ads::NewSceneEvent.raise();
    EXPECT_EQ(MusicPlayer::Instance->mode, MusicPlayer::MusicMode::Game);
    const double switched = now();
    run(5.0);
    EXPECT_EQ(trackName(), "game_a");
    EXPECT_EQ(trackObjects(), 1);
    // One fade-out of 1.5 s to silence, then one fade-in.
    EXPECT_NEAR(level(switched - 0.5, switched), kFull, 0.02 * kFull);
    EXPECT_NEAR(level(switched + 0.70, switched + 0.80), 0.5 * kFull, 0.08 * kFull);
    EXPECT_LT(level(switched + 1.45, switched + 1.55), 0.1 * kFull);
    EXPECT_NEAR(level(switched + 2.2, switched + 2.3), 0.5 * kFull, 0.1 * kFull);
    EXPECT_NEAR(level(switched + 3.5, switched + 5.0), kFull, 0.02 * kFull);
    // A second level in game mode changes nothing.
    Ads::NewSceneEvent.raise();
    run(1.0);
    EXPECT_EQ(trackName(), "game_a");
    EXPECT_NEAR(level(now() - 1.0, now()), kFull, 0.02 * kFull);
}

TEST_F(MusicTest, PauseWithOnPauseWaitFallsSilentAndResumesWhereTheFadeOutEnded) {
    clip("Music/Menu", "menu_a", 30.0);
    start(R"("OnPauseWait": true)");
    run(4.0);
    gameMenu = Audio::LevelScreen::Playing;
    // The in-game pause: time scale 0, menu state Pause, and the bridge's pause list.
    world->time().timeScale = 0;
    gameMenu = Audio::LevelScreen::Paused;
    Ads::PauseEvent.raise();
    const float pausedAt = track()->s->time();
    EXPECT_TRUE(track()->Wait);
    EXPECT_FLOAT_EQ(track()->wait_time, pausedAt + 1.5f);
    const double paused = now();
    run(3.0);
    // The fade runs on the physics interval while the game stands still: 0.02 s a frame, so it
    // is over after 75 frames (1.25 s of real time).
    EXPECT_GT(level(paused, paused + 0.3), 0.5 * kFull);
    EXPECT_LT(level(paused + 1.3, paused + 3.0), 1e-4);
    EXPECT_TRUE(track()->s->isPlaying());  // the source goes on, silently
    world->time().timeScale = 1;
    gameMenu = Audio::LevelScreen::Playing;
    Ads::ResumeEvent.raise();
    EXPECT_FALSE(track()->Wait);
    EXPECT_NEAR(track()->s->time(), pausedAt + 1.5f, 0.001f);
    const double resumed = now();
    run(2.0);
    EXPECT_NEAR(level(resumed + 0.7, resumed + 0.8), 0.5 * kFull, 0.08 * kFull);
    EXPECT_NEAR(level(resumed + 1.6, resumed + 2.0), kFull, 0.02 * kFull);
}

// The same pause through the real in-game menu: its state and its time scale, read by the music
// through the readers the menus install when they register, as the game's start-up does.
TEST_F(MusicTest, TheRealInGameMenusPauseAndResumeAreHeard) {
    clip("Music/Menu", "menu_a", 30.0);
    start(R"("OnPauseWait": true)");
    Menus::registerMenusComponents(engine::registry());
    Audio::resetMenus();
    run(3.0);
    auto* menu = world->createObject("GameMenu").addComponent<NGameMenu>();
    ASSERT_EQ(NGameMenu::Instance, menu);
    run(0.5);
    menu->setState(NGameMenuState::Pause);
    ASSERT_EQ(world->time().timeScale, 0.0f);
    Ads::PauseEvent.raise();  // what the ad bridge raises on seeing the time scale at 0
    EXPECT_TRUE(track()->Wait);
    const double paused = now();
    run(2.0);
    EXPECT_LT(level(paused + 1.3, paused + 2.0), 1e-4);
    menu->setState(NGameMenuState::Normal);
    Ads::ResumeEvent.raise();
    EXPECT_FALSE(track()->Wait);
    run(2.0);
    EXPECT_NEAR(level(now() - 0.3, now()), kFull, 0.02 * kFull);
}

TEST_F(MusicTest, WithoutOnPauseWaitThePauseIsNotHeard) {
    clip("Music/Menu", "menu_a", 30.0);
    start();
    run(2.0);
    gameMenu = Audio::LevelScreen::Paused;
    Ads::PauseEvent.raise();
    run(2.0);
    EXPECT_FALSE(track()->Wait);
    EXPECT_NEAR(level(3.0, 4.0), kFull, 0.02 * kFull);
}

TEST_F(MusicTest, ResumeWithoutAnInGameMenuRestartsATrackThatWasNeverPaused) {
    clip("Music/Menu", "menu_a", 30.0);
    start(R"("OnPauseWait": true)");
    run(3.0);
    ASSERT_GT(track()->s->time(), 2.9f);
    Ads::ResumeEvent.raise();  // no in-game menu: resumes from wait_time, 0
    EXPECT_NEAR(track()->s->time(), 0.0f, 0.001f);
    run(0.5);
    EXPECT_LT(level(3.01, 3.1), 0.1 * kFull);  // and fades in again (after the old place's 5 ms fade-out)
}

TEST_F(MusicTest, SwitchingMusicOffSilencesItAndOnBringsItBackFromWhereItWas) {
    clip("Music/Menu", "menu_a", 30.0);
    start();
    run(2.0);
    UserSettings::SetMusicEnabled(false);
    EXPECT_TRUE(track()->Wait);
    run(2.0);
    EXPECT_LT(level(3.6, 4.0), 1e-4);
    const float position = track()->s->time();
    UserSettings::SetMusicEnabled(true);
    run(1.0);
    EXPECT_NEAR(level(4.1, 5.0), kFull, 0.02 * kFull);
    EXPECT_NEAR(track()->s->time(), position + 1.0f, 0.02f);
    EXPECT_FALSE(track()->Wait);  // playing again, so its end will start the next track
}

TEST_F(MusicTest, AWaitingTrackThatReachesItsEndWhileTheMusicIsOffStopsWithoutReportingIt) {
    clip("Music/Menu", "menu_a", 4.0);
    start();
    run(1.0);
    UserSettings::SetMusicEnabled(false);
    run(5.0);
    EXPECT_FALSE(track()->s->isPlaying());
    EXPECT_EQ(logged("MP: Track End Event"), 0);
    EXPECT_EQ(trackObjects(), 1);
    EXPECT_LT(level(4.5, 6.0), 1e-4);
}

// The music switched off and on during the in-game pause stays silent until the pause ends; the
// resume after it brings the track back.
TEST_F(MusicTest, MusicSwitchedOnDuringTheInGamePauseWaitsForTheResume) {
    clip("Music/Menu", "menu_a", 30.0);
    start(R"("OnPauseWait": true)");
    run(2.0);
    world->time().timeScale = 0;
    gameMenu = Audio::LevelScreen::Paused;
    Ads::PauseEvent.raise();
    run(2.0);
    UserSettings::SetMusicEnabled(false);
    run(0.5);
    UserSettings::SetMusicEnabled(true);
    const double on = now();
    run(1.0);
    EXPECT_TRUE(track()->Wait);
    EXPECT_LT(level(on, on + 1.0), 1e-4);
    world->time().timeScale = 1;
    gameMenu = Audio::LevelScreen::Playing;
    Ads::ResumeEvent.raise();
    EXPECT_FALSE(track()->Wait);
    const double resumed = now();
    run(2.0);
    EXPECT_NEAR(level(resumed + 1.6, resumed + 2.0), kFull, 0.02 * kFull);
}

// Once the music is on again the menu's music goes on for good: the track plays to its end and
// the next ones follow, however the switch met the track. Over a minute and a half of menu, no
// five seconds are silent from the moment the music came back.
struct BackOnCase {
    const char* what;
    double off;  // when the music is switched off (before the start when negative)
    double on;   // and on again
};

void PrintTo(const BackOnCase& c, std::ostream* os) { *os << c.what; }

class MusicBackOn : public MusicTest, public ::testing::WithParamInterface<BackOnCase> {};

TEST_P(MusicBackOn, TheMenuPlaysOnTrackAfterTrack) {
    const BackOnCase& c = GetParam();
    clip("Music/Menu", "menu_a", 8.0, 440);
    clip("Music/Menu", "menu_b", 8.0, 660);
    if (c.off < 0) UserSettings::SetMusicEnabled(false);
    start();
    if (c.off >= 0) {
        run(c.off);
        UserSettings::SetMusicEnabled(false);
    }
    run(c.on - now());
    UserSettings::SetMusicEnabled(true);
    run(90.0 - now());
    const std::vector<float> mix = capture->samples();
    for (double from = c.on; from + 5.0 <= 90.0; from += 5.0)
        EXPECT_GT(audiotest::rms(mix, from, from + 5.0), 0.5 * kFull) << "silent from " << from << " s";
    EXPECT_GE(logged("MP: Track End Event"), 9);
}

INSTANTIATE_TEST_SUITE_P(Switch, MusicBackOn,
                         ::testing::Values(BackOnCase{"OffAndOnWhileTheTrackPlays", 2.0, 3.0},
                                           BackOnCase{"OnAgainBeforeTheFadeOutIsOver", 2.0, 2.5},
                                           BackOnCase{"OnAfterTheSilentTrackReachedItsEnd", 2.0, 12.0},
                                           BackOnCase{"TheTrackBeganWhileTheMusicWasOff", -1.0, 3.0}),
                         [](const ::testing::TestParamInfo<BackOnCase>& p) { return std::string(p.param.what); });

// The switch off with a music volume still stored above 0 (set by the preferences, not by the
// settings panel's bar): the level's resume, which ends a pause, leaves the track silent while the
// switch holds it, and switching the music on brings it back.
TEST_F(MusicTest, AResumeWhileTheMusicIsSwitchedOffStaysSilent) {
    clip("Music/Menu", "menu_a", 30.0);
    UserSettings::SetMusicEnabled(false);
    start(R"("OnPauseWait": true)");
    run(1.0);
    ASSERT_TRUE(track()->Wait);
    gameMenu = Audio::LevelScreen::Playing;
    Ads::ResumeEvent.raise();  // the in-game menu back in its normal state
    run(2.0);
    EXPECT_TRUE(track()->Wait);
    EXPECT_LT(level(1.0, 3.0), 1e-4);
    UserSettings::SetMusicEnabled(true);
    run(1.0);
    EXPECT_FALSE(track()->Wait);
    EXPECT_NEAR(level(3.1, 4.0), kFull, 0.02 * kFull);
}

TEST_F(MusicTest, ATrackThatStartsWhileMusicIsOffStaysSilent) {
    clip("Music/Menu", "menu_a", 30.0);
    UserSettings::SetMusicEnabled(false);  // the stored volume stays 1
    start();
    run(3.0);
    ASSERT_NE(track(), nullptr);
    EXPECT_TRUE(track()->Wait);
    EXPECT_LT(level(0.0, 3.0), 1e-4);
}

TEST_F(MusicTest, WithOnEndStopTheEndOfALevelStopsTheMusicAndWinKeepsItSilent) {
    clip("Music/Menu", "menu_a", 0.5);
    clip("Music/Game", "game_a", 30.0);
    start(R"("OnEndStop": true)");
    mainMenu = false;
    gameMenu = Audio::LevelScreen::Playing;
    Ads::NewSceneEvent.raise();
    run(2.0);
    ASSERT_EQ(trackName(), "game_a");
    gameMenu = Audio::LevelScreen::Won;
    SafeAnalytics::EndEvent.raise();
    EXPECT_TRUE(track()->stop);
    track()->Pause();  // an ending track ignores pause and resume
    track()->Resume();
    EXPECT_FALSE(track()->Wait);
    run(3.0);
    EXPECT_EQ(track(), nullptr);
    EXPECT_EQ(logged("MP: Play return"), 1);
    EXPECT_LT(level(now() - 1.4, now()), 1e-4);
    // The next level starts: a new track.
    gameMenu = Audio::LevelScreen::Playing;
    SafeAnalytics::StartEvent.raise();
    run(2.0);
    EXPECT_EQ(logged("MP: Need to Play"), 1);
    EXPECT_EQ(trackName(), "game_a");
    EXPECT_NEAR(level(now() - 0.4, now()), kFull, 0.02 * kFull);
}

TEST_F(MusicTest, ATrackEndedBeforeItsFirstFrameIsNeverHeardAndTheNextOneStarts) {
    clip("Music/Menu", "menu_a", 30.0, 440);
    clip("Music/Game", "game_a", 30.0, 660);
    start();
    mainMenu = false;
    Ads::NewSceneEvent.raise();  // before the first frame: game mode, and a game track is made
    run(0.1);                     // the player's own start asks for a track: the new one ends at once
    EXPECT_EQ(logged("MP: Stop current track"), 1);
    EXPECT_EQ(logged("MP: Track End Event"), 1);
    run(2.0);
    EXPECT_EQ(trackObjects(), 1);
    EXPECT_EQ(trackName(), "game_a");
    EXPECT_NEAR(level(1.7, 2.1), kFull, 0.02 * kFull);
}

TEST_F(MusicTest, PlayWhileATrackPlaysEndsItFirstAndNeverStartsASecond) {
    clip("Music/Menu", "menu_a", 30.0);
    start();
    run(2.0);
    MusicPlayer::Instance->Play();
    EXPECT_EQ(logged("MP: Stop current track"), 1);
    run(0.5);
    EXPECT_EQ(trackObjects(), 1);
    run(2.0);
    EXPECT_EQ(trackObjects(), 1);  // the old one ended, the new one began
    EXPECT_EQ(logged("MP: Track End Event"), 1);
}

TEST_F(MusicTest, TheFirstPlayerSurvivesLoadsAndALaterCopyRemovesItself) {
    clip("Music/Menu", "menu_a", 30.0);
    start();
    run(1.0);
    MusicPlayer* first = MusicPlayer::Instance;
    world->loadScene("level1");
    run(0.5);
    world->loadScene("menu");  // the menu again, with its own player
    run(0.5);
    EXPECT_EQ(MusicPlayer::Instance, first);
    EXPECT_EQ(world->findComponents<MusicPlayer>().size(), 1u);
    EXPECT_EQ(trackObjects(), 1);
    EXPECT_EQ(first->object().parent(), nullptr);
}

TEST_F(MusicTest, EmptyMenuFolderLeavesTheMenuSilentWithoutAnyErrorOrRetry) {
    clip("Music/Game", "game_a", 30.0);
    std::filesystem::create_directories(dir.path() / "Resources/Music/Menu");
    start();
    run(5.0);
    EXPECT_EQ(track(), nullptr);
    EXPECT_LT(level(0, 5), 1e-6);
    EXPECT_EQ(logged("MP: Nothing to play"), 1);
    for (const auto& e : sink->entries()) EXPECT_NE(e.type, engine::LogType::Error) << e.message;
}

TEST_F(MusicTest, WithBothModeFoldersEmptyTheWholeMusicFolderServes) {
    clip("Music", "any", 30.0);
    start();
    run(1.0);
    EXPECT_EQ(trackName(), "any");
}

TEST_F(MusicTest, ADamagedClipIsOneErrorNamingItAndTheOthersPlay) {
    clip("Music/Menu", "menu_b", 30.0);
    audiotest::writeBytes(dir.path() / "Resources/Music/Menu/menu_a.ogg", std::string(4000, 'x'));
    start();
    run(3.0);
    EXPECT_EQ(trackName(), "menu_b");
    int errors = 0;
    for (const auto& e : sink->entries())
        if (e.type == engine::LogType::Error) {
            ++errors;
            EXPECT_THAT(e.message, HasSubstr("menu_a.ogg"));
        }
    EXPECT_EQ(errors, 1);
}

TEST_F(MusicTest, CustomModeStartsNothingByItself) {
    clip("Music/Menu", "menu_a", 30.0);
    start(R"("CustomMode": true)");
    run(1.0);
    EXPECT_EQ(track(), nullptr);
    MusicPlayer::Instance->Play(MusicPlayer::Instance->menu_music->front());
    run(2.0);
    EXPECT_EQ(trackName(), "menu_a");
    EXPECT_NEAR(level(2.6, 3.0), kFull, 0.02 * kFull);
}

TEST_F(MusicTest, TrackLogsItsStepsUnderItsClipsName) {
    clip("Music/Menu", "menu_a", 30.0);
    start();
    run(0.5);
    EXPECT_EQ(logged("MP: Play track: menu_a"), 1);
    EXPECT_EQ(logged("CMS menu_a: Start Fade menu_a"), 1);
    EXPECT_EQ(logged("CMS menu_a: Start fade from 0 to 1 stop = False"), 1);
}

// The fader: a straight line, the physics interval while the time scale is 0, and a step with the
// timer exactly at FadeTime still interpolating.
struct FaderCase {
    const char* name;
    float timeScale;
    int frames;
    float volume;
};

class FaderTest : public audiotest::AudioWorld, public ::testing::WithParamInterface<FaderCase> {};

TEST_P(FaderTest, RampsTheSourceVolume) {
    const FaderCase c = GetParam();
    clip("Music/Menu", "unused", 1.0);
    start(R"("CustomMode": true)");
    engine::Object& o = world->createObject("faded");
    auto* source = o.addComponent<engine::AudioSource>();
    auto* fader = o.addComponent<AudioFader>();
    fader->From = 0;
    fader->To = 1;
    fader->FadeTime = 1.0f;
    world->time().timeScale = c.timeScale;
    run(c.frames / 60.0);
    EXPECT_NEAR(source->volume(), c.volume, 0.003f);
}

INSTANTIATE_TEST_SUITE_P(Steps, FaderTest,
                         ::testing::Values(FaderCase{"HalfWayAtFullSpeed", 1.0f, 31, 0.5f},
                                           FaderCase{"PausedGameUsesThePhysicsInterval", 0.0f, 26, 0.5f},
                                           FaderCase{"HalfTimeScaleHalfSpeed", 0.5f, 61, 0.5f},
                                           FaderCase{"DoneAndGone", 1.0f, 80, 1.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(AudioFaderProcess, ATimerExactlyAtFadeTimeStillInterpolatesAndTheNextStepEnds) {
    engine::Engine world;
    engine::Object& o = world.createObject("f");
    auto* source = o.addComponent<engine::AudioSource>();
    auto* fader = o.addComponent<AudioFader>();
    fader->s = source;
    fader->From = 0.2f;
    fader->To = 0.8f;
    fader->FadeTime = 1.0f;
    fader->StopOnEnd = true;
    fader->timer = 1.0f;
    source->setClip(engine::AudioClip::fromSamples("x", std::vector<float>(96000, 0.1f)));
    source->play();
    fader->Process(0.1f);
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(fader->isDestroyed());
    fader->Process(0.1f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(fader->isDestroyed());
}

}  // namespace
