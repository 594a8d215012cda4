#pragma once
// Note data for the game's music: a track is a tempo, a key, a chord progression and a few
// instrument parts (General MIDI programs) whose notes are made from the chords by simple rules:
// a melody built from a repeated motif on chord and scale tones, held or broken chords, a bass
// line on the roots and a drum pattern. The same description always gives the same notes.

#include <cstdint>
#include <string>
#include <vector>

namespace audiogen {

struct Note {
    double beat;      // start, in beats from the start of the track
    double length;    // in beats
    int channel;      // 0..15; 9 is the drum kit
    int key;          // MIDI key
    int velocity;     // 1..127
};

struct Part {
    std::string name;  // "melody", "chords", "bass", "drums", ...
    int channel;
    int program;       // General MIDI program (0-based); ignored on channel 9
    int volume;        // channel volume 0..127
};

struct TrackPlan {
    std::string name;          // the clip name
    std::string folder;        // "Music/Menu" or "Music/Game"
    std::string mood;          // what it is meant to sound like, for the report
    double bpm;
    std::string keyName;       // "C major"
    int tonic;                 // MIDI key of the tonic (e.g. 60 for C)
    bool minor;
    std::vector<int> progression;  // scale degrees (0..6), one chord per bar, repeated
    int bars;
    std::vector<Part> parts;
    std::string drumStyle;     // "soft", "rock", "drive", "march"
    std::string chordStyle;    // "pad", "arpeggio", "stabs"
    std::uint32_t seed;
};

// The music of a game: "shooter" (the default) or "runner"; empty for a game it does not know.
std::vector<TrackPlan> gameTracks(const std::string& game = "shooter");
std::vector<Note> compose(const TrackPlan& plan);
// A standard MIDI file (format 0) of the notes, with the parts' programs and volumes.
std::vector<std::uint8_t> midiFile(const TrackPlan& plan, const std::vector<Note>& notes);

}  // namespace audiogen
