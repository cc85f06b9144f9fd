/*
 * Turns a JSON effect description into mono samples and packs them as a 16-bit WAV. ParseEffect
 * hands each layer to ParseLayer, which checks the fields and expands note sequences and repeats
 * into a flat list of voices, each with its own start time and noise seed. Render adds the voices
 * into one buffer of doubles, removes slow drift, shapes the end or the loop seam, and scales the
 * result to the wanted peak. EncodeWav then expects samples between -1 and 1 and clamps the rest.
 * Bad input raises EffectError on the way, and the same description gives the same noise again.
 */
#include "sfx_synthesis.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

namespace jf::sfx {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Reads the fields of one JSON object and reports any it did not ask for.
class Fields {
public:
    // Keeps a reference to the object, not a copy, so the JSON must outlive this reader. The text
    // in where opens each error message.
    Fields(const nlohmann::json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) {
            throw EffectError(where_ + ": expected an object");
        }
    }

    // Does not mark the field as asked for, so a field that is tested here but read nowhere still
    // counts as unknown.
    bool Has(const char* name) const { return object_.contains(name); }

    // Marks the name as known even if the field is absent, then returns nullopt for absence and
    // throws for a wrong type or range. Both bounds are allowed values. The other readers follow
    // the same pattern.
    std::optional<double> OptionalNumber(const char* name, double min, double max) {
        used_.insert(name);
        if (!object_.contains(name)) {
            return std::nullopt;
        }
        const nlohmann::json& value = object_.at(name);
        if (!value.is_number()) {
            throw EffectError(where_ + ": field \"" + name + "\" must be a number");
        }
        const double number = value.get<double>();
        if (!(number >= min && number <= max)) {
            std::ostringstream message;
            message << where_ << ": field \"" << name << "\" is " << number << ", expected " << min << " to " << max;
            throw EffectError(message.str());
        }
        return number;
    }

    double Number(const char* name, double fallback, double min, double max) {
        return OptionalNumber(name, min, max).value_or(fallback);
    }

    std::optional<std::string> OptionalText(const char* name) {
        used_.insert(name);
        if (!object_.contains(name)) {
            return std::nullopt;
        }
        if (!object_.at(name).is_string()) {
            throw EffectError(where_ + ": field \"" + name + "\" must be a text");
        }
        return object_.at(name).get<std::string>();
    }

    bool Flag(const char* name, bool fallback) {
        used_.insert(name);
        if (!object_.contains(name)) {
            return fallback;
        }
        if (!object_.at(name).is_boolean()) {
            throw EffectError(where_ + ": field \"" + name + "\" must be true or false");
        }
        return object_.at(name).get<bool>();
    }

    // An empty result means the field is absent, because an empty array in the JSON is an error.
    // The numbers get no range check here.
    std::vector<double> Numbers(const char* name) {
        used_.insert(name);
        std::vector<double> numbers;
        if (!object_.contains(name)) {
            return numbers;
        }
        const nlohmann::json& value = object_.at(name);
        if (!value.is_array() || value.empty()) {
            throw EffectError(where_ + ": field \"" + name + "\" must be a non-empty array of numbers");
        }
        for (const nlohmann::json& item : value) {
            if (!item.is_number()) {
                throw EffectError(where_ + ": field \"" + name + "\" must hold numbers only");
            }
            numbers.push_back(item.get<double>());
        }
        return numbers;
    }

    // The caller must make sure the field exists, since at() throws the JSON library's own
    // exception rather than an EffectError.
    const nlohmann::json& Raw(const char* name) {
        used_.insert(name);
        return object_.at(name);
    }

    // Call this after the last read: a field whose reader has not run yet would be reported as
    // unknown. It catches misspelt names that would otherwise silently leave a default in place.
    void RejectUnknown() const {
        for (const auto& [key, value] : object_.items()) {
            if (!used_.contains(key)) {
                throw EffectError(where_ + ": unknown field \"" + key + "\"");
            }
        }
    }

