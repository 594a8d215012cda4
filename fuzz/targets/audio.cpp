// An audio resource as the game meets it: a file in the sound effects' or the music's resource
// folder ("Sounds/fuzz" or "Music/Menu/fuzz": .wav, .ogg or .flac, the first byte of the input
// picks the folder and the extension), found by its resource path, opened through the clip loading
// (header only) and then played for a moment through the mixer, the way a sound player or the
// music player plays it, headless (the mix waits for the background decoder). The decoder is
// libsndfile's (not instrumented for coverage); what is checked is our side: a file that cannot be
// read is an error naming it, a clip has a length, and the mix stays finite and within the limiter.
#include "FuzzSupport.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/resources/Resources.h"

#include <cmath>
#include <vector>

namespace {

constexpr const char* kFolders[] = {"Sounds", "Music/Menu"};
constexpr const char* kExtensions[] = {".wav", ".ogg", ".flac"};

std::string file(std::size_t folder, std::size_t extension) {
    return std::string("Resources/") + kFolders[folder] + "/fuzz" + kExtensions[extension];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ContentOverlay content({file(0, 0), file(0, 1), file(0, 2), file(1, 0), file(1, 1), file(1, 2)});
    static const bool ready = [] {
        fuzz::quietLog();
        engine::setResources(std::make_shared<engine::Resources>(content.root().string()));
        for (std::size_t i = 0; i < 6; ++i) content.restore(i);  // none shipped: removed
        engine::mixer().setWaitForDecoding(true);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::size_t folder = (data[0] >> 4) % 2, extension = (data[0] & 0x0F) % 3;
    const std::size_t which = folder * 3 + extension;
    content.write(fuzz::text(data + 1, size - 1), which);

    const std::string resource = std::string(kFolders[folder]) + "/fuzz";
    const std::optional<std::string> path = engine::resources().findFile(resource, engine::ResourceKind::Audio);
    if (!path) fuzz::fail("the audio resource was not found");
    std::shared_ptr<engine::AudioClip> clip;
    try {
        clip = engine::AudioClip::open(*path, "fuzz");
    } catch (const engine::Exception& e) {
        if (std::string_view(e.what()).find("fuzz.") == std::string_view::npos)
            fuzz::fail(std::string("an error that does not name the file: ") + e.what());
    }
    if (clip) {
        if (!(clip->length() > 0)) fuzz::fail("a clip that opened with no length");
        engine::Mixer& mixer = engine::mixer();
        const engine::Mixer::VoiceId voice = mixer.createVoice();
        mixer.setClip(voice, clip);
        mixer.play(voice);
        mixer.playOneShot(voice, clip, 0.5f);
        // A sixth of a second, in the blocks an audio device asks for.
        std::vector<float> out(512 * engine::Mixer::kChannels);
        for (int block = 0; block < 16; ++block) {
            mixer.mix(out.data(), 512);
            for (const float s : out)
                if (!std::isfinite(s) || std::fabs(s) > 1.0f) fuzz::fail("a mix with a sample that is not finite or past full scale");
        }
        // The rest decodes before the file changes (the decoder reads it by its path).
        clip->waitForFrames(clip->frames());
        if (clip->decodedFrames() > clip->frames()) fuzz::fail("more frames decoded than the clip holds");
        mixer.destroyVoice(voice);
        mixer.reset();
    }
    std::error_code ec;
    std::filesystem::remove(content.path(file(folder, extension)), ec);
    return 0;
}
