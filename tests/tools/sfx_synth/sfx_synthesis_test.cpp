/*
 * Checks the synthesis of sound effects from JSON descriptions by measuring the rendered samples.
 * RenderText parses and renders in one go, and two small measures do the listening: rising zero
 * crossings stand for pitch, and the largest absolute sample stands for loudness. Other tests
 * cover note names, the parser's error messages and the bytes of the WAV encoder. Sample positions
 * are written as fractions of kSampleRate, so they read as times in seconds.
 */
#include "sfx_synthesis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace jf::sfx {
namespace {

std::vector<float> RenderText(const char* text) { return Render(ParseEffect(nlohmann::json::parse(text), "test.sfx.json")); }

// A plain wave rises through zero once per cycle, so the count is frequency times duration: 440 Hz
// over 0.5 s gives about 220. Unlike in Peak the range is not cut to fit, so `to` must not exceed
// the size of `s`.
int RisingZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        count += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
    }
    return count;
}

float Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float peak = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

TEST(NoteFrequency, ReadsNoteNamesWithSharpsFlatsAndOctaves) {
    struct Case {
        const char* name;
        double hz;
    };
    // Equal temperament around A4 = 440 Hz. C#4 and Db4 must agree, and in B-1 the minus belongs
    // to the octave.
    for (const Case& c : {Case{"A4", 440.0}, Case{"A5", 880.0}, Case{"C4", 261.6256}, Case{"C#4", 277.1826},
                          Case{"Db4", 277.1826}, Case{"Bb3", 233.0819}, Case{"B-1", 15.4339}}) {
        ASSERT_TRUE(NoteFrequency(c.name).has_value()) << c.name;
        EXPECT_NEAR(*NoteFrequency(c.name), c.hz, 0.01) << c.name;
    }
    // Among the refused names are a missing octave, a lower-case letter and anything left over
    // behind a one-digit octave.
    for (const char* bad : {"", "H4", "A", "A#", "a4", "A44", "C4x"}) {
        EXPECT_FALSE(NoteFrequency(bad).has_value()) << bad;
    }
}

TEST(Render, PlaysTheNoteForItsLengthAndReleaseAtThePeak) {
    const std::vector<float> s = RenderText(
        R"({"peak":0.5,"layers":[{"wave":"sine","note":"A4","length":1.0,"attack":0.01,"release":0.2}]})");
    // 1.0 s of note plus 0.2 s of release; the attack lies inside the note's length.
    EXPECT_EQ(s.size(), static_cast<std::size_t>(1.2 * kSampleRate));
    EXPECT_NEAR(Peak(s, 0, s.size()), 0.5f, 1e-4f);
    // Measured from 0.1 s to 0.6 s, clear of the attack and the release.
    EXPECT_NEAR(RisingZeroCrossings(s, kSampleRate / 10, kSampleRate / 10 * 6), 220, 2);
}

TEST(Render, SweepsThePitchFromStartToEnd) {
    const std::vector<float> s =
        RenderText(R"({"layers":[{"wave":"square","freq":200,"freqEnd":800,"sweep":"linear","length":1.0,"release":0}]})");
    const int early = RisingZeroCrossings(s, 0, kSampleRate / 10);
    const int late = RisingZeroCrossings(s, kSampleRate * 9 / 10, kSampleRate);
    // A linear sweep gains 60 Hz in a tenth of a second: the first tenth averages 230 Hz, about 23
    // cycles, and the last averages 770 Hz, about 77.
    EXPECT_NEAR(early, 23, 3);
    EXPECT_NEAR(late, 77, 3);
}

TEST(Render, PlaysASequenceOneNoteAfterAnotherWithRestsSilent) {
    const std::vector<float> s = RenderText(
        R"({"layers":[{"wave":"triangle","sequence":"A4:0.2 r:0.2 A5:0.2","legato":1.0,"attack":0.001,"release":0.01}]})");
    // Three steps of 0.2 s and the last release of 0.01 s, rounded up to a whole sample.
    EXPECT_EQ(s.size(), static_cast<std::size_t>(std::ceil(0.61 * kSampleRate)));
    EXPECT_GT(Peak(s, 0, kSampleRate / 5), 0.3f);
    // The window from 0.25 s to 0.39 s opens after the release of A4 has run out and closes before
    // A5 starts at 0.4 s.
    EXPECT_LT(Peak(s, kSampleRate * 25 / 100, kSampleRate * 39 / 100), 0.02f);
    // 0.18 s at 880 Hz is 158.4 cycles.
    EXPECT_NEAR(RisingZeroCrossings(s, kSampleRate * 41 / 100, kSampleRate * 59 / 100), 158, 3);
}

