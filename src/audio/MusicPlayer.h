#pragma once
// The background music: one player for the whole run that picks tracks at random for the current
// mode (menu or game music) and plays one at a time, each as its own track object made from
// TrackTemplate (an object with an audio source and a CustomMusicSource).
//
// In a scene file (the main menu's):
//   {"name": "MusicPlayer", "components": [{"type": "MusicPlayer", "fields": {
//       "TrackTemplate": {"template": "MusicTrack"}, "OnEndStop": true, "OnPauseWait": true}}]}
//
// The first player becomes Instance, leaves its parent and survives scene loads; a later copy
// (the menu scene loaded again) removes its whole object at once. Clips come from the resource
// folders "Music", "Music/Menu" and "Music/Game". A new scene switches the mode (menu while the
// main menu controller is live, game otherwise) and a changed mode ends the current track, whose
// end starts one of the new mode. OnEndStop: the music stops at the end of a level and stays
// silent while the in-game menu shows a win or a loss. OnPauseWait: tracks fall silent while the
// in-game menu is paused and go on where they fell silent.

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

#include <memory>
#include <optional>
#include <vector>

class CustomMusicSource;

class MusicPlayer : public engine::Component {
public:
    using Clip = std::shared_ptr<engine::AudioClip>;
    enum class MusicMode : int { None = 0, Menu = 1, Game = 2 };

    static inline MusicPlayer* Instance = nullptr;

    engine::Object* TrackTemplate = nullptr;
    bool DebugMode = false;
    bool CustomMode = false;
    bool OnEndStop = false;
    bool OnPauseWait = false;
    float Volume = 1.0f;

    std::optional<std::vector<Clip>> all_music;
    std::optional<std::vector<Clip>> menu_music;
    std::optional<std::vector<Clip>> game_music;
    MusicMode mode = MusicMode::None;
    CustomMusicSource* current_track = nullptr;

    static bool IsAvailable();
    static bool Enabled();

    void Play();
    void Play(const Clip& clip);
    void PlayClip(const Clip& clip);
    Clip GetClip() const;
    static Clip GetRandomClip(const std::vector<Clip>& list);
    void LoadSounds();
    void Init();
    void OnTrackEnd(CustomMusicSource* track);

    void HandleNewSceneEvent();
    void HandleStartEvent();

    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

private:
    void debug(const std::string& line) const;
    bool duplicate_ = false;
};
