/*
 * Plays one looping clip through the object's audio source and keeps that source's volume up to
 * date. The start, the frames of the fade-in, enabling and the two settings events all go through
 * apply(), which computes the volume afresh from the fields, the fade and the user's settings.
 * Subscriptions last from onEnabled to onDisabled. Registration adds the checks that reject bad
 * fields and the advice about a clip that cannot be found.
 */
#include "audio/AmbientSound.h"

#include "audio/UserSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Spelling.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace {

// The longest step a fade-in takes in one frame: a level's first frame, after a long load, does
// not jump to full volume.
constexpr float kLongestFadeStep = 1.0f / 15;

// The clip is named by the last part of its path: "Ambience/yard_wind" becomes "yard_wind". An
// empty or unknown path gives null.
std::shared_ptr<engine::AudioClip> findClip(const std::string& path) {
    if (path.empty()) return nullptr;
    const auto file = engine::resources().findFile(path, engine::ResourceKind::Audio);
    if (!file) return nullptr;
    const std::size_t slash = path.rfind('/');
    return engine::sharedClip({slash == std::string::npos ? path : path.substr(slash + 1), *file});
}

// Reports through the list instead of throwing, so an unknown clip does not stop the scene.
void adviseClip(const std::string& path, std::vector<engine::CheckError>& out) {
    const engine::Resources& res = engine::resources();
    if (path.empty() || res.root().empty()) return;  // no content folder: scenes built by code
    try {
        if (res.findFile(path, engine::ResourceKind::Audio)) return;
    } catch (const engine::Exception& e) {
        out.emplace_back("clip", e.what());
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::vector<std::string> known;
    // The folder is put back in front of each name, so that the suggestions compare with the full
    // path as it was written.
    for (const engine::ResourceFile& f : res.listAudio(folder)) known.push_back(folder + f.name);
    out.emplace_back("clip", "no audio resource \"" + path + "\" under " + res.root() + engine::didYouMean(path, known) +
                                 ": the ambience stays silent");
}

}  // namespace

float AmbientSound::currentVolume() const {
    if (!UserSettings::SoundEnabled()) return 0.0f;
    const float fade = fadeIn > 0 ? std::min(1.0f, faded_ / fadeIn) : 1.0f;
    return std::clamp(volume, 0.0f, 1.0f) * fade * std::clamp(UserSettings::SoundVolume(), 0.0f, 1.0f);
}

void AmbientSound::apply() {
    if (source_) source_->setVolume(currentVolume());
}

void AmbientSound::onStart() {
    source_ = object().getComponent<engine::AudioSource>();
    if (!source_) source_ = object().addComponent<engine::AudioSource>();
    source_->setClip(findClip(clip));
    source_->setLoop(true);
    // The fade is reset and applied before play(), so the first sound comes out at the faded
    // volume and not at whatever the source had.
    faded_ = 0;
    apply();
    source_->play();
}

void AmbientSound::onFrame() {
    // Once the fade is complete, frames cost nothing more; later changes arrive through the
    // settings events.
    if (!source_ || faded_ >= fadeIn) return;
    // With steps of at most 1/15 second, a 3 second fade spreads over some 45 frames or more,
    // however slow they are.
    faded_ += std::min(engine::time().unscaledDeltaTime, kLongestFadeStep);
    apply();
}

void AmbientSound::onEnabled() {
    UserSettings::SoundChanged.subscribe(this, &AmbientSound::HandleSoundChanged);
    UserSettings::SoundVolumeChanged.subscribe(this, &AmbientSound::HandleSoundVolumeChanged);
    subscribed_ = true;
    // The source is found only in onStart, so null here means that has not run.
    if (!source_) return;  // not started yet: the start plays it
    apply();
    if (!source_->isPlaying()) source_->play();  // enabled again after its object was switched off
}

void AmbientSound::onDisabled() {
    // Unsubscribes once for each time it subscribed; a second call does nothing.
    if (!subscribed_) return;
    UserSettings::SoundChanged.unsubscribe(this, &AmbientSound::HandleSoundChanged);
    UserSettings::SoundVolumeChanged.unsubscribe(this, &AmbientSound::HandleSoundVolumeChanged);
    subscribed_ = false;
}

void AmbientSound::HandleSoundChanged() { apply(); }
void AmbientSound::HandleSoundVolumeChanged() { apply(); }

namespace Audio {

void registerAmbientSound(engine::Registry& registry) {
    registry.add<AmbientSound>("AmbientSound", "A level's quiet looping ambience (wind, a distant hum) at the sound setting")
        .field("clip", &AmbientSound::clip, "Audio resource path of a clip that loops without a seam (\"Ambience/yard_wind\")")
        .field("volume", &AmbientSound::volume, "Its volume at full sound volume, 0..1 (ambience sits low: 0.2 to 0.4)")
        .field("fadeIn", &AmbientSound::fadeIn, "Seconds it takes to fade in when the scene starts; 0: at once")
        .check([](const AmbientSound& a) {
            if (a.clip.empty()) throw engine::CheckError("clip", "not set: name an audio resource (\"Ambience/yard_wind\")");
            // Written as a negated range so that NaN, which fails every comparison, is rejected
            // too.
            if (!(a.volume >= 0 && a.volume <= 1))
                throw engine::CheckError("volume", "expected a number from 0 to 1");
            // Infinity would pass the comparison alone, and the fade would then never finish.
            if (!(a.fadeIn >= 0 && std::isfinite(a.fadeIn)))
                throw engine::CheckError("fadeIn", "expected a number of seconds from 0 on");
        })
        .advise([](const AmbientSound& a, std::vector<engine::CheckError>& out) { adviseClip(a.clip, out); });
}

}  // namespace Audio
