#pragma once
// A small game world for the music and sound tests: a content folder of our own with short tone
// clips, the scenes "menu" and "level1" from scene files, the headless engine, and the mixer
// pulled after each frame by the frame's real time and captured, as the game does it.

#include "diagnostics/LogCapture.h"
#include "platform/audio/AudioTestFiles.h"
#include "support/TempFolder.h"

#include "ads/VoEvents.h"
#include "analytics/SafeAnalytics.h"
#include "audio/MenuView.h"
#include "audio/Registration.h"
#include "audio/UserSettings.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"
#include "platform/resources/Resources.h"

#include <fstream>
#include <optional>
#include <string>

namespace audiotest {

constexpr double kFull = 0.5 / 1.4142135623730951;  // RMS of the test tones (amplitude 0.5) at volume 1

class AudioWorld : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        engine::mixer().reset();
        engine::random().seed(7);
        engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
        Audio::registerAudioComponents(engine::registry());
        Audio::menus().mainMenuExists = [this] { return mainMenu; };
        Audio::menus().levelScreen = [this] { return gameMenu; };
        write("templates/MusicTrack.json",
              R"({"name": "MusicTrack", "components": [{"type": "AudioSource"},
                  {"type": "CustomMusicSource", "fields": {"DebugMode": true}}]})");
        write("scenes/level1.json", R"({"objects": []})");
        write("scenes.json", R"({"scenes": ["menu", "level1"]})");
    }
    void TearDown() override {
        Audio::resetMenus();
        engine::mixer().setTap(nullptr);
        LogCapture::TearDown();
    }

    void write(const std::string& file, const std::string& text) {
        std::filesystem::create_directories((dir.path() / file).parent_path());
        std::ofstream(dir.path() / file) << text;
    }
    void clip(const std::string& folder, const std::string& name, double seconds, double frequency = 440) {
        writeTone(dir.path() / "Resources" / folder / (name + ".wav"), seconds, frequency, 0.5);
    }
    // A clip of noise at the tones' level (kFull at volume 1): a track that follows itself adds to
    // itself in power, as music does, where a tone might cancel its own copy.
    void noiseClip(const std::string& folder, const std::string& name, double seconds) {
        writeNoise(dir.path() / "Resources" / folder / (name + ".wav"), seconds, kFull * 1.7320508075688772);
    }
    // The quietest stretch of `width` seconds of the mix between two times, by RMS.
    double quietest(double from, double to, double width = 0.01) const {
        const std::vector<float> mix = capture->samples();
        double least = 1e9;
        for (double t = from; t + width <= to + 1e-9; t += width) least = std::min(least, rms(mix, t, t + width));
        return least;
    }
    // Starts the game at the menu scene with a music player of these fields (JSON members).
    void start(const std::string& playerFields = "") {
        write("scenes/menu.json", R"({"objects": [{"name": "MusicPlayer", "components": [{"type": "MusicPlayer",
              "fields": {"TrackTemplate": {"template": "MusicTrack"}, "DebugMode": true)" +
                                      (playerFields.empty() ? "" : ", " + playerFields) + "}}]}]}");
        boot();
    }
    // Starts the game at the menu scene as its file stands.
    void boot() {
        engine::setResources(std::make_shared<engine::Resources>(dir.path().string()));
        world.emplace(engine::EngineOptions{.contentDir = dir.path().string()});
        world->loadBuildList();
        world->loadFirstScene();
        clock.emplace(engine::mixer());
        capture.emplace(engine::mixer());
    }
    // Runs frames of 1/60 s for this long, pulling the mixer after each.
    void run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            world->runFrame();
            clock->advance(world->time().unscaledDeltaTime);
        }
    }
    double now() const { return capture->seconds(); }
    // RMS of the captured mix between two times.
    double level(double from, double to) const { return rms(capture->samples(), from, to); }
    int logged(const std::string& text) const {
        int n = 0;
        for (const auto& m : sink->messages())
            if (m == text) ++n;
        return n;
    }

    engine::test::TempFolder dir{"audio-world"};
    bool mainMenu = true;
    std::optional<Audio::LevelScreen> gameMenu;  // the in-game menu's screen, as the music reads it
    std::optional<engine::Engine> world;
    std::optional<engine::HeadlessAudioClock> clock;
    std::optional<MixCapture> capture;
};

}  // namespace audiotest
