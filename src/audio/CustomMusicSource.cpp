#include "audio/CustomMusicSource.h"

#include "ads/VoEvents.h"
#include "analytics/SafeAnalytics.h"
#include "audio/AudioFader.h"
#include "audio/AudioText.h"
#include "audio/MenuView.h"
#include "audio/MusicPlayer.h"
#include "audio/UserSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/log/Log.h"

namespace {
using Ads = VoEvents::VoEvents;
}

void CustomMusicSource::debug(const std::string& what) const {
    if (DebugMode) engine::log::info("CMS " + object().name() + ": " + what);
}

// A set pointer is not enough: a fader that is destroyed or disabled no longer counts as a running
// fade.
bool CustomMusicSource::faderActive() const {
    return fader && !fader->isDestroyed() && fader->enabled();
}

// The volume the track plays at when no fade is running: its full volume, or nothing while the
// music is switched off.
void CustomMusicSource::applyVolume() {
    if (s) s->setVolume(UserSettings::MusicEnabled() ? MaxVolume : 0.0f);
}

// May run before onStart, when Stop, Pause or Resume comes early; a later call finds the same
// source again. Looping is off because onFrame takes a source that no longer plays as the end of
// the track.
void CustomMusicSource::SetSource() {
    s = object().getComponent<engine::AudioSource>();
    if (!s) s = object().addComponent<engine::AudioSource>();
    s->setLoop(false);
    s->setClip(Clip);
}

void CustomMusicSource::onStart() {
    SetSource();
    if (stop) return;  // ended before it began: it ends at its first frame, unheard
    SetStartFade();
    UserSettings::MusicChanged.subscribe(this, &CustomMusicSource::HandleMusicChanged);
    UserSettings::MusicVolumeChanged.subscribe(this, &CustomMusicSource::HandleMusicVolumeChanged);
    if (MusicPlayer* player = MusicPlayer::Instance) {
        if (!UserSettings::MusicEnabled()) {
            // The start fade made above aims at MaxVolume and would bring the track up although
            // music is off, so it goes before the volume is set to 0.
            if (fader) engine().destroy(*fader);
            fader = nullptr;
            s->setVolume(0);
            Wait = true;
        }
        if (player->OnPauseWait) {
            Ads::PauseEvent.subscribe(this, &CustomMusicSource::HandlePauseEvent);
            Ads::ResumeEvent.subscribe(this, &CustomMusicSource::HandleResumeEvent);
        }
        if (player->OnEndStop) SafeAnalytics::EndEvent.subscribe(this, &CustomMusicSource::HandleEndEvent);
        HandleMusicVolumeChanged();
    }
    s->play();
}

void CustomMusicSource::onFrame() {
    if (ended_ || !s) return;
    if (!faderActive() && Clip && s->time() > Clip->length() - FadeTime) {
        SetEndFade();
        // Heard to its end: the next track fades in while this one fades out, so the music goes
        // on without a silence between them. A track held silent (Wait) or told to stop hands
        // over nothing here; it reports its end once its source has stopped.
        if (!Wait && !stop && s->isPlaying()) handOver();
    }
    if (!s->isPlaying() && !Wait) {
        debug("End play " + object().name());
        ended_ = true;
        if (!reported_) {
            reported_ = true;
            if (MusicPlayer::Instance) MusicPlayer::Instance->OnTrackEnd(this);
        }
        engine().destroy(object());
    }
}

// The track is ending for good: it reports its end now, while its fade-out still sounds, and is
// no longer the player's current track; like a stopped track it ignores pause and resume.
void CustomMusicSource::handOver() {
    debug("Hand over " + object().name());
    stop = true;
    reported_ = true;
    if (MusicPlayer::Instance) MusicPlayer::Instance->OnTrackEnd(this);
}

void CustomMusicSource::onDestroyed() {
    debug("OnDestroy");
    // Leaves all five lists, though onStart may have joined fewer, depending on the player's flags
    // and on an early stop.
    UserSettings::MusicChanged.unsubscribe(this, &CustomMusicSource::HandleMusicChanged);
    UserSettings::MusicVolumeChanged.unsubscribe(this, &CustomMusicSource::HandleMusicVolumeChanged);
    Ads::PauseEvent.unsubscribe(this, &CustomMusicSource::HandlePauseEvent);
    Ads::ResumeEvent.unsubscribe(this, &CustomMusicSource::HandleResumeEvent);
    SafeAnalytics::EndEvent.unsubscribe(this, &CustomMusicSource::HandleEndEvent);
    if (fader) fader->track = nullptr;
    fader = nullptr;
    // The player may already hold the next track, started from OnTrackEnd, so the pointer is
    // cleared only if it still means this one.
    if (MusicPlayer::Instance && MusicPlayer::Instance->current_track == this)
        MusicPlayer::Instance->current_track = nullptr;
}

