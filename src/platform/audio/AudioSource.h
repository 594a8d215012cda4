#pragma once
// The audio source component: a clip that an object plays through the mixer, with its volume,
// loop flag and playback position, and one-shots played over it.
//
//   auto* source = object.addComponent<engine::AudioSource>();
//   source->setClip(clip);  source->setVolume(0.5f);  source->play();
//   source->playOneShot(shot, 0.8f);          // overlapping, at volume x 0.8
//   if (!source->isPlaying()) ...             // the clip ran out (or was stopped)
//
// In a scene file ("AudioSource"):
//   {"type": "AudioSource", "fields": {"clip": "Sounds/wind", "volume": 0.6, "loop": true,
//                                      "playOnStart": true}}
// "clip" is an audio resource path; a clip that cannot be read is one error naming its file and
// the source stays silent. Disabling the component stops its clip, and enabling it again plays
// the clip again when playOnStart is set; one-shots already fired play to their end, also when the
// component is removed. Main thread only; the mixer does the rest on its own thread.

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Registry;

class AudioSource : public Component {
public:
    // Editor-set options.
    std::string clipPath;      // "clip": audio resource path, or empty
    float startVolume = 1.0f;  // "volume"
    bool startLoop = false;    // "loop"
    bool playOnStart = false;  // "playOnStart"

    std::shared_ptr<AudioClip> clip() const;
    void setClip(std::shared_ptr<AudioClip> clip);
    float volume() const;
    void setVolume(float volume);
    bool loop() const;
    void setLoop(bool loop);
    // Playback position of the clip in seconds.
    float time() const;
    void setTime(float seconds);

    void play();
    void stop();
    bool isPlaying() const;
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f, float pan = 0.0f);  // pan: -1 left .. 1 right

    void onCreated() override;
    void onStart() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    Mixer::VoiceId voice() const;

private:
    void applyOptions();
    mutable Mixer::VoiceId voice_ = 0;
    bool optionsApplied_ = false;
    bool started_ = false;
};

// Registers "AudioSource" for scene files.
void registerAudioSource(Registry& registry);

// The clip of the audio resource file at `path`, opened once per process and then shared; none
// (after one error line, the first time) when it cannot be read.
std::shared_ptr<AudioClip> sharedClip(const ResourceFile& file);
// Every clip of a resource folder, in the resource system's order; unreadable files are left out.
std::vector<std::shared_ptr<AudioClip>> sharedClips(std::string_view folder);
// Starts opening the clips of these resource folders on a background thread, ahead of need, so
// that the main thread does not set up each file when a scene first asks for it: sharedClip()
// then finds the clip open, or waits only for that one file while the thread is on it. What a
// caller sees is the same as without it (the same clips; an unreadable file's error line is
// logged when it is first asked for). Call it after the resources are set.
void preloadClips(const std::vector<std::string>& folders);
// Opens the file again after it changed on disk and hands the new clip to later sharedClip() calls;
// throws engine::Exception naming the file (the clip read before stays) when it cannot be read.
std::shared_ptr<AudioClip> reopenClip(const ResourceFile& file);

}  // namespace engine