    const std::string& Where() const { return where_; }

private:
    const nlohmann::json& object_;
    std::string where_;
    std::set<std::string> used_;
};

Wave ParseWave(const std::string& text, const std::string& where) {
    if (text == "sine") return Wave::Sine;
    if (text == "square") return Wave::Square;
    if (text == "saw") return Wave::Saw;
    if (text == "triangle") return Wave::Triangle;
    if (text == "noise") return Wave::Noise;
    throw EffectError(where + ": field \"wave\" is \"" + text + "\", expected sine, square, saw, triangle or noise");
}

// Twelve semitones double the frequency: 440 Hz moved by 12 gives 880, by -12 gives 220.
double Semitones(double freq, double semitones) { return freq * std::pow(2.0, semitones / 12.0); }

// Pitch given either by note name or in Hz, under two alternative field names.
std::optional<double> ParsePitch(Fields& fields, const char* noteField, const char* freqField) {
    // Both fields are read before the conflict test, so both count as known. The range of 1 to
    // 20000 applies to the field in Hz, not to a named note.
    const std::optional<std::string> note = fields.OptionalText(noteField);
    const std::optional<double> freq = fields.OptionalNumber(freqField, 1.0, 20000.0);
    if (note && freq) {
        throw EffectError(fields.Where() + ": give \"" + noteField + "\" or \"" + freqField + "\", not both");
    }
    if (note) {
        const std::optional<double> hz = NoteFrequency(*note);
        if (!hz) {
            throw EffectError(fields.Where() + ": field \"" + noteField + "\" is \"" + *note + "\", not a note name like C5 or F#4");
        }
        return hz;
    }
    return freq;
}

// A step without a frequency still takes up its time in the sequence.
struct SequenceStep {
    std::optional<double> freq;  // nullopt: a rest
    double seconds = 0;
};

// Splits at white space, so "C5:0.2 r:0.1 E5:0.2" gives three steps, the middle one a rest. The
// lengths are full step times; ParseLayer shortens the sounding part.
std::vector<SequenceStep> ParseSequence(const std::string& text, const std::string& where) {
    std::vector<SequenceStep> steps;
    std::istringstream stream(text);
    std::string token;
    while (stream >> token) {
        const std::size_t colon = token.find(':');
        if (colon == std::string::npos) {
            throw EffectError(where + ": sequence step \"" + token + "\" needs the form note:seconds");
        }
        const std::string name = token.substr(0, colon);
        SequenceStep step;
        try {
            std::size_t used = 0;
            step.seconds = std::stod(token.substr(colon + 1), &used);
            // stod stops quietly at the first character it cannot use. For "C5:0.2x" it uses 3 of
            // the 4 characters after the colon, so the step is refused. The exception thrown here
            // is caught just below and becomes an EffectError naming the step.
            if (used != token.size() - colon - 1) {
                throw std::invalid_argument("trailing text");
            }
        } catch (const std::exception&) {
            throw EffectError(where + ": sequence step \"" + token + "\" has no valid length in seconds");
        }
        // Written as a negated range so that "nan", which stod accepts, fails too.
        if (!(step.seconds > 0 && step.seconds <= 10)) {
            throw EffectError(where + ": sequence step \"" + token + "\" must last between 0 and 10 seconds");
        }
        if (name != "r") {
            step.freq = NoteFrequency(name);
            if (!step.freq) {
                throw EffectError(where + ": sequence step \"" + token + "\" names no note");
            }
        }
        steps.push_back(step);
    }
    if (steps.empty()) {
        throw EffectError(where + ": field \"sequence\" holds no step");
    }
    return steps;
}

