// The sound effects and music built from content/audio/: one clip for every clip field of the
// sound manager, each audible, unclipped and of a sane length; the music as OGG loops.

#include "content/built_content.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace jf::test {
namespace {

namespace fs = std::filesystem;

// Every short-effect and jingle clip field of the sound manager.
const std::vector<std::string> kEffectClips = {
    "btn_Click", "win", "lose", "unlockCharacter", "rewardSuccess", "getReward", "stoneBreak", "jump",
    "fall", "enemyGetHit", "bossDie", "getCoin", "gunShot", "teleportActive", "getItem", "blockBreak",
    "blockSwitch", "anvilAppear", "bombActive", "bombEnd", "springActived", "thunderAppear", "ballRun",
    "rocketAppear"};
// Only the length limit depends on this set: a jingle may run up to 6 seconds, where the other
// clips must end before 3.
const std::set<std::string> kJingles = {"win", "lose"};
// A looping clip need not start and end near silence. It is judged by the jump across its seam
// instead.
const std::set<std::string> kLoops = {"ballRun"};
const std::vector<std::string> kMusicClips = {"homeBG", "ingameBG1", "ingameBG2"};

struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

// On a missing RIFF/WAVE signature, or a format other than plain PCM, the result keeps channels at
// 0, so the caller's assertion on one channel also catches an unreadable file.
Wav ReadWav(const fs::path& path) {
    const std::vector<std::uint8_t> b = ReadBytes(path);
    Wav wav;
    // 44 bytes is the smallest usual PCM layout: 12 for the RIFF header, 24 for the "fmt " chunk
    // and 8 for the "data" header.
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return wav;
    }
    // Walks the chunks by their 8-byte headers from offset 12, so chunks of other kinds are
    // stepped over and need no fixed place.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = U32(b, at + 4);
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && U16(b, at + 8) == 1) {
            wav.channels = U16(b, at + 10);
            wav.rate = static_cast<int>(U32(b, at + 12));
            wav.bits = U16(b, at + 22);
        } else if (std::memcmp(&b[at], "data", 4) == 0 && at + 8 + size <= b.size()) {
            // Samples are little-endian pairs. An odd last byte is dropped: size 5 gives the pairs
            // at 0 and 2.
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                wav.samples.push_back(static_cast<std::int16_t>(U16(b, at + 8 + i)));
            }
        }
        // RIFF pads odd chunks to an even length, so a size of 5 moves 8 + 5 + 1 = 14 bytes.
        // Without the pad the next header would be read one byte early.
        at += 8 + size + (size & 1u);
    }
    return wav;
}

class EffectOutput : public testing::TestWithParam<std::string> {};

TEST_P(EffectOutput, IsAnAudibleUnclippedMonoClipOfSaneLengthWithoutClicks) {
    const std::string clip = GetParam();
    const Wav wav = ReadWav(BuiltContent() / "audio" / "sfx" / (clip + ".wav"));
    ASSERT_EQ(wav.channels, 1) << clip << ".wav is missing or not 16-bit PCM mono";
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.bits, 16);
    const double seconds = static_cast<double>(wav.samples.size()) / 44100.0;
    EXPECT_GT(seconds, 0.03);
    EXPECT_LT(seconds, kJingles.contains(clip) ? 6.0 : 3.0);

    double energy = 0;
    int peak = 0;
    int clippedRun = 0;
    int longestClippedRun = 0;
    int largestStep = 0;
    for (std::size_t i = 0; i < wav.samples.size(); ++i) {
        const int s = wav.samples[i];
        // Squaring in double matters, as full-scale squares reach about 2^30 and an int sum would
        // overflow after very few samples.
        energy += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(s));
        // The limit of 32766 catches both ends of the range and the value just below the positive
        // one. Any lower sample resets the run.
        clippedRun = std::abs(s) >= 32766 ? clippedRun + 1 : 0;
        longestClippedRun = std::max(longestClippedRun, clippedRun);
        if (i > 0) largestStep = std::max(largestStep, std::abs(s - wav.samples[i - 1]));
    }
    // Dividing by 32768 makes full scale 1.0, so the limit of 0.02 is about 655 in sample units.
    const double rms = std::sqrt(energy / static_cast<double>(wav.samples.size())) / 32768.0;
    EXPECT_GT(rms, 0.02) << clip << " is nearly silent";
    EXPECT_GT(peak, 32768 / 4) << clip << " is too quiet";
    // One sample at full scale is a legitimate peak; two in a row count as a flattened top.
    EXPECT_LT(longestClippedRun, 2) << clip << " clips";
    if (kLoops.contains(clip)) {
        // Playback goes from the last sample straight to the first, so that step may be no larger
        // than the largest one already inside the clip.
        EXPECT_LE(std::abs(wav.samples.back() - wav.samples.front()), largestStep) << clip << " jumps where it loops";
    } else {
        // The limits are 1638 for the first sample and 655 for the last, so the end must be closer
        // to silence than the start.
        EXPECT_LT(std::abs(wav.samples.front()), 32768 / 20) << clip << " starts with a click";
        EXPECT_LT(std::abs(wav.samples.back()), 32768 / 50) << clip << " ends with a click";
    }
}

