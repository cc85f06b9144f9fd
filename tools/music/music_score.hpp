#pragma once
// Scores of the game's music and their translation into standard MIDI files.
//
// A score (`content/audio/music/<tune>.score.json`) is an object:
//   "tempo"        beats (quarter notes) per minute
//   "beatsPerBar"  beats in a bar (4)
//   "tracks"       { name: { "program": General MIDI program 0..127, or "drums": true,
//                            "volume" 0..127 (100), "pan" 0..127 (64), "reverb" 0..127 (40),
//                            "chorus" 0..127 (0), "velocity" 1..127 (90), "gate" 0..1 (0.9) } }
//   "patterns"     { name: { "track": track name, "notes": "..." } }
//   "sections"     { name: [pattern, ...] } played together; a pattern shorter than the section
//                  repeats to fill it; "bassA+5" or "bassA-2" transposes by semitones and
//                  "leadA@bells" plays a pattern on another track (so names hold no + - @)
//   "arrangement"  [section, ...] in order; the tune loops from its end back to its start
//
// Notes are tokens separated by spaces, each "pitch:beats@velocity" (beats and velocity are
// optional; the beats carry over from the previous token, starting at 1):
//   C5  F#4  Bb3        a note (octave 4 holds middle C)
//   C4maj  A3m  G3dom7  a chord on its root: maj m dim aug sus2 sus4 6 m6 dom7 maj7 m7 add9 pow
//   C4+E4+G4            notes struck together
//   kick snare hat ...  drum names (kick snare rim clap hat phat ohat crash ride tomL tomM tomH
//                       tamb shaker cowbell woodH woodL triangle), or n42 for any key number
//   r                   a rest;   ~  holds the previous notes on;   |  a bar line (checked)
//   beats may be a fraction: C5:1/3

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace jf::music {

/// MIDI ticks per beat in the written files.
inline constexpr int kTicksPerBeat = 480;

/// A score that cannot be read; the message names the file, the pattern or section and the token.
class ScoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One note of the expanded tune, in ticks from the tune's start.
struct Note {
    std::int64_t tick = 0;
    std::int64_t length = 0;
    int key = 60;
    int velocity = 90;
};

/// One instrument of the tune with its notes in time order.
struct Track {
    std::string name;
    int channel = 0;
    int program = 0;
    bool drums = false;
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    int chorus = 0;
    std::vector<Note> notes;
};

/// A whole tune, expanded from its patterns and arrangement.
struct Score {
    int beatsPerBar = 4;
    int microsPerBeat = 500000;
    std::int64_t loopTicks = 0;
    std::vector<Track> tracks;

    /// Length of one pass through the arrangement in seconds, exactly as the MIDI file times it.
    double LoopSeconds() const;
};

/// Reads a score's JSON; `file` only names the source in error messages.
Score ParseScore(const nlohmann::json& json, const std::string& file);

/// A standard MIDI file (format 1) playing the arrangement `passes` times back to back.
std::vector<std::uint8_t> WriteMidi(const Score& score, int passes);

}  // namespace jf::music