// Appends one voice for each sounding note times each repeat. The settings shared by the whole
// layer go into v first, which then serves as the template for its notes. Later checks rely on
// earlier ones, so keep their order.
void ParseLayer(const nlohmann::json& json, const std::string& where, std::uint32_t seed, std::vector<Voice>& voices) {
    Fields f(json, where);
    Voice v;
    const std::optional<std::string> wave = f.OptionalText("wave");
    if (!wave) {
        throw EffectError(where + ": field \"wave\" is missing");
    }
    v.wave = ParseWave(*wave, where);
    v.start = f.Number("start", 0, 0, 60);
    v.attack = f.Number("attack", v.attack, 0, 10);
    v.decay = f.Number("decay", v.decay, 0, 10);
    v.sustain = f.Number("sustain", v.sustain, 0, 1);
    v.release = f.Number("release", v.release, 0, 10);
    v.sweepTime = f.OptionalNumber("sweepTime", 0.001, 60);
    if (const std::optional<std::string> sweep = f.OptionalText("sweep")) {
        if (*sweep != "exp" && *sweep != "linear") {
            throw EffectError(where + ": field \"sweep\" is \"" + *sweep + "\", expected exp or linear");
        }
        v.linearSweep = *sweep == "linear";
    }
    v.steps = f.Numbers("steps");
    v.stepTime = f.Number("stepTime", 0, 0, 10);
    v.stepLoop = f.Flag("stepLoop", false);
    // RenderVoice divides the time by stepTime whenever there are steps, so zero must not get
    // through.
    if (!v.steps.empty() && v.stepTime <= 0) {
        throw EffectError(where + ": field \"steps\" needs a positive \"stepTime\"");
    }
    v.vibratoRate = f.Number("vibratoRate", 0, 0, 100);
    v.vibratoDepth = f.Number("vibratoDepth", 0, 0, 24);
    v.vibratoDelay = f.Number("vibratoDelay", 0, 0, 10);
    v.tremoloRate = f.Number("tremoloRate", 0, 0, 200);
    v.tremoloDepth = f.Number("tremoloDepth", 0, 0, 1);
    v.duty = f.Number("duty", v.duty, 0.01, 0.99);
    v.dutyEnd = f.OptionalNumber("dutyEnd", 0.01, 0.99);
    v.lowpass = f.OptionalNumber("lowpass", 20, 20000);
    v.lowpassEnd = f.OptionalNumber("lowpassEnd", 20, 20000);
    if (v.lowpassEnd && !v.lowpass) {
        throw EffectError(where + ": field \"lowpassEnd\" needs \"lowpass\"");
    }
    v.resonance = f.Number("resonance", v.resonance, 0.1, 20);
    v.highpass = f.OptionalNumber("highpass", 10, 20000);
    v.drive = f.Number("drive", 0, 0, 50);
    v.volume = f.Number("volume", 1, 0, 4);

    // A fractional count is cut down: 2.9 plays twice.
    const int repeat = static_cast<int>(f.Number("repeat", 1, 1, 64));
    const double repeatEvery = f.Number("repeatEvery", 0, 0, 10);
    const double repeatTranspose = f.Number("repeatTranspose", 0, -48, 48);
    const double repeatFade = f.Number("repeatFade", 1, 0, 1);
    if (repeat > 1 && repeatEvery <= 0) {
        throw EffectError(where + ": field \"repeat\" needs a positive \"repeatEvery\"");
    }

    const std::optional<double> pitch = ParsePitch(f, "note", "freq");
    const std::optional<double> pitchEnd = ParsePitch(f, "noteEnd", "freqEnd");
    const std::optional<double> bend = f.OptionalNumber("bend", -96, 96);
    if (pitchEnd && bend) {
        throw EffectError(where + ": give \"bend\" or an end pitch, not both");
    }

    std::vector<Voice> notes;
    const std::optional<std::string> sequence = f.OptionalText("sequence");
    // Read even if the layer has no sequence, which makes the field known to RejectUnknown in both
    // cases.
    const double legato = f.Number("legato", 0.9, 0.05, 1.0);
    if (sequence) {
        // The length field is read only in the other branch, so its presence is tested here for a
        // clear message instead of "unknown field".
        if (f.Has("length") || pitch || pitchEnd) {
            throw EffectError(where + ": a \"sequence\" sets pitch and length itself; only \"bend\" may change its pitch");
        }
        double at = v.start;
        for (const SequenceStep& step : ParseSequence(*sequence, where)) {
            if (step.freq) {
                Voice note = v;
                note.start = at;
                // The note is shortened but the clock below moves by the full step. A step of 0.2
                // s at legato 0.9 sounds for 0.18 s and leaves 0.02 s before the next note, where
                // its release can ring.
                note.length = step.seconds * legato;
                note.freq = step.freq;
                if (bend) {
                    note.freqEnd = Semitones(*step.freq, *bend);
                }
                notes.push_back(note);
            }
            at += step.seconds;
        }
    } else {
        const std::optional<double> length = f.OptionalNumber("length", 0.001, 60);
        if (!length) {
            throw EffectError(where + ": field \"length\" is missing");
        }
        // Noise may go without a pitch; RenderVoice then draws a new random value for every
        // sample.
        if (!pitch && v.wave != Wave::Noise) {
            throw EffectError(where + ": field \"note\" or \"freq\" is missing");
        }
        if ((pitchEnd || bend) && !pitch) {
            throw EffectError(where + ": an end pitch needs a start pitch");
        }
        v.length = *length;
        v.freq = pitch;
        // The check above guarantees a pitch whenever bend is set, so the dereference holds. A
        // bend of 12 from 440 Hz ends at 880 Hz.
        v.freqEnd = bend ? std::optional<double>(Semitones(*pitch, *bend)) : pitchEnd;
        notes.push_back(v);
    }
    f.RejectUnknown();

    for (int r = 0; r < repeat; ++r) {
        // Works on a copy, so each repeat is computed from the original note and nothing
        // accumulates. With repeatEvery 0.1, repeatTranspose 12 and repeatFade 0.5, the third pass
        // (r = 2) starts 0.2 s later, two octaves up, at a quarter of the volume. The first pass
        // is unchanged even with repeatFade 0, as pow(0, 0) is 1.
        for (Voice note : notes) {
            note.start += r * repeatEvery;
            if (note.freq) note.freq = Semitones(*note.freq, r * repeatTranspose);
            if (note.freqEnd) note.freqEnd = Semitones(*note.freqEnd, r * repeatTranspose);
            note.volume *= std::pow(repeatFade, r);
            // The voice count before the push gives each note and repeat of a layer a different
            // seed, so their noise does not run in step. The unsigned arithmetic wraps by design
            // of the type, and reordering layers changes the noise.
            note.seed = seed * 2654435761u + static_cast<std::uint32_t>(voices.size()) * 40503u + 1u;
            voices.push_back(note);
        }
    }
}

