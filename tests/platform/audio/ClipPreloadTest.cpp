// Clips opened ahead of need by the loader thread: the game must see exactly what it saw when the
// main thread opened each file itself.
#include "AudioTestFiles.h"

#include "diagnostics/LogCapture.h"
#include "platform/audio/AudioSource.h"
#include "platform/resources/Resources.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using audiotest::writeTone;

namespace {

class ClipPreload : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        engine::setResources(std::make_shared<engine::Resources>(dir.path().string()));
    }
    std::filesystem::path file(const std::string& folder, const std::string& name) const {
        return dir.path() / "Resources" / folder / name;
    }
    std::size_t errorsNaming(const std::string& text) const {
        const auto messages = sink->messages();
        return static_cast<std::size_t>(
            std::count_if(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; }));
    }

    engine::test::TempFolder dir{"clip-preload"};
};

TEST_F(ClipPreload, TheGameGetsThePreloadedClipsInTheListingsOrder) {
    for (int i = 0; i < 6; ++i) writeTone(file("Sounds", "s" + std::to_string(i) + ".ogg"), 0.2 + 0.1 * i, 440, 0.5, SF_FORMAT_OGG);
    writeTone(file("Music", "track.ogg"), 12.0, 220, 0.5, SF_FORMAT_OGG);
    engine::preloadClips({"Sounds", "Music"});

    // Asked for at once, while the loader may still be on them: each is opened once and shared.
    const auto sounds = engine::sharedClips("Sounds");
    ASSERT_EQ(sounds.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sounds[i]->name(), "s" + std::to_string(i));
        EXPECT_NEAR(sounds[i]->length(), 0.2 + 0.1 * i, 0.02);
        EXPECT_FALSE(sounds[i]->streamed());
        EXPECT_EQ(engine::sharedClip({sounds[i]->name(), sounds[i]->path()}), sounds[i]);
    }
    const auto music = engine::sharedClips("Music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0]->streamed());
    EXPECT_NEAR(music[0]->length(), 12.0, 0.02);
    // Preloading again hands out the same clips, not new ones.
    engine::preloadClips({"Sounds"});
    EXPECT_EQ(engine::sharedClips("Sounds"), sounds);
    EXPECT_TRUE(sink->messages().empty());
}

TEST_F(ClipPreload, AnUnreadableFileIsOneErrorWhenFirstAskedForAndIsLeftOut) {
    audiotest::writeBytes(file("Sounds", "a_broken.wav"), "RIFF....WAVEnot a sound");
    writeTone(file("Sounds", "b_good.wav"), 0.3, 440, 0.5);
    engine::preloadClips({"Sounds"});
    const auto good = engine::sharedClip({"b_good", file("Sounds", "b_good.wav").string()});
    ASSERT_NE(good, nullptr);
    // The loader stays quiet: the error belongs to the scene that asks for the file.
    EXPECT_EQ(errorsNaming("a_broken.wav"), 0u);

    const auto sounds = engine::sharedClips("Sounds");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], good);
    EXPECT_EQ(errorsNaming("a_broken.wav"), 1u);
    EXPECT_EQ(engine::sharedClips("Sounds").size(), 1u);  // asked again: no second line
    EXPECT_EQ(errorsNaming("a_broken.wav"), 1u);
}

TEST_F(ClipPreload, AMissingOrUnlistableFolderIsLeftToTheSceneThatListsIt) {
    EXPECT_NO_THROW(engine::preloadClips({"Nowhere", "../outside"}));
    EXPECT_TRUE(engine::sharedClips("Nowhere").empty());
    EXPECT_TRUE(sink->messages().empty());
}

}  // namespace
