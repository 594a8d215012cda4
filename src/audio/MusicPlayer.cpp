/*
 * Runs the music as a loop driven by the tracks themselves: Play picks a clip for the current mode
 * and PlayClip makes its track, and when that track reports its end, OnTrackEnd clears
 * current_track and calls Play again. Play during a current track only stops it and leaves the
 * choice of the next clip to that loop. Scene and start events enter through Play as well. With
 * CustomMode set, a track's end starts nothing.
 */
#include "audio/MusicPlayer.h"

#include "ads/VoEvents.h"
#include "analytics/SafeAnalytics.h"
#include "audio/CustomMusicSource.h"
#include "audio/MenuView.h"
#include "audio/UserSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

bool MusicPlayer::IsAvailable() { return UserSettings::MusicEnabled(); }
bool MusicPlayer::Enabled() { return UserSettings::MusicEnabled(); }

void MusicPlayer::debug(const std::string& line) const {
    if (DebugMode) engine::log::info("MP: " + line);
}

void MusicPlayer::onCreated() {
    if (Instance && Instance != this) {
        // The flag turns onStart and onDestroyed into no-ops for this copy, which never subscribed
        // to the events and must not start a second track.
        duplicate_ = true;
        engine().destroy(object());
        return;
    }
    Init();
}

void MusicPlayer::Init() {
    Instance = this;
    object().setParent(nullptr);
    engine().keepAcrossLoads(object());
    LoadSounds();
    // With Menu set here, a first scene event that finds the main menu live sees no change of
    // mode, and the first track is left to onStart.
    mode = MusicMode::Menu;
    VoEvents::VoEvents::NewSceneEvent.subscribe(this, &MusicPlayer::HandleNewSceneEvent);
    SafeAnalytics::StartEvent.subscribe(this, &MusicPlayer::HandleStartEvent);
}

void MusicPlayer::onStart() {
    if (duplicate_) return;
    if (!CustomMode) Play();
}

void MusicPlayer::onDestroyed() {
    if (duplicate_) return;
    VoEvents::VoEvents::NewSceneEvent.unsubscribe(this, &MusicPlayer::HandleNewSceneEvent);
    SafeAnalytics::StartEvent.unsubscribe(this, &MusicPlayer::HandleStartEvent);
    if (Instance == this) Instance = nullptr;
}

// An optional without a value means not loaded yet, while an empty list means the folder had no
// clips, so an empty folder is not asked for again.
void MusicPlayer::LoadSounds() {
    if (!all_music) all_music = engine::sharedClips("Music");
    if (!menu_music) menu_music = engine::sharedClips("Music/Menu");
    if (!game_music) game_music = engine::sharedClips("Music/Game");
}

void MusicPlayer::Play() {
    debug("Try to Play");
    // Tested before the current track is looked at, so a call on a win or loss screen neither
    // stops a track nor starts one.
    if (OnEndStop) {
        const auto screen = Audio::menus().levelScreen();
        if (screen && (*screen == Audio::LevelScreen::Won || *screen == Audio::LevelScreen::Lost)) {
            debug("Play return");
            return;
        }
    }
    if (current_track) {
        debug("Stop current track");
        current_track->Stop();
        return;
    }
    const Clip clip = GetClip();
    debug(clip ? "Play track: " + clip->name() : std::string("Nothing to play"));
    if (clip) PlayClip(clip);
}

void MusicPlayer::Play(const Clip& clip) { PlayClip(clip); }

// The mixed list serves only when both mode lists are empty, or in mode None. If just one is
// empty, its mode gets a null clip and stays silent: with game clips but no menu clips, the menu
// plays nothing.
MusicPlayer::Clip MusicPlayer::GetClip() const {
    static const std::vector<Clip> none;
    const std::vector<Clip>& all = all_music ? *all_music : none;
    const std::vector<Clip>& menu = menu_music ? *menu_music : none;
    const std::vector<Clip>& game = game_music ? *game_music : none;
    if (game.empty() && menu.empty()) return GetRandomClip(all);
    switch (mode) {
        case MusicMode::Game: return GetRandomClip(game);
        case MusicMode::Menu: return GetRandomClip(menu);
        case MusicMode::None: break;
    }
    return GetRandomClip(all);
}

MusicPlayer::Clip MusicPlayer::GetRandomClip(const std::vector<Clip>& list) {
    if (list.empty()) return nullptr;
    return list[static_cast<std::size_t>(engine::random().range(0, static_cast<int>(list.size())))];
}

void MusicPlayer::PlayClip(const Clip& clip) {
    if (!clip) return;
    if (!TrackTemplate) {
        engine::log::error("MP: no TrackTemplate set on \"" + object().name() + "\": cannot play " + clip->name());
        return;
    }
    engine::Object& track = engine().instantiate(*TrackTemplate, transform().position(), transform().rotation(), &object());
    track.setName(clip->name());
    auto* source = track.getComponent<CustomMusicSource>();
    // The object already exists at this point, so it has to be destroyed here; current_track is
    // left as it was.
    if (!source) {
        engine::log::error("MP: the track template \"" + TrackTemplate->name() + "\" has no CustomMusicSource");
        engine().destroy(track);
        return;
    }
    current_track = source;
    source->Clip = clip;
    // Replaces the value from the template: Volume 0.8 with a music volume of 0.5 gives 0.4.
    source->MaxVolume = Volume * UserSettings::MusicVolume();
}

void MusicPlayer::OnTrackEnd(CustomMusicSource* /*track*/) {
    debug("Track End Event");
    current_track = nullptr;
    if (!CustomMode) Play();
}

void MusicPlayer::HandleNewSceneEvent() {
    const MusicMode next = Audio::menus().mainMenuExists() ? MusicMode::Menu : MusicMode::Game;
    const MusicMode previous = mode;
    // Set before Play, because GetClip reads it, at once or later when the stopped track reports
    // its end. An unchanged mode lets the track play on across the load.
    mode = next;
    if (next != previous) Play();
}

void MusicPlayer::HandleStartEvent() {
    debug("Start Event");
    // A track's s starts out null, hence the test before isPlaying. If a track exists but is not
    // sounding, Play stops it instead of making a second one beside it.
    if (!current_track || !current_track->s || !current_track->s->isPlaying()) {
        debug("Need to Play");
        Play();
    }
}