// Removes the step discontinuity of a naive saw or pulse edge (polynomial band-limited step).
double PolyBlep(double t, double dt) {
    // Here t is the phase in 0..1 and dt its advance per sample. Just after the wrap the
    // correction rises from -1 to 0; just before it, the second branch rises from 0 to 1. The saw
    // subtracts this, so its drop from 1 to -1 passes through 0 within one sample on either side.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A xorshift generator: the same seed yields the same sequence. A state of zero would stay zero
// for good, so the constructor replaces it.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Maps the 32-bit state linearly onto -1..1.
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

// Two-pole low-pass (the usual audio-cookbook biquad), retuned as its cutoff sweeps.
class LowPass {
public:
    // Changes the coefficients but keeps the past samples, so a sweep continues without restarting
    // the filter. The upper clamp holds the cutoff below half the sample rate, and q must be above
    // zero. Dividing by a0 saves that division in Process; a steady input settles at its own
    // level.
    void Tune(double cutoff, double q) {
        cutoff = std::clamp(cutoff, 10.0, kSampleRate * 0.45);
        const double w = kTwoPi * cutoff / kSampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double cosw = std::cos(w);
        const double a0 = 1.0 + alpha;
        b0_ = (1.0 - cosw) / 2.0 / a0;
        b1_ = (1.0 - cosw) / a0;
        b2_ = b0_;
        a1_ = -2.0 * cosw / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    double Process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    // With these starting values the filter passes its input unchanged until the first Tune.
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Gives the loudness factor at t seconds into the voice: attack up to 1, decay to the sustain
// level, then release from the end of the note.
double Envelope(const Voice& v, double t) {
    auto held = [&](double at) {
        if (at < v.attack) {
            return at / v.attack;
        }
        if (at < v.attack + v.decay) {
            // x falls from 1 to 0 over the decay, and its square makes the drop fast at first and
            // then gentle. Zero attack or decay never divides, because the comparison before it is
            // then false.
            const double x = 1.0 - (at - v.attack) / v.decay;
            return v.sustain + (1.0 - v.sustain) * x * x;
        }
        return v.sustain;
    };
    if (t < v.length) {
        return held(t);
    }
    if (v.release <= 0) {
        return 0.0;
    }
    const double x = std::max(0.0, 1.0 - (t - v.length) / v.release);
    // The release starts from the level reached at the note's end, not from the sustain level.
    // With attack 0.1 and length 0.05 the note stops at 0.5 and fades from there, so there is no
    // jump. Halfway through the release a quarter of that level is left.
    return held(v.length) * x * x;
}

// Adds the voice to what mix already holds and lengthens the buffer if the voice ends later. Per
// sample the order is pitch, waveform, low-pass, high-pass, drive, tremolo, envelope; moving a
// stage changes the sound.
void RenderVoice(const Voice& v, std::vector<double>& mix) {
    const std::size_t offset = static_cast<std::size_t>(std::lround(v.start * kSampleRate));
    const std::size_t count = static_cast<std::size_t>(std::ceil((v.length + v.release) * kSampleRate));
    if (mix.size() < offset + count) {
        mix.resize(offset + count, 0.0);
    }
    // Without a sweepTime the sweep lasts as long as the note. p stops at 1, so the end pitch
    // holds through the release.
    const double sweepTime = v.sweepTime.value_or(v.length);
    Noise noise(v.seed);
    LowPass lowPass;
    double phase = 0;
    double held = noise.Next();
    double highIn = 0;
    double highOut = 0;
    const double highCoefficient = v.highpass ? 1.0 / (1.0 + kTwoPi * *v.highpass / kSampleRate) : 0.0;
    // Scales the distortion so that an input of 1 still comes out as 1, whatever the drive.
    const double driveNorm = v.drive > 0 ? std::tanh(1.0 + v.drive) : 1.0;

    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double p = std::min(1.0, t / sweepTime);
        double f = v.freq.value_or(0.0);
        if (v.freq && v.freqEnd) {
            // The exponential sweep moves by equal musical intervals: from 440 to 880 Hz it is at
            // about 622 Hz halfway, where the linear one is at 660.
            f = v.linearSweep ? *v.freq + (*v.freqEnd - *v.freq) * p : *v.freq * std::pow(*v.freqEnd / *v.freq, p);
        }
        if (!v.steps.empty()) {
            std::size_t index = static_cast<std::size_t>(t / v.stepTime);
            // With three steps of 0.1 s, t = 0.35 gives index 3: looping wraps it to step 0,
            // otherwise the last step, index 2, is held.
            index = v.stepLoop ? index % v.steps.size() : std::min(index, v.steps.size() - 1);
            f = Semitones(f, v.steps[index]);
        }
        if (v.vibratoRate > 0 && t > v.vibratoDelay) {
            // Time is counted from the end of the delay, so the sine starts at zero and the pitch
            // does not jump.
            f = Semitones(f, v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * (t - v.vibratoDelay)));
        }
        // The cap keeps a voice at or below half the sample rate after bends, steps and vibrato.
        // It also keeps the two edge zones in PolyBlep from overlapping.
        const double dt = std::min(0.5, f / kSampleRate);

        double x = 0;
        switch (v.wave) {
            case Wave::Sine:
                x = std::sin(kTwoPi * phase);
                break;
            case Wave::Triangle:
                x = 1.0 - 4.0 * std::abs(phase - 0.5);
                break;
            case Wave::Saw:
                x = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
                break;
            case Wave::Square: {
                // The pulse width follows the note's length, not sweepTime, and stays at dutyEnd
                // during the release.
                const double duty = v.dutyEnd ? v.duty + (*v.dutyEnd - v.duty) * std::min(1.0, t / v.length) : v.duty;
                // Phase measured from the falling edge: with duty 0.25 and phase 0.3 it is 1.05,
                // wrapped to 0.05. The rising edge at phase 0 adds the correction and this falling
                // edge subtracts it.
                double shifted = phase + 1.0 - duty;
                shifted -= std::floor(shifted);
                x = (phase < duty ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
                break;
            }
            case Wave::Noise:
                if (!v.freq) {
                    held = noise.Next();
                }
                x = held;
                break;
        }
        phase += dt;
        // Keeps the phase within 0..1, as the waveforms need. For pitched noise the wrap is the
        // moment to draw the next value, so freq sets how often the value changes.
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            if (v.wave == Wave::Noise && v.freq) {
                held = noise.Next();
            }
        }

        if (v.lowpass) {
            // Retuning costs sine, cosine and power calls, so it happens every 16 samples. Index 0
            // is included, so the filter is tuned before its first sample. A sweep from 8000 to
            // 500 passes 2000 at half the note's length.
            if (i % 16 == 0) {
                const double q = std::min(1.0, t / std::max(v.length, 1e-6));
                const double cutoff = v.lowpassEnd ? *v.lowpass * std::pow(*v.lowpassEnd / *v.lowpass, q) : *v.lowpass;
                lowPass.Tune(cutoff, v.resonance);
            }
            x = lowPass.Process(x);
        }
        if (v.highpass) {
            // Passes on changes in the input and lets the output decay to zero while the input
            // stands still.
            highOut = highCoefficient * (highOut + x - highIn);
            highIn = x;
            x = highOut;
        }
        if (v.drive > 0) {
            // Drive follows the filters, so the overtones it adds are not filtered any more.
            x = std::tanh(x * (1.0 + v.drive)) / driveNorm;
        }
        if (v.tremoloDepth > 0) {
            // The factor swings between 1 and 1 - tremoloDepth and starts at 1, so the tremolo
            // only ever makes the voice quieter.
            x *= 1.0 - v.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * v.tremoloRate * t));
        }
        mix[offset + i] += x * Envelope(v, t) * v.volume;
    }
}

}  // namespace

