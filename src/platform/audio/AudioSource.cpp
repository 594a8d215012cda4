/*
 * Ties a component to a mixer voice and keeps a process-wide cache of opened clips. The voice is
 * made on first use, and clip, volume, loop flag and position live in the mixer rather than here.
 * The editor-set fields are copied to the voice once, before the first setter, play or one-shot
 * takes effect, so later calls win over them. The lifecycle callbacks start, stop and finally
 * release the voice.
 */
#include "platform/audio/AudioSource.h"

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <map>
#include <mutex>

namespace engine {

namespace {

struct ClipCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> byPath;  // null: unreadable
};

ClipCache& clipCache() {
    static ClipCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<AudioClip> sharedClip(const ResourceFile& file) {
    ClipCache& cache = clipCache();
    // The lock is held while the file is opened, so two callers asking for the same path cannot
    // both open it.
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.byPath.find(file.path); it != cache.byPath.end()) return it->second;
    std::shared_ptr<AudioClip> clip;
    try {
        clip = AudioClip::open(file.path, file.name);
    } catch (const std::exception& e) {
        log::error(e.what());
    }
    // A failed open is stored as null too, so later requests get null at once, with no second
    // attempt or log line.
    cache.byPath.emplace(file.path, clip);
    return clip;
}

std::vector<std::shared_ptr<AudioClip>> sharedClips(std::string_view folder) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const ResourceFile& file : resources().listAudio(folder))
        if (auto clip = sharedClip(file)) clips.push_back(std::move(clip));
    return clips;
}

Mixer::VoiceId AudioSource::voice() const {
    // Zero means no voice yet; voice_ is mutable so that the const getters can create one.
    if (voice_ == 0) voice_ = mixer().createVoice();
    return voice_;
}

void AudioSource::applyOptions() {
    if (optionsApplied_) return;
    optionsApplied_ = true;
    const Mixer::VoiceId v = voice();
    mixer().setVolume(v, startVolume);
    mixer().setLoop(v, startLoop);
    if (clipPath.empty()) return;
    if (auto file = resources().findFile(clipPath, ResourceKind::Audio)) {
        // The clip is named after the last path segment: "Sounds/wind" gives "wind", and a path
        // without a slash is used whole.
        const std::size_t slash = clipPath.rfind('/');
        if (auto found = sharedClip({slash == std::string::npos ? clipPath : clipPath.substr(slash + 1), *file}))
            mixer().setClip(v, std::move(found));
    } else {
        log::error("AudioSource on \"" + object().name() + "\": no audio resource \"" + clipPath + "\"");
    }
}

void AudioSource::onCreated() { applyOptions(); }

void AudioSource::onStart() {
    started_ = true;
    if (playOnStart) play();
}

void AudioSource::onEnabled() {
    // Enabling before onStart() has run plays nothing; onStart() makes that first play itself, so
    // the clip is not started twice.
    if (started_ && playOnStart) play();
}

// A disabled source stops its clip; a one-shot it already fired (a button's click on a panel that
// closes) plays to its end.
void AudioSource::onDisabled() {
    // Testing voice_ instead of calling voice() avoids creating a voice only to stop it.
    if (voice_ != 0) mixer().stopClip(voice_);
}

void AudioSource::onDestroyed() {
    if (voice_ != 0) mixer().destroyVoice(voice_);
    voice_ = 0;
}

std::shared_ptr<AudioClip> AudioSource::clip() const { return mixer().clip(voice()); }

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    // Without this, a clip set before onCreated() would be replaced when the options are applied
    // there.
    applyOptions();
    mixer().setClip(voice(), std::move(clip));
}

float AudioSource::volume() const { return mixer().volume(voice()); }

void AudioSource::setVolume(float volume) {
    applyOptions();
    mixer().setVolume(voice(), volume);
}

bool AudioSource::loop() const { return mixer().loop(voice()); }

void AudioSource::setLoop(bool loop) {
    applyOptions();
    mixer().setLoop(voice(), loop);
}

float AudioSource::time() const { return mixer().position(voice()); }

void AudioSource::setTime(float seconds) { mixer().setPosition(voice(), seconds); }

void AudioSource::play() {
    applyOptions();
    if (!isActiveAndEnabled()) return;  // a disabled source stays silent
    mixer().play(voice());
}

void AudioSource::stop() { mixer().stop(voice()); }

bool AudioSource::isPlaying() const { return mixer().isPlaying(voice()); }

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    applyOptions();
    if (!isActiveAndEnabled()) return;
    mixer().playOneShot(voice(), std::move(clip), volumeScale);
}

void registerAudioSource(Registry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clipPath)
        .field("volume", &AudioSource::startVolume)
        .field("loop", &AudioSource::startLoop)
        .field("playOnStart", &AudioSource::playOnStart);
}

}  // namespace engine
