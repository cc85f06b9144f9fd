#pragma once
// Synthesis of the game's short sound effects from small parameter files.
//
// A parameter file (`content/audio/sfx/<clip>.sfx.json`) is an object:
//   "peak"    loudest sample after normalising, 0..1 (default 0.8)
//   "seed"    seed of the noise generator (default 1); the same file always gives the same sound
//   "loop"    when > 0, the clip is a seamless loop of this many seconds (its end is cross-faded
//             into its start); the layers should then last at least that long
//   "layers"  array of layers, mixed together; each layer is one voice or a sequence of voices:
//     "wave"            sine | square | saw | triangle | noise (required)
//     "start"           seconds from the clip's start (0)
//     "length"          seconds the note is held before its release (required unless "sequence")
//     "note" or "freq"  pitch as a note name ("C5", "F#4", "Bb3") or in Hz; for noise, the rate at
//                       which the noise picks a new value (none: a new value every sample)
//     "noteEnd", "freqEnd" or "bend" (semitones)   pitch reached after "sweepTime"
//     "sweepTime"       seconds of the pitch sweep (the note's length); "sweep": exp | linear (exp)
//     "attack", "decay", "sustain" (level 0..1), "release"   envelope (0.005, 0.05, 1, 0.05)
//     "steps" [semitones], "stepTime" seconds, "stepLoop" bool   arpeggio over the note
//     "vibratoRate" Hz, "vibratoDepth" semitones, "vibratoDelay" s
//     "tremoloRate" Hz, "tremoloDepth" 0..1
//     "duty", "dutyEnd"  pulse width of the square wave (0.5)
//     "lowpass", "lowpassEnd" Hz, "resonance" (0.707)   low-pass filter sweeping over the note
//     "highpass" Hz     gentle one-pole high-pass
//     "drive"           soft saturation amount (0)
//     "volume"          layer gain (1)
//     "repeat", "repeatEvery" s, "repeatTranspose" semitones, "repeatFade" gain per repeat (1)
//     "sequence"        "C5:0.1 E5:0.1 r:0.05 G5:0.3": notes played one after another with the
//                       layer's settings, each "note:seconds" ("r" rests); "legato" 0..1 (0.9) is
//                       the held share of each step; pitch settings then apply per note

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace jf::sfx {

/// Samples per second of every generated clip.
inline constexpr int kSampleRate = 44100;

/// A parameter file that cannot be synthesised; the message names the file, layer and field.
class EffectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Oscillator shapes.
enum class Wave { Sine, Square, Saw, Triangle, Noise };

/// One sounding note with everything that shapes it (a layer, or one note of its sequence).
struct Voice {
    Wave wave = Wave::Sine;
    double start = 0;
    double length = 0;
    std::optional<double> freq;
    std::optional<double> freqEnd;
    std::optional<double> sweepTime;
    bool linearSweep = false;
    double attack = 0.005;
    double decay = 0.05;
    double sustain = 1.0;
    double release = 0.05;
    std::vector<double> steps;
    double stepTime = 0;
    bool stepLoop = false;
    double vibratoRate = 0;
    double vibratoDepth = 0;
    double vibratoDelay = 0;
    double tremoloRate = 0;
    double tremoloDepth = 0;
    double duty = 0.5;
    std::optional<double> dutyEnd;
    std::optional<double> lowpass;
    std::optional<double> lowpassEnd;
    double resonance = 0.707;
    std::optional<double> highpass;
    double drive = 0;
    double volume = 1.0;
    std::uint32_t seed = 1;
};

/// A whole clip: its voices and how the mix is finished.
struct Effect {
    double peak = 0.8;
    double loop = 0;
    std::vector<Voice> voices;
};

/// Frequency in Hz of a note name such as "A4" (440), "C#5" or "Bb3"; nullopt when not a note.
std::optional<double> NoteFrequency(const std::string& name);

/// Reads a parameter file's JSON; `file` only names the source in error messages.
Effect ParseEffect(const nlohmann::json& json, const std::string& file);

/// Renders the clip: mono samples in -1..1 at kSampleRate, normalised to the effect's peak.
std::vector<float> Render(const Effect& effect);

/// A 16-bit mono PCM WAV file holding the samples (clamped to -1..1).
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate = kSampleRate);

}  // namespace jf::sfx