// Accepts a capital letter A to G, an optional # or b, an optional minus and one octave digit;
// other names give nullopt. F#4 is semitone 6 in octave 4, so key 5 * 12 + 6 = 66 and about 370
// Hz.
std::optional<double> NoteFrequency(const std::string& name) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        return std::nullopt;
    }
    int semitone = kSemitone[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        // The semitone may leave 0..11 and still come out right: B#4 gives 12 and key 72, the same
        // as C5.
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    if (at >= name.size()) {
        return std::nullopt;
    }
    int octave = 0;
    bool negative = false;
    if (name[at] == '-') {
        negative = true;
        ++at;
    }
    // Demands exactly one character more, so "C10" fails, and so does "C-" without reading past
    // the name.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') {
        return std::nullopt;
    }
    octave = (name[at] - '0') * (negative ? -1 : 1);
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Effect ParseEffect(const nlohmann::json& json, const std::string& file) {
    Fields f(json, file);
    Effect effect;
    effect.peak = f.Number("peak", effect.peak, 0.05, 0.99);
    effect.loop = f.Number("loop", 0, 0, 60);
    const auto seed = static_cast<std::uint32_t>(f.Number("seed", 1, 0, 4294967295.0));
    // Tested on the JSON itself because Raw needs the field to exist.
    if (!json.contains("layers") || !json.at("layers").is_array() || json.at("layers").empty()) {
        throw EffectError(file + ": field \"layers\" must be a non-empty array");
    }
    const nlohmann::json& layers = f.Raw("layers");
    // Runs before the layers are parsed, so a wrong field at the top level is reported ahead of
    // errors inside a layer.
    f.RejectUnknown();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Each layer gets the effect's seed plus its index, and its position in the file goes into
        // its messages.
        ParseLayer(layers[i], file + ": layers[" + std::to_string(i) + "]", seed + static_cast<std::uint32_t>(i),
                   effect.voices);
    }
    // Reached if the sequences hold nothing but rests, such as "r:1".
    if (effect.voices.empty()) {
        throw EffectError(file + ": the layers play no note");
    }
    return effect;
}

