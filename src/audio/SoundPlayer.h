#pragma once
// Sound effects by name. The first sound player loads every clip of the resource folder "Sounds"
// once for the whole run; each plays an effect as an overlapping one-shot on its object's audio
// source, at the user's sound volume times the given factor, and only while sound is on.
//
//   SoundPlayer::Instance->Play("GUN", 1);    // the clip "GUN", or a clip whose name contains it
//   SoundPlayer::Instance->PlayClick();       // menu buttons: "click" at ClickVolume
//
// A name that is not a clip name picks one of the clips whose names contain it, each with equal
// chance ("Hit" plays "Hit1" or "Hit2"); a name found in no clip name plays nothing. The most
// recently created sound player is Instance (none once it is gone with its scene). The object
// needs an audio source; the player adds one when there is none.

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SoundPlayer : public engine::Component {
public:
    using Clip = std::shared_ptr<engine::AudioClip>;

    static inline SoundPlayer* Instance = nullptr;

    // Every clip of "Sounds" by name, in the order the folder lists them; none until the first
    // sound player is created.
    class SoundTable {
    public:
        void add(const std::string& name, Clip clip);  // the first clip of a name wins
        Clip find(const std::string& name) const;
        const std::vector<std::pair<std::string, Clip>>& entries() const { return entries_; }

    private:
        std::vector<std::pair<std::string, Clip>> entries_;
        std::map<std::string, std::size_t> index_;
    };
    static inline std::optional<SoundTable> sounds;
    static inline std::map<std::string, engine::AudioSource*> loopSounds;

    float ClickVolume = 1.0f;

    static bool Enabled();
    void Play(const std::string& name, float volume);
    void Play(const Clip& clip, float volume);
    // A sound of the world, placed left (-1) or right (1) of the listener.
    void PlayPlaced(const std::string& name, float volume, float pan);
    void PlayClick();
    // The clip of a random key of `sounds` that contains `name`; none when no key does.
    static Clip GetRandomSound(const std::string& name);

    void onCreated() override;
    void onDestroyed() override;

private:
    engine::AudioSource* source();
};
