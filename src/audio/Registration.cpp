/*
 * Tells the reflection registry which audio component types exist, which of their fields can be
 * set from data and which methods can be called by name. The quoted names are what scene files and
 * templates refer to, so renaming one here breaks the files that use it, while a renamed C++
 * member only needs its pointer changed.
 */
#include "audio/Registration.h"

#include "audio/AmbientSound.h"
#include "audio/AudioFader.h"
#include "audio/CustomAudioSource.h"
#include "audio/CustomMusicSource.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"

namespace Audio {

// The engine's own audio source is registered by the same call, so a caller needs no separate step
// for it.
void registerAudioComponents(engine::Registry& registry) {
    // UserSettings and PrefsHelper are class-wide helpers without instances.
    engine::registerAudioSource(registry);
    // The mode, the clip lists and current_track are left out because the player fills them at run
    // time. Play is overloaded, so the cast is needed to choose the version without arguments.
    registry.add<MusicPlayer>("MusicPlayer", "Plays the background music of menus and levels")
        .field("TrackTemplate", &MusicPlayer::TrackTemplate, "Template of a track object (an audio source and a CustomMusicSource)")
        .field("DebugMode", &MusicPlayer::DebugMode, "Write the \"MP: \" trace lines to the log")
        .field("CustomMode", &MusicPlayer::CustomMode, "Start no track by itself (the game starts the music)")
        .field("OnEndStop", &MusicPlayer::OnEndStop, "Stop the music at a level's end and keep silent on the win and loss screens")
        .field("OnPauseWait", &MusicPlayer::OnPauseWait, "Tracks pause and resume with the ad bridge's pause and resume")
        .field("Volume", &MusicPlayer::Volume, "Factor applied to the user's music volume")
        .operation("Play", static_cast<void (MusicPlayer::*)()>(&MusicPlayer::Play));
    // Clip is not a field, since PlayClip assigns it to each new track. PlayClip also overwrites
    // MaxVolume, so a value set in the player's track template has no effect, whereas Fade and
    // FadeTime from the template are kept.
    registry.add<CustomMusicSource>("CustomMusicSource", "One music track with its fades")
        .field("DebugMode", &CustomMusicSource::DebugMode, "Write the \"CMS \" trace lines to the log")
        .field("Fade", &CustomMusicSource::Fade, "Fade in, out, at pause and at resume; false changes the volume at once")
        .field("DestroyOnEnd", &CustomMusicSource::DestroyOnEnd, "Kept for older scenes; the track is removed by the player either way")
        .field("MaxVolume", &CustomMusicSource::MaxVolume, "Volume the track fades up to, 0..1")
        .field("FadeTime", &CustomMusicSource::FadeTime, "Seconds of a fade")
        .operation("Pause", &CustomMusicSource::Pause)
        .operation("Resume", &CustomMusicSource::Resume)
        .operation("Stop", &CustomMusicSource::Stop);
    registry.add<AudioFader>("AudioFader", "Fades the object's audio source from one volume to another")
        .field("DestroyOnEnd", &AudioFader::DestroyOnEnd, "Remove the object when the fade is done")
        .field("StopOnEnd", &AudioFader::StopOnEnd, "Stop the audio source when the fade is done")
        .field("From", &AudioFader::From, "Volume at the start of the fade, 0..1")
        .field("To", &AudioFader::To, "Volume at the end of the fade, 0..1")
        .field("FadeTime", &AudioFader::FadeTime, "Seconds the fade takes");
    // ClickVolume is a factor on top of the user's sound volume: 0.5 with a sound volume of 0.5
    // plays the click at 0.25.
    registry.add<SoundPlayer>("SoundPlayer", "Plays the sound effects of the menus and the game")
        .field("ClickVolume", &SoundPlayer::ClickVolume, "Volume of the menu buttons' click, 0..1")
        .operation("PlayClick", &SoundPlayer::PlayClick);
    registry.add<CustomAudioSource>("CustomAudioSource", "An effect's audio source that follows the sound setting");
    // Ambient sound brings its own registration function, so changes to what it exposes belong
    // there.
    registerAmbientSound(registry);
}

}  // namespace Audio