INSTANTIATE_TEST_SUITE_P(SoundManagerClips, EffectOutput, testing::ValuesIn(kEffectClips),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

// Comparing whole sets fails in both directions: for a parameter file without a listed clip and
// for a listed clip without a parameter file.
TEST(EffectOutput, EveryParameterFileIsAClipFieldOfTheSoundManager) {
    std::set<std::string> sources;
    for (const fs::directory_entry& e : fs::directory_iterator(SourceContent() / "audio" / "sfx")) {
        const std::string name = e.path().filename().string();
        const std::string suffix = ".sfx.json";
        if (name.size() > suffix.size() && name.ends_with(suffix)) sources.insert(name.substr(0, name.size() - suffix.size()));
    }
    EXPECT_EQ(sources, std::set<std::string>(kEffectClips.begin(), kEffectClips.end()));
}

class MusicOutput : public testing::TestWithParam<std::string> {};

// Reads the Ogg pages of a Vorbis file: the identification header and the last granule position.
TEST_P(MusicOutput, IsAStereoVorbisLoopOfOneToOneAndAHalfMinutes) {
    const std::string clip = GetParam();
    const std::vector<std::uint8_t> b = ReadBytes(BuiltContent() / "audio" / "music" / (clip + ".ogg"));
    // Being an assertion, this also keeps the four-byte signature read below within the buffer.
    ASSERT_GT(b.size(), 200u * 1024u) << clip << ".ogg is missing or too small";
    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "OggS");

    std::size_t at = 0;
    std::uint64_t lastGranule = 0;
    int pages = 0;
    std::uint32_t rate = 0;
    int channels = 0;
    // Each page has a 27-byte fixed header, then a table of segment lengths, then the body.
    // Lengths of 255, 255 and 10 give a body of 520 that starts 30 bytes into the page.
    while (at + 27 <= b.size()) {
        ASSERT_EQ(std::memcmp(&b[at], "OggS", 4), 0) << clip << ": broken page at byte " << at;
        const int segments = b[at + 26];
        std::size_t body = 0;
        for (int i = 0; i < segments; ++i) body += b.at(at + 27 + static_cast<std::size_t>(i));
        const std::size_t payload = at + 27 + static_cast<std::size_t>(segments);
        // The identification header opens the first page: type byte 1, "vorbis", four version
        // bytes, then the channel count at offset 11 and the rate at 12.
        if (pages == 0) {
            ASSERT_GE(body, 30u);
            ASSERT_EQ(b[payload], 1);
            ASSERT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(payload) + 1,
                                  b.begin() + static_cast<std::ptrdiff_t>(payload) + 7), "vorbis");
            channels = b[payload + 11];
            rate = U32(b, payload + 12);
        }
        std::uint64_t granule = 0;
        // The position is stored low byte first, so reading from byte 7 down to 0 puts the high
        // byte in front.
        for (int i = 7; i >= 0; --i) granule = granule << 8 | b[at + 6 + static_cast<std::size_t>(i)];
        // All ones marks a page on which no packet ends. It carries no position and must not
        // replace the last real one.
        if (granule != ~0ull) lastGranule = granule;
        ++pages;
        at = payload + body;
    }
    // This also fails for a cut-off last page, whose declared body carries the offset beyond the
    // end.
    EXPECT_EQ(at, b.size()) << clip << ": trailing bytes after the last page";
    EXPECT_EQ(channels, 2);
    ASSERT_EQ(rate, 44100u);
    // A Vorbis granule position counts samples per channel, so stereo needs no halving.
    const double seconds = static_cast<double>(lastGranule) / rate;
    EXPECT_GE(seconds, 60.0) << clip;
    EXPECT_LE(seconds, 90.0) << clip;
}

INSTANTIATE_TEST_SUITE_P(SoundManagerMusic, MusicOutput, testing::ValuesIn(kMusicClips),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace jf::test
