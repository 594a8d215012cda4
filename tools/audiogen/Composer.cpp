/*
 * Turns a track plan into a list of notes, and those notes into the bytes of a single-track MIDI
 * file. compose builds melody, chords, bass and drums from one plan; midiFile then converts beats
 * to ticks, sorts the events and encodes them. Beats count from the start of the tune, four to a
 * bar, and pitches are MIDI keys reckoned from the plan's tonic. Melody, chords and bass each look
 * up a bar's chord in the same progression, which keeps them in harmony. Melody and drums share
 * one seeded Dice, so the order of their draws is part of the result.
 */
#include "Composer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace audiogen {

namespace {

// A small deterministic generator (linear congruential), so that a plan always gives one tune.
struct Dice {
    std::uint32_t state;
    // Unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus. The low eight
    // bits are dropped because the low bits of such a generator repeat after very short cycles.
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Gives 0 to n - 1. n must be above zero, since it is the divisor.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
};

// Semitones above the tonic for the seven degrees, counted from 0: degree 2 is 4 semitones up in
// major but 3 in minor.
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

int scaleKey(const TrackPlan& p, int step) {  // a scale step from the tonic, any octave
    const int* scale = p.minor ? kMinor : kMajor;
    // Floor, not integer division, keeps steps below the tonic right: step -1 gives octave -1 and
    // degree 6, which in major is tonic - 12 + 11, one semitone under the tonic. Truncation would
    // give a negative index.
    const int octave = static_cast<int>(std::floor(step / 7.0));
    const int degree = step - octave * 7;
    return p.tonic + octave * 12 + scale[degree];
}

// The three keys of the triad on a degree, near `base`; in minor the fifth degree's chord is major.
std::vector<int> triad(const TrackPlan& p, int degree, int base) {
    std::vector<int> keys{scaleKey(p, degree), scaleKey(p, degree + 2), scaleKey(p, degree + 4)};
    if (p.minor && degree == 4) keys[1] += 1;  // the leading note
    // Moves each key by octaves into the twelve keys from base up, so successive chords stay close
    // together instead of jumping with the degree.
    for (int& k : keys) {
        while (k < base) k += 12;
        while (k >= base + 12) k -= 12;
    }
    // After sorting, index 0 is the lowest key, not always the root. With tonic 67 in major and
    // base 62, degree 0 gives 67, 71, 74, which folds to 62, 67, 71 with the root in the middle.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Octaves are ignored. The test also holds for keys below the chord, as a negative multiple of 12
// still leaves remainder 0.
bool inChord(const std::vector<int>& chord, int key) {
    for (int c : chord)
        if ((key - c) % 12 == 0) return true;
    return false;
}

// Searches low to high inclusive. The strict comparison lets the lower key win a tie: from 62,
// with 60 and 64 both in the chord, the answer is 60. If no chord tone lies in the range, from
// comes back unchanged.
int nearestChordTone(const std::vector<int>& chord, int from, int low, int high) {
    int best = from, bestDistance = 1000;
    for (int k = low; k <= high; ++k) {
        if (!inChord(chord, k)) continue;
        const int d = std::abs(k - from);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

int stepInScale(const TrackPlan& p, int key, int steps) {
    // Finds key's place in the scale (or the one below) and moves `steps` scale steps.
    for (int s = -30; s < 40; ++s) {
        // Steps rise in pitch, so the first one at or above key settles its place. A key between
        // two steps, such as the raised leading note from triad, counts as the step below: with
        // tonic 57 in minor, 68 is taken as step 6 (67), and one step up gives 69.
        if (scaleKey(p, s) >= key) {
            const int at = scaleKey(p, s) == key ? s : s - 1;
            return scaleKey(p, at + steps);
        }
    }
    return key;
}

// Returns the first match as a pointer into the plan, valid only while its parts are unchanged.
// Melody and bass treat null as a voice to leave out.
const Part* partNamed(const TrackPlan& p, const std::string& name) {
    for (const Part& part : p.parts)
        if (part.name == name) return &part;
    return nullptr;
}

// Beats count from the start of a two-bar pair, so they run from 0 to below 8. Both tables have
// notes on beats 0, 2, 4 and 6, where melody settles on chord tones.
struct Rhythm {
    double beat, length;
};

// Two-bar melody rhythms.
const std::vector<Rhythm> kCalmRhythm{{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}, {4, 1.5}, {5.5, 0.5}, {6, 2}};
const std::vector<Rhythm> kDriveRhythm{{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 0.5}, {3, 0.75}, {3.75, 0.25},
                                       {4, 0.5}, {4.5, 0.5}, {5, 0.5}, {5.5, 0.5}, {6, 1.5}};

void melody(const TrackPlan& p, Dice& dice, std::vector<Note>& out) {
    const Part* part = partNamed(p, "melody");
    if (!part) return;
    const bool calm = p.drumStyle == "soft";
    const auto& rhythm = calm ? kCalmRhythm : kDriveRhythm;
    // The range spans 16 semitones, more than an octave, so a key that steps just outside it can
    // be brought back by a single octave shift.
    const int low = p.tonic + 10, high = p.tonic + 26;
    // Two motifs (verse and bridge): a contour of scale steps, one per note of the rhythm.
    std::vector<std::vector<int>> motifs(2);
    // Each step is from -2 to 2. Both motifs are drawn before any bar is written, so even a tune
    // too short for the bridge uses up the same draws.
    for (auto& motif : motifs)
        for (std::size_t i = 0; i < rhythm.size(); ++i) motif.push_back(dice.below(5) - 2);
    int key = scaleKey(p, 7 + 2);
    const int introBars = 2, lastBar = p.bars - 1;
    // Works in pairs of bars and stops before a pair would touch the last bar. With 24 bars the
    // pairs start at bars 2 to 20, bar 22 has no melody, and bar 23 holds the closing note.
    for (int bar = introBars; bar + 1 < lastBar; bar += 2) {
        const bool bridge = (bar - introBars) / 8 % 3 == 2;  // every third eight-bar section
        const auto& motif = motifs[bridge ? 1 : 0];
        const bool varied = (bar / 2) % 2 == 1;
        for (std::size_t i = 0; i < rhythm.size(); ++i) {
            const double beatInPair = rhythm[i].beat;
            // Beats 4 and up belong to the second bar of the pair, so the chord can change midway:
            // beat 5.5 gives bar + 1. The progression must not be empty, because its size is the
            // divisor.
            const int chordBar = bar + static_cast<int>(beatInPair / 4);
            const int degree = p.progression[static_cast<std::size_t>(chordBar) % p.progression.size()];
            const auto chord = triad(p, degree, p.tonic);
            int step = motif[i];
            // In every other pair the last two steps of the motif turn the other way, so its
            // ending changes while its opening contour stays.
            if (varied && i + 2 >= rhythm.size()) step = -step;
            // The key carries over from note to note and from pair to pair, so a repeated motif
            // usually starts from a new pitch.
            key = stepInScale(p, key, step);
            const bool strong = std::fmod(beatInPair, 2.0) == 0.0;
            if (strong) key = nearestChordTone(chord, key, low, high);
            if (key > high) key -= 12;
            if (key < low) key += 12;
            // Strong beats are never dropped, and they make no draw here. The key has already
            // moved, so a skipped note still shapes the line after it.
            if (!strong && dice.chance(10)) continue;  // a breath now and then
            const int velocity = (strong ? 92 : 78) + dice.below(10) - (calm ? 14 : 0);
            out.push_back({bar * 4.0 + beatInPair, rhythm[i].length * 0.95, part->channel, key,
                           velocity});
        }
    }
    // The last note: the tonic, held.
    out.push_back({lastBar * 4.0, 3.5, part->channel, nearestChordTone(triad(p, 0, p.tonic), key, low, high), 84});
}

void chords(const TrackPlan& p, std::vector<Note>& out) {
    // Walks all the parts instead of using partNamed, so chords and pad can both sound, each on
    // its own channel.
    for (const Part& part : p.parts) {
        if (part.name != "chords" && part.name != "pad") continue;
        for (int bar = 0; bar < p.bars; ++bar) {
            const bool last = bar == p.bars - 1;
            // The last bar goes to the tonic chord wherever the progression stands, and is held
            // whatever the chord style.
            const int degree = last ? 0 : p.progression[static_cast<std::size_t>(bar) % p.progression.size()];
            const auto chord = triad(p, degree, p.tonic - 5);
            const double start = bar * 4.0;
            if (part.name == "pad" || last || p.chordStyle == "pad") {
                for (int k : chord) out.push_back({start, last ? 4.0 : 3.95, part.channel, k, part.name == "pad" ? 62 : 70});
            } else if (p.chordStyle == "arpeggio") {
                // Indexes into the sorted chord, with 3 standing for its lowest key an octave up.
                // The figure climbs for four eighth notes and then comes back down.
                const int pattern[8] = {0, 1, 2, 3, 2, 1, 0, 2};
                for (int i = 0; i < 8; ++i) {
                    const int idx = pattern[i];
                    const int k = idx == 3 ? chord[0] + 12 : chord[static_cast<std::size_t>(idx)];
                    out.push_back({start + i * 0.5, 0.5, part.channel, k, i % 2 == 0 ? 72 : 60});
                }
            } else {  // stabs
                const double hits[6] = {0, 0.75, 1.5, 2, 2.75, 3.5};
                for (double h : hits)
                    for (int k : chord) out.push_back({start + h, 0.3, part.channel, k, h == 0 || h == 2 ? 88 : 72});
            }
        }
    }
}

void bass(const TrackPlan& p, std::vector<Note>& out) {
    const Part* part = partNamed(p, "bass");
    if (!part) return;
    for (int bar = 0; bar < p.bars; ++bar) {
        const bool last = bar == p.bars - 1;
        const int degree = last ? 0 : p.progression[static_cast<std::size_t>(bar) % p.progression.size()];
        int root = scaleKey(p, degree) - 24;
        // Keeps roots from tonic - 28 to tonic - 17, so the bass stays low for the upper degrees.
        // With tonic 60 in major, degree 4 stays at 43, while degree 5 drops from 45 to 33.
        if (root > p.tonic - 17) root -= 12;
        const int fifth = root + 7;
        const double start = bar * 4.0;
        if (last) {
            out.push_back({start, 4, part->channel, root, 96});
        } else if (p.drumStyle == "soft") {
            out.push_back({start, 1.9, part->channel, root, 90});
            out.push_back({start + 2, 1.4, part->channel, fifth, 80});
            out.push_back({start + 3.5, 0.5, part->channel, root + 12, 70});
        } else {
            for (int i = 0; i < 8; ++i) {
                const int k = (i == 3 || i == 7) ? root + 12 : (i == 6 ? fifth : root);
                out.push_back({start + i * 0.5, 0.42, part->channel, k, i % 2 == 0 ? 100 : 84});
            }
        }
    }
}

void drums(const TrackPlan& p, Dice& dice, std::vector<Note>& out) {
    // Channel 9, counted from 0, is General MIDI's percussion channel, where the key picks the
    // instrument instead of a pitch.
    constexpr int ch = 9, kick = 36, snare = 38, stick = 37, hat = 42, openHat = 46, crash = 49, tomHigh = 50,
                  tomMid = 47, tomLow = 45, shaker = 70;
    const auto hit = [&](double beat, int key, int velocity) { out.push_back({beat, 0.25, ch, key, velocity}); };
    for (int bar = 0; bar < p.bars; ++bar) {
        const double s = bar * 4.0;
        const bool last = bar == p.bars - 1;
        // Every eighth bar ends in a fill, except the last bar, which has only a crash and a kick.
        const bool fill = bar % 8 == 7 && !last;
        if (bar % 8 == 0 || last) hit(s, crash, last ? 100 : 90);
        if (last) {
            hit(s, kick, 110);
            break;
        }
        if (p.drumStyle == "soft") {
            // The first bar of a soft track has only the crash written above.
            if (bar < 1) continue;
            hit(s, kick, 84);
            hit(s + 2.5, kick, 70);
            hit(s + 1, stick, 70);
            hit(s + 3, stick, 74);
            for (int i = 0; i < 8; ++i) hit(s + i * 0.5, shaker, 44 + (i % 2 == 0 ? 12 : 0) + dice.below(8));
        } else if (p.drumStyle == "rock" || p.drumStyle == "drive") {
            const bool four = p.drumStyle == "drive";
            for (int b = 0; b < 4; ++b)
                if (four || b == 0 || b == 2) hit(s + b, kick, 108);
            if (!four) hit(s + 2.5, kick, 90);
            hit(s + 1, snare, 104);
            if (!fill) hit(s + 3, snare, 106);
            const int steps = four ? 16 : 8;
            for (int i = 0; i < steps; ++i) {
                const double at = s + i * 4.0 / steps;
                // In a fill bar the hats stop at beat 3, as the snare there does, to clear the
                // last beat for the toms.
                if (fill && at >= s + 3) break;
                const bool offBeat = four && i % 4 == 2;
                // steps / 4 is the number of hats in a beat, so the accent falls on each beat
                // whether there are 8 or 16 of them.
                hit(at, offBeat ? openHat : hat, (i % (steps / 4) == 0 ? 86 : 62) + dice.below(10));
            }
        } else {  // march: toms and snare rolls
            hit(s, kick, 104);
            hit(s + 2, kick, 100);
            hit(s + 1, snare, 96);
            hit(s + 3, snare, 100);
            for (int i = 0; i < 4; ++i) hit(s + 2 + i * 0.25, snare, 52 + i * 8);
            hit(s + 0.5, tomLow, 80);
            hit(s + 1.5, tomMid, 76);
            for (int i = 0; i < 8; ++i) hit(s + i * 0.5, hat, 54 + dice.below(10));
        }
        if (fill) {
            const int toms[4] = {tomHigh, tomHigh, tomMid, tomLow};
            for (int i = 0; i < 4; ++i) hit(s + 3 + i * 0.25, p.drumStyle == "soft" ? stick : toms[i], 90 + i * 6);
        }
    }
}

}  // namespace

// An unknown game gives an empty list. Progression entries are degrees counted from 0, so {0, 4,
// 5, 3} in G major is G, D, E minor, C. The key's name is only text to compose, which takes pitch
// from the tonic number and the minor flag, so these must be changed together.
std::vector<TrackPlan> gameTracks(const std::string& game) {
    // Programs are General MIDI, counted from 0.
    std::vector<TrackPlan> plans;
    if (game == "runner") {
        plans.push_back({"run_sunny", "Music/Menu", "bright, bouncy menu loop: marimba and plucked strings", 104,
                         "G major", 67, false, {0, 4, 5, 3}, 24,
                         {{"melody", 0, 12, 94}, {"chords", 1, 45, 76}, {"pad", 2, 89, 54}, {"bass", 3, 33, 98}},
                         "soft", "arpeggio", 61});
        plans.push_back({"run_dash", "Music/Game", "quick, cheerful chase: whistle lead over a driving beat", 152,
                         "D major", 62, false, {0, 4, 5, 3, 0, 4, 3, 4}, 36,
                         {{"melody", 0, 78, 84}, {"chords", 1, 27, 72}, {"pad", 2, 50, 50}, {"bass", 3, 38, 102}},
                         "drive", "stabs", 67});
        return plans;
    }
    if (game != "shooter") return plans;
    plans.push_back({"menu_daybreak", "Music/Menu", "calm, warm menu loop", 88, "C major", 60, false,
                     {0, 5, 3, 4}, 24,
                     {{"melody", 0, 73, 92}, {"chords", 1, 4, 84}, {"pad", 2, 89, 58}, {"bass", 3, 33, 96}},
                     "soft", "arpeggio", 11});
    plans.push_back({"menu_harbour", "Music/Menu", "gentle, slightly wistful menu loop", 78, "F major", 65, false,
                     {0, 2, 3, 4, 0, 5, 1, 4}, 20,
                     {{"melody", 0, 11, 96}, {"chords", 1, 0, 74}, {"pad", 2, 48, 62}, {"bass", 3, 32, 100}},
                     "soft", "arpeggio", 23});
    plans.push_back({"game_pulse", "Music/Game", "driving action: synth lead over pulsing bass", 132, "E minor", 64,
                     true, {0, 5, 6, 0, 0, 5, 2, 6}, 32,
                     {{"melody", 0, 81, 84}, {"chords", 1, 30, 70}, {"pad", 2, 48, 56}, {"bass", 3, 38, 100}},
                     "drive", "stabs", 37});
    plans.push_back({"game_pursuit", "Music/Game", "fast chase: rock drums, power chords, square lead", 144,
                     "A minor", 57, true, {0, 5, 6, 4}, 34,
                     {{"melody", 0, 80, 80}, {"chords", 1, 29, 72}, {"pad", 2, 50, 52}, {"bass", 3, 34, 104}},
                     "rock", "stabs", 41});
    plans.push_back({"game_siege", "Music/Game", "tense march: brass, strings, snare rolls", 112, "D minor", 62, true,
                     {0, 5, 6, 4, 0, 3, 6, 4}, 28,
                     {{"melody", 0, 61, 90}, {"chords", 1, 48, 80}, {"pad", 2, 89, 50}, {"bass", 3, 43, 100}},
                     "march", "arpeggio", 53});
    return plans;
}

// The same plan gives the same notes. Drums draw after melody, so a change in how many draws
// melody makes also alters the drum velocities. The list is grouped by voice, not by time;
// midiFile does the sorting.
std::vector<Note> compose(const TrackPlan& plan) {
    Dice dice{plan.seed};
    std::vector<Note> notes;
    melody(plan, dice, notes);
    chords(plan, notes);
    bass(plan, notes);
    drums(plan, dice, notes);
    return notes;
}

namespace {
// Writes MIDI's variable-length number: seven bits a byte, highest group first, with the top bit
// set on all but the last. The groups come out lowest first, hence the buffer and the reversed
// copy. 480 becomes 0x83 0x60, and 0 still gives one byte.
void varLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t bytes[5];
    int n = 0;
    bytes[n++] = value & 0x7f;
    while (value >>= 7) bytes[n++] = static_cast<std::uint8_t>((value & 0x7f) | 0x80);
    while (n) out.push_back(bytes[--n]);
}
void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
}  // namespace

std::vector<std::uint8_t> midiFile(const TrackPlan& plan, const std::vector<Note>& notes) {
    constexpr int kTicks = 480;
    struct Event {
        std::uint32_t tick;
        int order;  // note-offs before note-ons at one tick
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Event> events;
    // Microseconds per quarter note, 500000 at 120 bpm. The event has three bytes for it, so
    // tempos below about 3.6 bpm do not fit.
    const auto tempo = static_cast<std::uint32_t>(60000000.0 / plan.bpm);
    events.push_back({0, 0, {0xff, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                             static_cast<std::uint8_t>(tempo)}});
    for (const Part& part : plan.parts) {
        const auto ch = static_cast<std::uint8_t>(part.channel);
        if (part.channel != 9) events.push_back({0, 0, {static_cast<std::uint8_t>(0xc0 | ch), static_cast<std::uint8_t>(part.program)}});
        events.push_back({0, 0, {static_cast<std::uint8_t>(0xb0 | ch), 7, static_cast<std::uint8_t>(part.volume)}});
        events.push_back({0, 0, {static_cast<std::uint8_t>(0xb0 | ch), 91, 48}});  // reverb send
    }
    // The drums have no Part of their own in these plans, so their channel volume is set here.
    events.push_back({0, 0, {0xb9, 7, 100}});
    for (const Note& n : notes) {
        const auto on = static_cast<std::uint32_t>(std::lround(n.beat * kTicks));
        // Rounds the end point, not the length, so a note that ends where the next begins lands on
        // the same tick. A note must last at least one tick, or its off would sort ahead of its
        // on.
        const auto off = static_cast<std::uint32_t>(std::lround((n.beat + n.length) * kTicks));
        const auto ch = static_cast<std::uint8_t>(n.channel);
        // Velocity is kept at 1 or more because a note-on with velocity 0 means note-off in MIDI.
        events.push_back({on, 2, {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(n.key),
                                  static_cast<std::uint8_t>(std::clamp(n.velocity, 1, 127))}});
        events.push_back({off, 1, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(n.key), 0}});
    }
    // At a shared tick the offs must come first: repeated hats a quarter beat apart end and
    // restart at tick 120, and the reverse order would cut the new note. The stable sort also
    // keeps the set-up events in the order they were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<std::uint8_t> track;
    std::uint32_t now = 0;
    for (const Event& e : events) {
        // MIDI stores the wait since the previous event, not absolute time. The sort guarantees
        // that this unsigned difference never goes below zero.
        varLen(track, e.tick - now);
        now = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    varLen(track, kTicks * 4);  // a bar of room for the last notes to ring
    track.insert(track.end(), {0xff, 0x2f, 0x00});

    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd'};
    be32(file, 6);
    // Format 0, one track, and the number of ticks in a quarter note, high byte first.
    file.insert(file.end(), {0, 0, 0, 1, static_cast<std::uint8_t>(kTicks >> 8), static_cast<std::uint8_t>(kTicks & 0xff)});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The chunk header carries the track's byte count, which is why the track is built in full
    // before the file.
    be32(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace audiogen
