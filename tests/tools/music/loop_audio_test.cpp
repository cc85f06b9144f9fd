/*
 * Checks reading WAV bytes into interleaved float samples and cutting a seamless loop out of a
 * longer rendering. The inputs are built in memory: a ramp whose value gives away its frame
 * number, and a WAV file put together byte by byte. The ramp goes through EncodeWav16 and back
 * through ReadWav, and through CutLoop, where the expected samples can be worked out from their
 * source frames. Bad input has to throw std::runtime_error.
 */
#include "loop_audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace jf::music {
namespace {

Audio Ramp(std::size_t frames, int channels) {
    Audio audio;
    audio.channels = channels;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Channel 0 climbs from 0 towards 0.5 and the others fall towards -0.25, so mixed-up
            // frames and swapped channels both show: of 1000 frames, frame 700 holds 0.35 and
            // -0.175.
            audio.samples.push_back(static_cast<float>(i) / static_cast<float>(frames) * (c == 0 ? 0.5f : -0.25f));
        }
    }
    return audio;
}

TEST(ReadWav, ReadsBackWhatEncodeWav16Wrote) {
    const Audio ramp = Ramp(100, 2);
    const Audio back = ReadWav(EncodeWav16(ramp), "ramp.wav");
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.channels, 2);
    ASSERT_EQ(back.samples.size(), ramp.samples.size());
    for (std::size_t i = 0; i < ramp.samples.size(); ++i) {
        // One 16-bit step is about 1/32767, so the tolerance allows roughly one step of rounding.
        EXPECT_NEAR(back.samples[i], ramp.samples[i], 1.0 / 32000) << i;
    }
}

TEST(ReadWav, ReadsFloatFilesWithExtraChunksAndTheExtensibleHeader) {
    std::vector<std::uint8_t> b;
    auto text = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); b.push_back(static_cast<std::uint8_t>(v >> 8)); };
    const float samples[3] = {0.25f, -1.5f, 0.0f};
    text("RIFF");
    // The RIFF size stays 0, so the reader has to find its way by the chunk sizes.
    u32(0);
    text("WAVE");
    text("fmt ");
    u32(40);
    u16(0xFFFE);
    u16(1);
    u32(48000);
    u32(48000 * 4);
    u16(4);
    u16(32);
    u16(22);
    u16(32);
    u32(4);
    u16(3);  // IEEE float sub-format
    for (int i = 0; i < 14; ++i) b.push_back(0);
    text("PEAK");
    u32(3);
    b.insert(b.end(), {1, 2, 3, 0});  // odd-sized chunk with its pad byte
    text("data");
    u32(12);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(samples);
    b.insert(b.end(), raw, raw + 12);
    const Audio audio = ReadWav(b, "float.wav");
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channels, 1);
    // The comparison is exact: -1.5 must come back unclamped although it lies beyond full scale.
    EXPECT_EQ(audio.samples, (std::vector<float>{0.25f, -1.5f, 0.0f}));
}

TEST(ReadWav, RefusesWhatIsNoWavFileNamingIt) {
    try {
        ReadWav({'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "music.ogg");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "music.ogg: not a WAV file");
    }
}

TEST(CutLoop, StartsWithWhatFollowsTheEndAndBlendsIntoItsOwnStart) {
    const Audio ramp = Ramp(1000, 2);
    const Audio loop = CutLoop(ramp, 300, 400, 100, 0.5);
    ASSERT_EQ(loop.Frames(), 400u);
    // Frame 0 is frame 700 of the source, the one right after the loop's last frame (699), and
    // the loudest of the loop.
    const float gain = 0.5f / std::abs(ramp.samples[700 * 2]);
    EXPECT_NEAR(loop.samples[0], ramp.samples[700 * 2] * gain, 1e-5);
    EXPECT_NEAR(loop.samples[1], ramp.samples[700 * 2 + 1] * gain, 1e-5);
    // Halfway through the 100-frame blend both sides weigh 0.5: frame 350 (0.175) and frame 750
    // (0.375) mix to 0.275 before the gain.
    EXPECT_NEAR(loop.samples[50 * 2], (ramp.samples[350 * 2] * 0.5f + ramp.samples[750 * 2] * 0.5f) * gain, 1e-5);
    EXPECT_NEAR(loop.samples[200 * 2], ramp.samples[500 * 2] * gain, 1e-5);
    EXPECT_NEAR(loop.samples[0], 0.5f, 1e-5) << "the loudest sample is scaled to the peak";
    EXPECT_NEAR(loop.samples[399 * 2], ramp.samples[699 * 2] * gain, 1e-5);
}

TEST(CutLoop, RefusesARenderingTooShortForTheLoopAndItsBlend) {
    // 500 + 400 + 101 needs 1001 frames and there are 1000; with a blend of 100 the rendering is
    // just long enough.
    EXPECT_THROW(CutLoop(Ramp(1000, 1), 500, 400, 101, 0.9), std::runtime_error);
    EXPECT_NO_THROW(CutLoop(Ramp(1000, 1), 500, 400, 100, 0.9));
}

}  // namespace
}  // namespace jf::music
