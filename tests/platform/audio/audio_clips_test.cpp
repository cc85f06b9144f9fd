// Finding clips by name in the content folder: kinds, lengths, and what a missing or damaged
// file reports.

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/test_audio_files.hpp"

namespace jf {
namespace {

using testing::LogCatcher;
using testing::TempDir;

// Writes small sound files into a temporary content folder and asks AudioClips for them by bare
// name, without folder or extension. The folder decides the kind: audio/sfx gives samples and
// audio/music gives streams, whether the file is WAV or Ogg. Results are remembered per name, so a
// second Find returns the same clip, or fails again without a second log line.
TEST(AudioClips, FindsSamplesAndStreamsByNameWithTheirLengths) {
    TempDir dir("clips");
    testing::WriteTone(dir.path / "audio/sfx/jump.wav", 0.25f);
    testing::WriteTone(dir.path / "audio/sfx/fanfare.wav", 1.5f, 44100);
    testing::WriteOggFrame(dir.path / "audio/music/home_theme.ogg", 72.5f);
    // The length depends on the rate in the file's header: 0.4 s at 22050 Hz ends at position
    // 8820, which would measure as 0.2 s if 44100 Hz were assumed.
    testing::WriteOggFrame(dir.path / "audio/sfx/bonk.ogg", 0.4f, 22050);
    AudioClips clips(dir.path.string());

    struct Case {
        const char* name;
        AudioClip::Kind kind;
        float length;
    };
    const Case cases[] = {
        {"jump", AudioClip::Kind::Sample, 0.25f},
        {"fanfare", AudioClip::Kind::Sample, 1.5f},
        {"home_theme", AudioClip::Kind::Stream, 72.5f},
        {"bonk", AudioClip::Kind::Sample, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioClipRef clip = clips.Find(c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->kind(), c.kind);
        EXPECT_NEAR(clip->length(), c.length, 1e-3f);
        EXPECT_EQ(clips.Find(c.name), clip) << "a clip is loaded once and shared";
    }
}

TEST(AudioClips, MissingOrDamagedFilesAreReportedOnceWithTheFile) {
    TempDir dir("bad_clips");
    testing::WriteFile(dir.path / "audio/sfx/crunch.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
    testing::WriteFile(dir.path / "audio/music/level_theme.ogg", "OggS but not really");
    AudioClips clips(dir.path.string());
    LogCatcher log;

    struct Case {
        const char* name;
        std::string mustMention;
    };
    // \"boing\" was not written at all; its report still names a concrete path, the WAV under
    // audio/sfx.
    const Case cases[] = {
        {"boing", (dir.path / "audio/sfx/boing.wav").string()},
        {"crunch", (dir.path / "audio/sfx/crunch.wav").string()},
        {"level_theme", (dir.path / "audio/music/level_theme.ogg").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each clip, so the count below covers just the two lookups that follow.
        log.lines.clear();
        EXPECT_EQ(clips.Find(c.name), nullptr);
        EXPECT_EQ(clips.Find(c.name), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("error: audio clip \"" + std::string(c.name) + "\""), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.mustMention), std::string::npos) << log.lines[0];
    }
}

}  // namespace
}  // namespace jf
