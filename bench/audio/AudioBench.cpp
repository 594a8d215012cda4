// The mixer's cost, and the main thread's frames while a music track starts.
//
// Mix32Sources/limited: 32 looping sources at 48 kHz stereo, loud enough together that the
// limiter works all the time (the worst case a level with many shots meets); quiet: the same
// sources far below full scale, the limiter idle. Time is per second of audio, mixed in blocks of
// 1024 frames as the audio device asks for them. Leaves out the device's own cost.
//
// FrameWhileTrackStarts: a real-clock engine with a music player whose track clip (an Ogg Vorbis
// file of the shipped content, opened afresh and not decoded) starts in the first frame, while the
// SDL2 audio device (its dummy driver: no sound card here) pulls the mixer on its own thread.
// Reports the longest of the first 60 frames; decoding runs on its own thread and never in one.
//
// OpenMusicFolders: opening the clips of the three music folders, as the music player does when
// the menu scene loads (headers only).
//
// StreamedTrack: one shipped music track (Ogg Vorbis, streamed) played in a loop by a mixer that
// waits for the streaming thread, as the headless clock has it; time per second of music, in
// blocks of 1024 frames. The time is the main thread's, so it holds the decoding it waited for
// (the streaming thread reads ahead, so not all of it) and the mixing, but not what the streaming
// thread did while the main thread mixed: cpu_ms_per_s counts the process's CPU time for both.
// heap_kb is the heap in use above what it was before the track started (the stream's ring, the
// decoder's state), read when the run ends. Leaves out the device.
//
// StreamStart: what starting a streamed track costs its caller (play(): the stream's ring and its
// place on the streaming thread; the file is opened there, not here).

#include "audio/CustomMusicSource.h"
#include "audio/Registration.h"
#include "audio/UserSettings.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::shared_ptr<engine::AudioClip> chord(int index) {
    // Ten seconds of three detuned partials with a little noise: busy, like music.
    std::vector<float> s(48000 * 10 * 2);
    std::uint32_t seed = 1234u + static_cast<std::uint32_t>(index);
    const double f = 110.0 * std::pow(2.0, index / 12.0);
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / 48000.0;
        const double v = 0.3 * std::sin(2 * M_PI * f * t) + 0.2 * std::sin(2 * M_PI * f * 1.501 * t) +
                         0.1 * std::sin(2 * M_PI * f * 2.003 * t) + 0.05 * ((seed >> 8) / 8388608.0 - 1.0);
        s[2 * i] = static_cast<float>(v);
        s[2 * i + 1] = static_cast<float>(v * 0.9);
    }
    return engine::AudioClip::fromSamples("chord" + std::to_string(index), std::move(s));
}

void mix32(benchmark::State& state, float volume) {
    engine::Mixer mixer;
    for (int i = 0; i < 32; ++i) {
        const auto v = mixer.createVoice();
        mixer.setClip(v, chord(i));
        mixer.setLoop(v, true);
        mixer.setVolume(v, volume);
        mixer.play(v);
        mixer.setPosition(v, 0.3f * static_cast<float>(i));
    }
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        for (int done = 0; done < 48000; done += 1024) mixer.mix(out.data(), std::min(1024, 48000 - done));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Mix32Sources_limited(benchmark::State& state) { mix32(state, 0.5f); }
void BM_Mix32Sources_quiet(benchmark::State& state) { mix32(state, 0.02f); }
BENCHMARK(BM_Mix32Sources_limited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32Sources_quiet)->Unit(benchmark::kMillisecond);

void BM_FrameWhileTrackStarts(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
    UserSettings::ReadPrefs();
    Audio::registerAudioComponents(engine::registry());
    auto resources = std::make_shared<engine::Resources>(GAME_CONTENT_DIR);
    engine::setResources(resources);
    const auto files = resources->listAudio("Music/Game");
    if (files.empty()) {
        state.SkipWithError("no game music in the content");
        return;
    }
    auto device = engine::AudioDevice::open(engine::mixer());
    if (!device) {
        state.SkipWithError("no SDL audio device, not even the dummy one");
        return;
    }
    double longest = 0, longestStartFrame = 0;
    for (auto _ : state) {
        engine::Engine world({.contentDir = "", .realClock = true});
        world.setBuildList({{0, "bench", ""}});
        world.setSceneBuilder("bench", [&](engine::Engine& e) {
            engine::Object& track = e.createObject("track");
            track.addComponent<engine::AudioSource>();
            track.addComponent<CustomMusicSource>()->Clip = engine::AudioClip::open(files.front().path, "track");
        });
        world.loadFirstScene();
        for (int frame = 0; frame < 60; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            world.runFrame();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, ms);
            if (frame == 0) longestStartFrame = std::max(longestStartFrame, ms);
        }
        world.shutdown();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["track_start_frame_ms"] = longestStartFrame;
}
BENCHMARK(BM_FrameWhileTrackStarts)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the music player's creation costs in the frame that loads the menu: opening every clip of
// the three music folders (headers only; no decoding), uncached as on the first visit.
void BM_OpenMusicFolders(benchmark::State& state) {
    engine::Resources resources(GAME_CONTENT_DIR);
    std::vector<engine::ResourceFile> files;
    for (const char* folder : {"Music", "Music/Menu", "Music/Game"})
        for (auto& f : resources.listAudio(folder)) files.push_back(f);
    for (auto _ : state) benchmark::DoNotOptimize(engine::loadClips(files));
    state.counters["clips"] = static_cast<double>(files.size());
}
BENCHMARK(BM_OpenMusicFolders)->Unit(benchmark::kMillisecond);

std::string shippedTrack() {
    engine::Resources resources(GAME_CONTENT_DIR);
    const auto files = resources.listAudio("Music/Game");
    return files.empty() ? std::string() : files.front().path;
}

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_StreamedTrack(benchmark::State& state) {
    const std::string path = shippedTrack();
    if (path.empty()) {
        state.SkipWithError("no game music in the content");
        return;
    }
    // The streams of an earlier run are freed by the streaming thread; let it finish first.
    for (int i = 0; i < 400 && engine::ClipStream::liveCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine::Mixer mixer;
    mixer.setWaitForDecoding(true);
    std::vector<float> out(1024 * 2);
    mixer.mix(out.data(), 1024);
    const std::size_t before = heapInUse();
    const auto v = mixer.createVoice();
    mixer.setClip(v, engine::AudioClip::open(path, "track"));
    mixer.setLoop(v, true);
    mixer.play(v);
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        for (int done = 0; done < 48000; done += 1024) mixer.mix(out.data(), std::min(1024, 48000 - done));
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = processCpuSeconds() - cpuStart;
    state.counters["cpu_ms_per_s"] = 1000.0 * cpu / static_cast<double>(state.iterations());
    state.counters["heap_kb"] = static_cast<double>(heapInUse() - before) / 1024.0;
    state.counters["streamed"] = mixer.clip(v)->streamed() ? 1 : 0;
}
BENCHMARK(BM_StreamedTrack)->Unit(benchmark::kMillisecond);

void BM_StreamStart(benchmark::State& state) {
    const std::string path = shippedTrack();
    if (path.empty()) {
        state.SkipWithError("no game music in the content");
        return;
    }
    engine::Mixer mixer;
    const auto clip = engine::AudioClip::open(path, "track");
    const auto v = mixer.createVoice();
    mixer.setClip(v, clip);
    for (auto _ : state) {
        mixer.play(v);  // again while playing: a new stream from the start, the old one let go
    }
}
BENCHMARK(BM_StreamStart)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace
