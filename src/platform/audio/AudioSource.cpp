#include "platform/audio/AudioSource.h"

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {

namespace {

// What opening a file gave: the clip, or the error to log the first time the clip is asked for.
struct OpenedClip {
    std::shared_ptr<AudioClip> clip;
    std::string error;
};

struct CacheEntry {
    std::shared_future<OpenedClip> opened;  // ready once the file is opened (or refused)
    bool asked = false;                     // sharedClip() has handed it out (and logged its error)
};

struct ClipCache {
    std::mutex mutex;
    std::map<std::string, CacheEntry, std::less<>> byPath;
};

ClipCache& clipCache() {
    static ClipCache cache;
    return cache;
}

// The entry of `file`, opened by the calling thread when no one has started on it; the lock is
// not held while a file is opened, so a wait is only ever for the clip asked for.
CacheEntry& openedEntry(const ResourceFile& file) {
    ClipCache& cache = clipCache();
    std::promise<OpenedClip> promise;
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.byPath.find(file.path); it != cache.byPath.end()) return it->second;
        cache.byPath.emplace(file.path, CacheEntry{promise.get_future().share()});
    }
    OpenedClip opened;
    try {
        opened.clip = AudioClip::open(file.path, file.name);
    } catch (const std::exception& e) {
        opened.error = e.what();
    }
    promise.set_value(std::move(opened));
    std::lock_guard lock(cache.mutex);
    return cache.byPath.at(file.path);  // map nodes stay put; entries are never removed
}

// A few background threads that open the files they are given in order, ahead of their first use
// (setting up an Ogg Vorbis file is most of the cost, and files do not share it). They are stopped
// and joined at exit, before the cache they fill is destroyed.
class ClipPreloader {
public:
    static constexpr int kThreads = 3;
    static ClipPreloader& instance() {
        clipCache();  // made first, so it outlives this
        static ClipPreloader preloader;
        return preloader;
    }
    ~ClipPreloader() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    void add(std::vector<ResourceFile> files) {
        {
            std::lock_guard lock(mutex_);
            for (auto& file : files) queue_.push_back(std::move(file));
            while (threads_.size() < static_cast<std::size_t>(kThreads)) threads_.emplace_back([this] { run(); });
        }
        wake_.notify_all();
    }

private:
    ClipPreloader() = default;
    void run() {
        for (;;) {
            ResourceFile file;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                file = std::move(queue_.front());
                queue_.pop_front();
            }
            openedEntry(file);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ResourceFile> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace

std::shared_ptr<AudioClip> sharedClip(const ResourceFile& file) {
    CacheEntry& entry = openedEntry(file);
    const OpenedClip& opened = entry.opened.get();  // waits only while another thread opens this file
    if (!opened.error.empty()) {
        ClipCache& cache = clipCache();
        bool first = false;
        {
            std::lock_guard lock(cache.mutex);
            first = !std::exchange(entry.asked, true);
        }
        if (first) log::error(opened.error);
    }
    return opened.clip;
}

std::shared_ptr<AudioClip> reopenClip(const ResourceFile& file) {
    std::shared_ptr<AudioClip> clip = AudioClip::open(file.path, file.name);  // throws; the old entry stays
    ClipCache& cache = clipCache();
    std::shared_future<OpenedClip> pending;
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.byPath.find(file.path); it != cache.byPath.end()) pending = it->second.opened;
    }
    if (pending.valid()) pending.wait();  // a loader thread still on the old file finishes first
    std::promise<OpenedClip> promise;
    promise.set_value(OpenedClip{clip, {}});
    std::lock_guard lock(cache.mutex);
    CacheEntry& entry = cache.byPath[file.path];  // the node stays where it is: only its value changes
    entry.opened = promise.get_future().share();
    entry.asked = false;
    return clip;
}

void preloadClips(const std::vector<std::string>& folders) {
    std::vector<ResourceFile> files;
    for (const std::string& folder : folders) {
        try {
            for (ResourceFile& file : resources().listAudio(folder)) files.push_back(std::move(file));
        } catch (const std::exception&) {
            // Left to the scene that lists the folder, which reports it as before.
        }
    }
    if (!files.empty()) ClipPreloader::instance().add(std::move(files));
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

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale, float pan) {
    applyOptions();
    if (!isActiveAndEnabled()) return;
    mixer().playOneShot(voice(), std::move(clip), volumeScale, pan);
}

void registerAudioSource(Registry& registry) {
    registry.add<AudioSource>("AudioSource", "Plays an audio clip")
        .field("clip", &AudioSource::clipPath, "Audio resource path (\"Sounds/shot\"); empty: none")
        .field("volume", &AudioSource::startVolume, "Volume 0..1 at start")
        .field("loop", &AudioSource::startLoop, "Play the clip again from the start when it ends")
        .field("playOnStart", &AudioSource::playOnStart, "Start playing before the first frame");
}

}  // namespace engine
