/*
 * Turns a name into a clip and plays it as a one-shot on the object's own audio source. The clip
 * table is static: the first player created fills it and later ones reuse it, so it outlives each
 * of them. Lookup tries the exact name first and falls back to a random partial match.
 */
#include "audio/SoundPlayer.h"

#include "audio/UserSettings.h"
#include "platform/core/Object.h"
#include "platform/random/Random.h"

// The index stores positions in entries_, which stay valid because entries are only ever appended.
void SoundPlayer::SoundTable::add(const std::string& name, Clip clip) {
    if (index_.count(name)) return;
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, std::move(clip));
}

SoundPlayer::Clip SoundPlayer::SoundTable::find(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

bool SoundPlayer::Enabled() { return UserSettings::SoundEnabled(); }

void SoundPlayer::onCreated() {
    Instance = this;
    if (!sounds) {
        sounds.emplace();
        for (auto& clip : engine::sharedClips("Sounds")) {
            clip->prefetch();  // effects are short: decode them now, ahead of their first use
            sounds->add(clip->name(), clip);
        }
    }
    // The map is static and holds raw pointers, so it is emptied for each new player.
    loopSounds = {};
    // Called for its side effect: it adds the audio source now if the object has none.
    source();
}

void SoundPlayer::onDestroyed() {
    // A newer player may already have taken over Instance, which must then stay.
    if (Instance == this) Instance = nullptr;
}

engine::AudioSource* SoundPlayer::source() {
    auto* s = object().getComponent<engine::AudioSource>();
    return s ? s : object().addComponent<engine::AudioSource>();
}

void SoundPlayer::Play(const std::string& name, float volume) {
    if (!sounds) return;
    Clip clip = sounds->find(name);
    // Reached only without an exact match: if a clip "Hit" exists, "Hit" never picks "Hit1".
    if (!clip) clip = GetRandomSound(name);
    if (clip) Play(clip, volume);
}

void SoundPlayer::Play(const Clip& clip, float volume) {
    if (!UserSettings::SoundEnabled() || !clip) return;
    source()->playOneShot(clip, UserSettings::SoundVolume() * volume);
}

void SoundPlayer::PlayPlaced(const std::string& name, float volume, float pan) {
    if (!sounds || !UserSettings::SoundEnabled()) return;
    Clip clip = sounds->find(name);
    if (!clip) clip = GetRandomSound(name);
    if (clip) source()->playOneShot(clip, UserSettings::SoundVolume() * volume, pan);
}

void SoundPlayer::PlayClick() { Play(std::string("click"), ClickVolume); }

SoundPlayer::Clip SoundPlayer::GetRandomSound(const std::string& name) {
    if (!sounds) return nullptr;
    std::vector<const Clip*> matching;
    for (const auto& [key, clip] : sounds->entries())
        if (key.find(name) != std::string::npos) matching.push_back(&clip);
    if (matching.empty()) return nullptr;
    const auto count = static_cast<int>(matching.size());
    // Scales the random value to an index: with 3 matches, 0.7 gives 2.1, cut to 2, the last one.
    int index = static_cast<int>(engine::random().range(0.0f, 1.0f) * static_cast<float>(count));
    if (index >= count) index = count - 1;  // a random value of exactly 1
    return *matching[static_cast<std::size_t>(index)];
}
