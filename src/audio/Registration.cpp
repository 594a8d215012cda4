/*
 * Describes the audio components to the reflection registry: the type names, the fields that can
 * be set by name and the operations that can be called by name. The strings are what scene files
 * use, so renaming one breaks the files that mention it.
 */
#include "audio/Registration.h"

#include "audio/AudioFader.h"
#include "audio/CustomAudioSource.h"
#include "audio/CustomMusicSource.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"

namespace Audio {

void registerAudioComponents(engine::Registry& registry) {
    // UserSettings and PrefsHelper are class-wide helpers without instances.
    engine::registerAudioSource(registry);
    // Play is overloaded, so the cast picks the version without arguments.
    registry.add<MusicPlayer>("MusicPlayer")
        .field("TrackTemplate", &MusicPlayer::TrackTemplate)
        .field("DebugMode", &MusicPlayer::DebugMode)
        .field("CustomMode", &MusicPlayer::CustomMode)
        .field("OnEndStop", &MusicPlayer::OnEndStop)
        .field("OnPauseWait", &MusicPlayer::OnPauseWait)
        .field("Volume", &MusicPlayer::Volume)
        .operation("Play", static_cast<void (MusicPlayer::*)()>(&MusicPlayer::Play));
    // Clip, Wait and stop are left out because they are running state set by code. A MaxVolume
    // given here is replaced when the music player makes the track.
    registry.add<CustomMusicSource>("CustomMusicSource")
        .field("DebugMode", &CustomMusicSource::DebugMode)
        .field("Fade", &CustomMusicSource::Fade)
        .field("DestroyOnEnd", &CustomMusicSource::DestroyOnEnd)
        .field("MaxVolume", &CustomMusicSource::MaxVolume)
        .field("FadeTime", &CustomMusicSource::FadeTime)
        .operation("Pause", &CustomMusicSource::Pause)
        .operation("Resume", &CustomMusicSource::Resume)
        .operation("Stop", &CustomMusicSource::Stop);
    // The link to the track is not a registered field; CustomMusicSource::SetFader sets it in
    // code.
    registry.add<AudioFader>("AudioFader")
        .field("DestroyOnEnd", &AudioFader::DestroyOnEnd)
        .field("StopOnEnd", &AudioFader::StopOnEnd)
        .field("From", &AudioFader::From)
        .field("To", &AudioFader::To)
        .field("FadeTime", &AudioFader::FadeTime);
    registry.add<SoundPlayer>("SoundPlayer")
        .field("ClickVolume", &SoundPlayer::ClickVolume)
        .operation("PlayClick", &SoundPlayer::PlayClick);
    registry.add<CustomAudioSource>("CustomAudioSource");
}

}  // namespace Audio