// Replaces the current fader, so a track has at most one. Equal volumes need no fade: ending a
// track already at 0 gives 0 to 0, and the source stops at once.
void CustomMusicSource::SetFader(float from, float to, bool stopAtEnd) {
    if (fader) {
        fader->track = nullptr;
        engine().destroy(*fader);
        fader = nullptr;
    }
    if (from != to) {
        debug("Start fade from " + Audio::floatText(from) + " to " + Audio::floatText(to) +
              " stop = " + Audio::flagText(stopAtEnd));
        fader = object().addComponent<AudioFader>();
        fader->From = from;
        fader->To = to;
        fader->FadeTime = FadeTime;
        fader->StopOnEnd = stopAtEnd;
        fader->track = this;
    } else if (stopAtEnd && s) {
        s->stop();
    }
}

void CustomMusicSource::SetStartFade() {
    debug("Start Fade " + object().name());
    if (Fade)
        SetFader(0, MaxVolume, false);
    else
        s->setVolume(MaxVolume);
}

void CustomMusicSource::SetEndFade() {
    debug("End Fade " + object().name());
    if (!s) SetSource();  // told to end before its first frame
    if (Fade) {
        // Starting from the present volume avoids a jump when the end comes in the middle of
        // another fade.
        SetFader(s->volume(), 0, true);
    } else {
        s->setVolume(0);
        s->stop();
    }
}

void CustomMusicSource::Stop() {
    // A track stopped while waiting must still report its end, and onFrame does not do that while
    // Wait is set.
    Wait = false;
    stop = true;
    debug("Stop");
    SetEndFade();
}

void CustomMusicSource::Pause() {
    if (stop) return;
    debug("Pause " + object().name());
    if (!s) SetSource();
    if (Fade) {
        SetFader(s->volume(), 0, false);
        // The source runs on during the fade, so silence falls FadeTime later: paused at 20
        // seconds with a fade of 1.5, the track resumes at 21.5.
        wait_time = s->time() + FadeTime;
    } else {
        s->setVolume(0);
        wait_time = s->time();
    }
    Wait = true;
}

void CustomMusicSource::Resume() {
    if (stop) return;
    debug("Resume " + object().name());
    if (!s) SetSource();
    // The pause is over, but the music switch still holds the track silent: it goes on from where
    // it fell silent and is heard once the music is switched on (HandleMusicChanged).
    if (!UserSettings::MusicEnabled()) {
        s->setTime(wait_time);
        return;
    }
    if (Fade)
        SetFader(0, MaxVolume, false);
    else
        s->setVolume(MaxVolume);
    s->setTime(wait_time);
    Wait = false;
}

void CustomMusicSource::HandleMusicChanged() {
    debug("MusicChangeEvent");
    if (!UserSettings::MusicEnabled()) {
        if (!Wait) Pause();
        return;
    }
    // On again. While the in-game pause holds the music, the resume after it brings the track back.
    const auto screen = Audio::menus().levelScreen();
    if (screen && *screen == Audio::LevelScreen::Paused && MusicPlayer::Instance && MusicPlayer::Instance->OnPauseWait) return;
    // A track that waited for the switch alone plays on from where it is, at once. Left waiting,
    // it would stop at its end without reporting it, and no next track would start until a level
    // did.
    if (Wait && !stop) {
        if (fader) {
            fader->track = nullptr;
            engine().destroy(*fader);
            fader = nullptr;
        }
        Wait = false;
    }
    if (!faderActive()) applyVolume();
}

void CustomMusicSource::HandleMusicVolumeChanged() {
    // A music volume of 0.5 and a player Volume of 0.8 give 0.4; without a player the factor is 1.
    MaxVolume = UserSettings::MusicVolume() * (MusicPlayer::Instance ? MusicPlayer::Instance->Volume : 1.0f);
    applyVolume();
}

void CustomMusicSource::HandlePauseEvent() {
    debug("PauseEvent");
    const auto screen = Audio::menus().levelScreen();
    if (screen && *screen == Audio::LevelScreen::Paused && !Wait) Pause();
}

void CustomMusicSource::HandleResumeEvent() {
    debug("ResumeEvent");
    const auto screen = Audio::menus().levelScreen();
    if (!screen || (*screen == Audio::LevelScreen::Playing && Wait)) Resume();
}

void CustomMusicSource::HandleEndEvent() {
    debug("EndEvent");
    if (Audio::menus().levelScreen()) Stop();
}
