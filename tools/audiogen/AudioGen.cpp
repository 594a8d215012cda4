// Makes the game's sounds and music and writes them as Ogg Vorbis under a resources folder:
//   audiogen --out games/shooter/content/Resources [--soundfont /usr/share/sounds/sf2/FluidR3_GM.sf2] [--work DIR]
//            [--only sounds|music|ambience]
//   audiogen --measure FILE...      length, loudness, peak and RMS envelope of 48 kHz stereo files
// Effects are synthesized here; music is composed here as note data (Composer.h), rendered by the
// FluidSynth program with a General MIDI sound font, then mastered to -16 LUFS with the game's
// own limiter keeping peaks under -1.5 dBFS; the levels' ambience loops are made in Ambience.cpp.
// Prints what it made, with length, loudness and peak.

#include "Ambience.h"
#include "Composer.h"
#include "Loudness.h"

#include "platform/audio/Mixer.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace audiogen;

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMusicLufs = -16.0;
constexpr double kEffectPeakDb = -5.0;     // the encoder may add a little; they stay under -3 dBFS
constexpr double kEffectMaxLufs = -14.0;   // long effects no louder than the music around them

struct Noise {  // white noise, the same every run
    std::uint32_t s = 12345;
    double next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 8388608.0 - 1.0;
    }
};

struct OnePole {  // a one-pole low pass
    double a, y = 0;
    explicit OnePole(double cutoff) : a(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)) {}
    double run(double x) { return y += a * (x - y); }
};

std::vector<float> stereo(const std::vector<double>& mono, double pan = 0) {
    std::vector<float> out(mono.size() * 2);
    const double l = std::cos((pan + 1) * kPi / 4), r = std::sin((pan + 1) * kPi / 4);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        out[2 * i] = static_cast<float>(mono[i] * l * std::sqrt(2.0));
        out[2 * i + 1] = static_cast<float>(mono[i] * r * std::sqrt(2.0));
    }
    return out;
}

void scaleToPeak(std::vector<float>& x, double peakDb) {
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    const float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& v : x) v *= gain;
}

// ---- Effects -----------------------------------------------------------------------------------

std::vector<float> click() {
    const int n = kRate * 30 / 1000;
    std::vector<double> x(n);
    Noise noise;
    OnePole tone(6000);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::exp(-t * 260);
        x[i] = env * (0.6 * std::sin(2 * kPi * 1850 * t) + 0.4 * tone.run(noise.next()));
    }
    return stereo(x);
}

std::vector<float> gunshot(double pitch, std::uint32_t seed) {
    const int n = kRate * 55 / 100;
    std::vector<double> x(n);
    Noise noise{seed};
    OnePole body(2400 * pitch), air(9000);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double crack = std::exp(-t * 70) * air.run(noise.next());
        const double blast = std::exp(-t * 14) * body.run(noise.next());
        phase += 2 * kPi * (45 + 110 * std::exp(-t * 30)) * pitch / kRate;  // the thump falls in pitch
        const double thump = std::exp(-t * 18) * std::sin(phase);
        const double attack = std::min(1.0, t / 0.0008);
        x[i] = attack * (0.55 * crack + 0.9 * blast + 0.8 * thump);
    }
    return stereo(x);
}

void metalClick(double at, double freq, double length, std::vector<double>& x, std::uint32_t seed) {
    Noise noise{seed};
    OnePole soften(5000);
    const int start = static_cast<int>(at * kRate);
    for (int i = 0; i < static_cast<int>(length * kRate) && start + i < static_cast<int>(x.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::exp(-t * 55);
        x[static_cast<std::size_t>(start + i)] +=
            env * (0.5 * std::sin(2 * kPi * freq * t) + 0.3 * std::sin(2 * kPi * freq * 2.76 * t) +
                   0.5 * soften.run(noise.next()) * std::exp(-t * 200));
    }

}

std::vector<float> reload() {
    std::vector<double> x(kRate * 7 / 10);
    metalClick(0.0, 1400, 0.25, x, 7);   // the magazine out
    metalClick(0.28, 900, 0.2, x, 8);    // in
    metalClick(0.45, 2100, 0.2, x, 9);   // the slide
    return stereo(x, 0.1);
}

std::vector<float> impact(double freq, std::uint32_t seed) {
    const int n = kRate * 3 / 10;
    std::vector<double> x(n);
    Noise noise{seed};
    OnePole lp(1800 + freq * 3);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        x[static_cast<std::size_t>(i)] =
            std::exp(-t * 28) * (0.7 * lp.run(noise.next()) + 0.5 * std::sin(2 * kPi * freq * t) * std::exp(-t * 20));
    }
    return stereo(x);
}

// The player's hit marker: a short bright tick, two close partials that die in 60 ms.
std::vector<float> hitTick() {
    const int n = kRate * 7 / 100;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.001);
        x[static_cast<std::size_t>(i)] =
            attack * std::exp(-t * 70) * (0.6 * std::sin(2 * kPi * 1850 * t) + 0.4 * std::sin(2 * kPi * 2780 * t));
    }
    return stereo(x);
}

// A footstep on hard ground: a dull thud of low-passed noise with a little grit on top.
std::vector<float> footstep(std::uint32_t seed) {
    const int n = kRate * 12 / 100;
    std::vector<double> x(n);
    Noise noise{seed};
    OnePole low(420), grit(2600);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.004);
        x[static_cast<std::size_t>(i)] =
            attack * (std::exp(-t * 45) * low.run(noise.next()) * 2.2 + std::exp(-t * 90) * grit.run(noise.next()) * 0.35 +
                      std::exp(-t * 60) * 0.5 * std::sin(2 * kPi * 85 * t));
    }
    return stereo(x);
}

// A note of a soft bell-like synth voice, added into a stereo buffer.
void bell(std::vector<float>& out, double at, double freq, double length, double level, double pan) {
    const int start = static_cast<int>(at * kRate);
    const int n = static_cast<int>(length * kRate);
    const double l = std::cos((pan + 1) * kPi / 4), r = std::sin((pan + 1) * kPi / 4);
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(start + i);
        if (2 * k + 1 >= out.size()) break;
        const double t = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, t / 0.006) * std::exp(-t * 2.2 / length * 2);
        const double v = env * level *
                         (std::sin(2 * kPi * freq * t) + 0.35 * std::sin(4 * kPi * freq * t) +
                          0.12 * std::sin(6 * kPi * freq * t + 0.5));
        out[2 * k] += static_cast<float>(v * l);
        out[2 * k + 1] += static_cast<float>(v * r);
    }
}

double keyFreq(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// A coin: two quick bright bell notes, a fourth apart.
std::vector<float> coinPickup() {
    std::vector<float> out(static_cast<std::size_t>(kRate * 0.45) * 2);
    bell(out, 0.0, keyFreq(83), 0.16, 0.5, 0);   // B
    bell(out, 0.06, keyFreq(88), 0.38, 0.5, 0);  // E
    return out;
}

// A quick side step: noise swept up through a band-pass, in and out.
std::vector<float> swish() {
    const int n = kRate * 22 / 100;
    std::vector<double> x(n);
    Noise noise{77};
    OnePole low(800), high(300);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        low.a = 1.0 - std::exp(-2.0 * kPi * (900 + 5000 * t) / kRate);  // the sweep
        const double v = low.run(noise.next());
        const double band = v - high.run(v);
        x[static_cast<std::size_t>(i)] = std::sin(kPi * t) * std::sin(kPi * t) * band * 1.4;
    }
    return stereo(x);
}

// Running into a crate: a low thump, a wooden crack and falling debris.
std::vector<float> crash() {
    const int n = kRate * 8 / 10;
    std::vector<double> x(n);
    Noise noise{91};
    OnePole body(1200), debris(3500);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * (70 + 90 * std::exp(-t * 25)) / kRate;
        const double thump = std::exp(-t * 12) * std::sin(phase);
        const double crack = std::exp(-t * 45) * body.run(noise.next());
        const double rattle = (t > 0.08 ? std::exp(-(t - 0.08) * 6) : 0) * debris.run(noise.next()) *
                              (0.5 + 0.5 * std::sin(2 * kPi * 23 * t));
        x[static_cast<std::size_t>(i)] = 0.9 * thump + 0.8 * crack + 0.35 * rattle;
    }
    return stereo(x);
}

// The coin goal met: a short rising arpeggio.
std::vector<float> goalJingle() {
    std::vector<float> out(static_cast<std::size_t>(kRate * 1.0) * 2);
    const int notes[4] = {79, 83, 86, 91};  // G B D G
    for (int i = 0; i < 4; ++i) bell(out, i * 0.07, keyFreq(notes[i]), 0.5, 0.4, -0.2 + i * 0.13);
    return out;
}

std::vector<float> winJingle() {
    std::vector<float> out(static_cast<std::size_t>(kRate * 2.4) * 2);
    const int arpeggio[4] = {72, 76, 79, 84};  // C E G C
    for (int i = 0; i < 4; ++i) bell(out, i * 0.12, keyFreq(arpeggio[i]), 0.9, 0.5, -0.3 + i * 0.2);
    for (int k : {72, 76, 79, 84, 88}) bell(out, 0.55, keyFreq(k), 1.8, 0.3, 0);
    return out;
}

std::vector<float> loseJingle() {
    // A muted brass-like voice sinking by semitones, the last note held with a slow vibrato.
    std::vector<float> out(static_cast<std::size_t>(kRate * 2.6) * 2);
    const int fall[4] = {67, 66, 65, 64};  // G F# F E
    for (int i = 0; i < 4; ++i) {
        const double at = i * 0.42;
        const int start = static_cast<int>(at * kRate);
        const double length = i == 3 ? 1.3 : 0.4;
        double phase = 0;
        for (int s = 0; s < static_cast<int>(length * kRate); ++s) {
            const std::size_t k = static_cast<std::size_t>(start + s);
            if (2 * k + 1 >= out.size()) break;
            const double t = static_cast<double>(s) / kRate;
            const double vibrato = i == 3 ? 1 + 0.012 * std::sin(2 * kPi * 5 * t) : 1;
            phase += 2 * kPi * keyFreq(fall[i] - 12) * vibrato / kRate;
            const double env = std::min(1.0, t / 0.02) * std::min(1.0, (length - t) / 0.1) * (i == 3 ? std::exp(-t * 1.2) : 1);
            const double v = env * 0.25 *
                             (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase) + 0.15 * std::sin(4 * phase));
            out[2 * k] += static_cast<float>(v);
            out[2 * k + 1] += static_cast<float>(v);
        }
    }
    return out;
}

// ---- Files -------------------------------------------------------------------------------------

std::vector<float> readFile(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error("cannot read " + path.string());
    if (info.samplerate != kRate || info.channels != 2) throw std::runtime_error(path.string() + ": not 48 kHz stereo");
    std::vector<float> x(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    return x;
}

void writeOgg(const fs::path& path, const std::vector<float>& x) {
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    double quality = 0.45;
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    // In blocks: the Vorbis encoder does not take minutes of audio in one call.
    const std::size_t frames = x.size() / 2;
    for (std::size_t at = 0; at < frames; at += 4096)
        sf_writef_float(f, x.data() + at * 2, static_cast<sf_count_t>(std::min<std::size_t>(4096, frames - at)));
    sf_close(f);
}

// Drops silence after the end, keeping a short ring-out.
void trimTail(std::vector<float>& x) {
    std::size_t last = x.size() / 2;
    while (last > 0 && std::fabs(x[2 * last - 1]) < 1e-3f && std::fabs(x[2 * last - 2]) < 1e-3f) --last;
    x.resize(std::min(x.size(), (last + kRate / 10) * 2));
}

// Gain to the target loudness, peaks held under -1 dBFS by the game's limiter; a few rounds,
// since limiting takes a little loudness away.
void master(std::vector<float>& x) {
    const std::vector<float> original = x;
    double gainDb = kMusicLufs - integratedLoudness(x);
    for (int round = 0; round < 4; ++round) {
        x = original;
        const auto gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        for (float& v : x) v *= gain;
        engine::Limiter limiter(0.841f, 0.2f);  // -1.5 dBFS, room for the encoder's overshoot
        x.resize(x.size() + engine::Limiter::kLookahead * 2, 0.0f);
        limiter.process(x.data(), static_cast<int>(x.size() / 2));
        x.erase(x.begin(), x.begin() + engine::Limiter::kLookahead * 2);
        const double off = kMusicLufs - integratedLoudness(x);
        if (std::fabs(off) < 0.1) break;
        gainDb += off;
    }
}

}  // namespace

// Prints a file's length, loudness, peak and RMS envelope (dBFS per 5 s): listening by numbers.
int measure(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        SF_INFO info{};
        SNDFILE* f = sf_open(argv[i], SFM_READ, &info);
        if (!f || info.channels != 2 || info.samplerate != kRate) {
            std::cerr << argv[i] << ": not a 48 kHz stereo file\n";
            if (f) sf_close(f);
            return 1;
        }
        std::vector<float> x(static_cast<std::size_t>(info.frames) * 2);
        sf_readf_float(f, x.data(), info.frames);
        sf_close(f);
        std::size_t clipped = 0;
        for (float v : x) clipped += std::fabs(v) >= 1.0f;
        std::printf("%s: %.1f s, %.2f LUFS, peak %.2f dBFS, %zu samples at full scale\n  RMS per 5 s:", argv[i],
                    x.size() / 2.0 / kRate, integratedLoudness(x), peakDb(x), clipped);
        for (std::size_t at = 0; at < x.size(); at += 5 * kRate * 2) {
            double sum = 0;
            const std::size_t end = std::min(x.size(), at + 5 * kRate * 2);
            for (std::size_t k = at; k < end; ++k) sum += static_cast<double>(x[k]) * x[k];
            std::printf(" %.0f", 10 * std::log10(std::max(sum / static_cast<double>(end - at), 1e-18)));
        }
        std::printf("\n");
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--measure") return measure(argc, argv);
    fs::path out, work = fs::temp_directory_path() / "audiogen";
    std::string soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    std::string game = "shooter";
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--out") out = argv[i + 1];
        else if (flag == "--only") only = argv[i + 1];
        else if (flag == "--soundfont") soundfont = argv[i + 1];
        else if (flag == "--work") work = argv[i + 1];
        else if (flag == "--game") game = argv[i + 1];
    }
    if (out.empty()) {
        std::cerr << "usage: audiogen --out games/NAME/content/Resources [--game shooter|runner] [--soundfont FILE.sf2] [--work DIR]"
                     " [--only sounds|music|ambience]\n";
        return 2;
    }
    if (!only.empty() && only != "sounds" && only != "music" && only != "ambience") {
        std::cerr << "audiogen: --only " << only << ": expected sounds, music or ambience\n";
        return 2;
    }
    const auto making = [&](const char* what) { return only.empty() || only == what; };
    if (game != "shooter" && game != "runner") {
        std::cerr << "audiogen: --game " << game << ": no sounds for that game (shooter, runner)\n";
        return 2;
    }
    if (making("music")) fs::create_directories(work);  // FluidSynth's files; the rest needs none
    try {
        struct Effect {
            std::string name;
            std::vector<float> samples;
        };
        std::vector<Effect> effects{{"click", click()}, {"Win", winJingle()}, {"Lose", loseJingle()}};
        if (game == "shooter") {
            effects.push_back({"GUN", gunshot(1.0, 101)});
            effects.push_back({"Gun_Ammo", reload()});
            effects.push_back({"Hit1", impact(180, 201)});
            effects.push_back({"Hit2", impact(240, 202)});
            effects.push_back({"Hit3", impact(140, 203)});
            effects.push_back({"EnemyShot", gunshot(0.82, 111)});  // lower and darker than the player's own
            effects.push_back({"Marker", hitTick()});
            effects.push_back({"Step", footstep(301)});
        } else {
            effects.push_back({"Coin", coinPickup()});
            effects.push_back({"Swish", swish()});
            effects.push_back({"Crash", crash()});
            effects.push_back({"Goal", goalJingle()});
        }
        if (!making("sounds")) effects.clear();
        for (Effect& e : effects) {
            scaleToPeak(e.samples, kEffectPeakDb);
            if (const double lufs = integratedLoudness(e.samples); lufs > kEffectMaxLufs && lufs > -70) {
                const auto gain = static_cast<float>(std::pow(10.0, (kEffectMaxLufs - lufs) / 20.0));
                for (float& v : e.samples) v *= gain;
            }
            writeOgg(out / "Sounds" / (e.name + ".ogg"), e.samples);
            std::printf("sound %-10s %5.2f s  peak %6.2f dBFS\n", e.name.c_str(), e.samples.size() / 2.0 / kRate,
                        peakDb(e.samples));
        }
        for (const AmbiencePlan& plan : making("ambience") ? gameAmbience(game) : std::vector<AmbiencePlan>{}) {
            std::vector<float> x = plan.make(kAmbienceSeconds);
            const auto gain = static_cast<float>(std::pow(10.0, (kAmbienceLufs - integratedLoudness(x)) / 20.0));
            for (float& v : x) v *= gain;
            const fs::path file = out / "Ambience" / (plan.name + ".ogg");
            writeOgg(file, x);
            // What the game will loop: the file as decoded, seam and all.
            const std::vector<float> decoded = readFile(file);
            std::printf("ambience %-12s %5.1f s (%zu frames decoded of %zu)  %6.2f LUFS  peak %6.2f dBFS  seam brighter than %.0f%% of its moments  %s\n",
                        plan.name.c_str(), decoded.size() / 2.0 / kRate, decoded.size() / 2, x.size() / 2,
                        integratedLoudness(decoded), peakDb(decoded), 100 * seamBrightness(decoded), plan.what.c_str());
        }
        for (const TrackPlan& plan : making("music") ? gameTracks(game) : std::vector<TrackPlan>{}) {
            const fs::path midi = work / (plan.name + ".mid"), wav = work / (plan.name + ".wav");
            const auto bytes = midiFile(plan, compose(plan));
            std::ofstream(midi, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
            const std::string command = "fluidsynth -ni -q -g 0.6 -r 48000 -F '" + wav.string() + "' '" + soundfont +
                                        "' '" + midi.string() + "'";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("fluidsynth failed: " + command);
            std::vector<float> x = readFile(wav);
            trimTail(x);
            master(x);
            writeOgg(out / plan.folder / (plan.name + ".ogg"), x);
            std::string instruments;
            for (const Part& p : plan.parts) instruments += (instruments.empty() ? "" : ", ") + p.name + " GM" + std::to_string(p.program + 1);
            std::printf("music %-14s %-11s %5.1f s  %3.0f bpm  %-8s  %6.2f LUFS  peak %6.2f dBFS  %s; drums %s (%s)\n",
                        plan.name.c_str(), plan.folder.c_str(), x.size() / 2.0 / kRate, plan.bpm, plan.keyName.c_str(),
                        integratedLoudness(x), peakDb(x), instruments.c_str(), plan.drumStyle.c_str(), plan.mood.c_str());
        }
    } catch (const std::exception& e) {
        std::cerr << "audiogen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