// The order matters: drift is removed before the ends are blended, and the peak is measured last
// because both steps change it.
std::vector<float> Render(const Effect& effect) {
    std::vector<double> mix;
    for (const Voice& voice : effect.voices) {
        RenderVoice(voice, mix);
    }

    // A gentle DC blocker: filtered noise and asymmetric waves drift off zero.
    double in = 0;
    double out = 0;
    for (double& x : mix) {
        // Follows changes in x while a constant offset dies away slowly.
        out = x - in + 0.9995 * out;
        in = x;
        x = out;
    }

    if (effect.loop > 0) {
        const std::size_t length = static_cast<std::size_t>(std::lround(effect.loop * kSampleRate));
        // At 44100 Hz a 2 s loop has 88200 samples and a fade of 11025, so the layers must sound
        // until 2.25 s.
        const std::size_t fade = std::min<std::size_t>(length / 4, kSampleRate / 4);
        if (mix.size() < length + fade) {
            std::ostringstream message;
            message << "the layers end at " << static_cast<double>(mix.size()) / kSampleRate << " s, but a loop of "
                    << effect.loop << " s needs sound until " << static_cast<double>(length + fade) / kSampleRate << " s";
            throw EffectError(message.str());
        }
        // The sound just past the loop point fades out over the loop's start, which fades in:
        // the last sample then runs on into the first as if the sound had never stopped.
        for (std::size_t i = 0; i < fade; ++i) {
            // The squares of sine and cosine add up to 1, which keeps the power even while two
            // unrelated sounds cross.
            const double a = std::numbers::pi / 2.0 * static_cast<double>(i) / static_cast<double>(fade);
            mix[i] = mix[i] * std::sin(a) + mix[length + i] * std::cos(a);
        }
        // The tail may go only now, since the blend has just read it.
        mix.resize(length);
    } else {
        // A fade over the last 1/500 s, ending on a factor of 0, prevents a click where the clip
        // stops.
        const std::size_t fade = std::min<std::size_t>(mix.size(), kSampleRate / 500);
        for (std::size_t i = 0; i < fade; ++i) {
            mix[mix.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
        }
    }

    double loudest = 0;
    for (const double x : mix) {
        loudest = std::max(loudest, std::abs(x));
    }
    // Also avoids dividing by zero, or blowing up a trace of sound, in the gain below.
    if (loudest < 1e-6) {
        throw EffectError("the layers make no sound");
    }
    std::vector<float> samples(mix.size());
    // Quiet effects are raised as well as loud ones lowered, so layer volumes count only relative
    // to each other.
    const double gain = effect.peak / loudest;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        samples[i] = static_cast<float>(mix[i] * gain);
    }
    return samples;
}

// Writes each number low byte first by shifting, so the result does not depend on the machine's
// byte order.
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate) {
    std::vector<std::uint8_t> bytes;
    auto text = [&](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    text("RIFF");
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header, then the samples.
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: 44100 mono samples of 2 bytes make 88200. The next two fields are bytes
    // per frame and bits per sample.
    u32(static_cast<std::uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataSize);
    for (const float s : samples) {
        // Clamping comes first because a larger value would not fit 16 bits. The ends become 32767
        // and -32767.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<std::uint16_t>(v));
    }
    return bytes;
}

}  // namespace jf::sfx