TEST(Render, RepeatsALayerTransposedAndFaded) {
    const std::vector<float> s = RenderText(
        R"({"layers":[{"wave":"sine","note":"A4","length":0.1,"release":0.01,"repeat":2,"repeatEvery":0.2,
            "repeatTranspose":12,"repeatFade":0.5}]})");
    const std::size_t second = kSampleRate / 5;
    // As a ratio of two peaks, the result does not depend on the level the whole effect is scaled
    // to.
    EXPECT_NEAR(Peak(s, second, s.size()) / Peak(s, 0, second), 0.5f, 0.02f);
    // 12 semitones up doubles 440 Hz to 880 Hz, which makes 88 cycles in 0.1 s.
    EXPECT_NEAR(RisingZeroCrossings(s, second, second + kSampleRate / 10), 88, 2);
}

TEST(Render, GivesTheSameSoundForTheSameSeedAndAnotherForAnother) {
    const char* a = R"({"seed":4,"layers":[{"wave":"noise","length":0.2,"lowpass":2000}]})";
    const char* b = R"({"seed":5,"layers":[{"wave":"noise","length":0.2,"lowpass":2000}]})";
    // The samples must be equal to the last bit, so the noise may depend on nothing but the
    // description and its seed.
    EXPECT_EQ(RenderText(a), RenderText(a));
    EXPECT_NE(RenderText(a), RenderText(b));
}

TEST(Render, JoinsTheEndOfALoopToItsStartWithoutAStep) {
    const std::vector<float> s =
        RenderText(R"({"loop":1.0,"layers":[{"wave":"noise","freq":300,"length":1.5,"release":0,"lowpass":400}]})");
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kSampleRate));
    float largestStep = 0;
    for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    // When the loop repeats, the last sample is followed by the first, so the jump between them
    // may be no larger than the largest step inside the sound.
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    EXPECT_LT(std::abs(s.front() - s.back()), 0.05f);
}

TEST(Render, RefusesALoopLongerThanItsLayers) {
    EXPECT_THROW(RenderText(R"({"loop":1.0,"layers":[{"wave":"noise","length":0.5}]})"), EffectError);
}

TEST(ParseEffect, NamesTheFileTheLayerAndTheFieldOfBadInput) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Layers are numbered from 0. The misspelt "lenght" is the input under test: an unknown field
    // must be named, not skipped over.
    for (const Case& c : {
             Case{R"({"layers":[]})", "test.sfx.json: field \"layers\" must be a non-empty array"},
             Case{R"({"layers":[{"wave":"sine","note":"A4","length":1}],"volume":1})", "test.sfx.json: unknown field \"volume\""},
             Case{R"({"layers":[{"wave":"sine","note":"A4","length":1},{"wave":"sine","note":"A4","length":1,"lenght":2}]})",
                  "test.sfx.json: layers[1]: unknown field \"lenght\""},
             Case{R"({"layers":[{"wave":"organ","note":"A4","length":1}]})", "test.sfx.json: layers[0]: field \"wave\" is \"organ\""},
             Case{R"({"layers":[{"wave":"sine","note":"H4","length":1}]})", "test.sfx.json: layers[0]: field \"note\" is \"H4\""},
             Case{R"({"layers":[{"wave":"sine","length":1}]})", "test.sfx.json: layers[0]: field \"note\" or \"freq\" is missing"},
             Case{R"({"layers":[{"wave":"sine","note":"A4"}]})", "test.sfx.json: layers[0]: field \"length\" is missing"},
             Case{R"({"layers":[{"wave":"sine","note":"A4","length":1,"sustain":2}]})", "test.sfx.json: layers[0]: field \"sustain\" is 2"},
             Case{R"({"layers":[{"wave":"sine","sequence":"A4:0.1 X9:0.1"}]})", "test.sfx.json: layers[0]: sequence step \"X9:0.1\""},
             Case{R"({"layers":[{"wave":"sine","note":"A4","freq":440,"length":1}]})", "test.sfx.json: layers[0]: give \"note\" or \"freq\""},
         }) {
        try {
            ParseEffect(nlohmann::json::parse(c.json), "test.sfx.json");
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const EffectError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(EncodeWav, WritesA16BitMonoPcmFileWithTheSamples) {
    const std::vector<std::uint8_t> wav = EncodeWav({0.0f, 1.0f, -1.0f, 0.5f, 2.0f});
    ASSERT_EQ(wav.size(), 44u + 10u);
    auto u32 = [&](std::size_t at) { return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24; };
    auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(wav[at] | wav[at + 1] << 8); };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 54 - 8 = 46.
    EXPECT_EQ(u32(4), 46u);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(i16(20), 1);
    EXPECT_EQ(i16(22), 1);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(i16(34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(u32(40), 10u);
    EXPECT_EQ(i16(44), 0);
    // Full scale is 32767 both ways, so -1 does not become -32768. 0.5 * 32767 = 16383.5 rounds to
    // 16384, and 2.0 is clamped.
    EXPECT_EQ(i16(46), 32767);
    EXPECT_EQ(i16(48), -32767);
    EXPECT_EQ(i16(50), 16384);
    EXPECT_EQ(i16(52), 32767);
}

}  // namespace
}  // namespace jf::sfx
