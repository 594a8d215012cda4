#pragma once
// One music track: plays its clip once with a fade-in, fades out FadeTime seconds before the end
// (or when told to stop), pauses silently and resumes where it fell silent, follows the music
// settings, and tells the music player when it has ended, then removes its object. The music
// player makes each track from its track template and sets Clip before the track's first frame.
//
// States: starting (fade-in) -> playing -> waiting (Wait: paused or music switched off; the source
// goes on silently) -> playing again on Resume -> ending (stop: end fade, then the source stops)
// -> ended (removes itself). While Wait is set a track never reports its end. Switching the music
// on again ends a wait that the switch began (outside the in-game pause): the track is heard at
// once from where it is, and its end starts the next one. A resume while the music is switched
// off only moves the track to where it fell silent: the switch keeps it waiting, silent.
//
// When the end fade of a track that is heard (not waiting, not stopped) begins, FadeTime seconds
// before its clip's end, the track reports its end at once and ends: the next track starts then,
// fading in over the same time as this one fades out, so consecutive tracks crossfade and the
// music never falls silent between them. A track told to stop (a new mode, the end of a level)
// or held silent reports its end when its source has stopped, as before: the next one then fades
// in from silence.

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

#include <memory>

class AudioFader;

class CustomMusicSource : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> Clip;
    bool DebugMode = false;
    bool Fade = true;
    bool DestroyOnEnd = true;  // kept for scene files; the track always removes itself at its end
    float MaxVolume = 1.0f;
    float FadeTime = 1.5f;
    bool Wait = false;

    engine::AudioSource* s = nullptr;
    AudioFader* fader = nullptr;
    float wait_time = 0;
    bool stop = false;

    void Pause();
    void Resume();
    void Stop();
    void SetStartFade();
    void SetEndFade();
    void SetFader(float from, float to, bool stopAtEnd);
    void SetSource();

    void HandleMusicChanged();
    void HandleMusicVolumeChanged();
    void HandlePauseEvent();
    void HandleResumeEvent();
    void HandleEndEvent();

    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    bool faderActive() const;
    void debug(const std::string& what) const;
    void applyVolume();
    void handOver();
    bool ended_ = false;
    bool reported_ = false;  // the player was told of the end (at the hand-over or at the end)
};
