// Audio sources: playback state with a real (dummy-driver) device, with a device that failed to
// open and with none at all; voices, mixing and volumes on the device; a failed open.

#include <gtest/gtest.h>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/test_audio_files.hpp"
#include "platform/engine/scene.hpp"

namespace jf {
namespace {

using testing::LogCatcher;
using testing::TempDir;

// Exercises AudioSource components in a scene and the AudioDevice they play through. The
// parameterised tests run with a working dummy device, one that failed to open and none at all,
// and expect the same playback state from each, except where sources compete for the music stream.
// Scene frames advance the playback time that those tests read. The tests at the end look at the
// device itself: the volume of its voices, which voice gives way when they run out, and its
// silence after a failed open.
enum class DeviceMode { Dummy, FailedOpen, NoDevice };

// A failed open still yields an object, whose available() is false; only NoDevice gives a null
// pointer. Tests must therefore check both before asking about sounding voices.
std::shared_ptr<AudioDevice> MakeDevice(DeviceMode mode) {
    switch (mode) {
        case DeviceMode::Dummy: return AudioDevice::Open({.driver = "dummy"});
        case DeviceMode::FailedOpen: return AudioDevice::Open({.driver = "nonexistent"});
        case DeviceMode::NoDevice: break;
    }
    return nullptr;
}

// Builds one scene per test and device mode, with a short sample and a longer stream ready to
// play.
class AudioSourcePlayback : public ::testing::TestWithParam<DeviceMode> {
protected:
    void SetUp() override {
        device = MakeDevice(GetParam());
        if (GetParam() == DeviceMode::Dummy) {
            ASSERT_TRUE(device->available());
        }
        if (GetParam() == DeviceMode::FailedOpen) {
            ASSERT_FALSE(device->available());
            // The failed open logs one line. It is checked and then cleared, because TearDown
            // demands an empty log to show that playback itself adds nothing.
            ASSERT_EQ(log.lines.size(), 1u);
            log.lines.clear();
        }
        // Without a device the service is not registered at all, so the sources have to manage
        // without one.
        if (device) scene.SetService(device);
        testing::WriteTone(dir.path / "beep.wav", 0.5f);
        testing::WriteTone(dir.path / "theme.wav", 2.0f);
        beep = AudioClip::Load("beep", (dir.path / "beep.wav").string(), AudioClip::Kind::Sample);
        // The kind is passed in, not derived from the file, so a plain WAV can stand for streamed
        // music here.
        theme = AudioClip::Load("theme", (dir.path / "theme.wav").string(), AudioClip::Kind::Stream);
        ASSERT_TRUE(beep && theme);
    }

    void TearDown() override { EXPECT_EQ(log.lines, std::vector<std::string>{}) << "playback logs nothing"; }

    AudioSource& MakeSource(const AudioClipRef& clip, bool loop = false) {
        auto& s = scene.CreateObject("speaker").AddComponent<AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }

    // Advances the scene in steps of 0.05 s; 0.3 s makes 6 frames. The division is rounded because
    // a float quotient just under a whole number would lose a frame if it were cut off.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.05f)); i < n; ++i) scene.Frame(0.05f);
    }

    // Members are destroyed in reverse order: the scene and its sources go before the fixture's
    // hold on the device, and the folder goes last. The log catcher exists before SetUp runs, so
    // it also hears the device being opened.
    TempDir dir{"source"};
    std::shared_ptr<AudioDevice> device;
    LogCatcher log;
    Scene scene;
    AudioClipRef beep;
    AudioClipRef theme;
};

TEST_P(AudioSourcePlayback, ClipPlaysFromItsStartAndRunsOutAfterItsLength) {
    AudioSource& s = MakeSource(beep);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    Run(0.3f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.3f, 1e-4f);
    s.Play();
    EXPECT_NEAR(s.time(), 0.0f, 1e-4f) << "Play starts again from the beginning";
    // 0.45 s after the restart the 0.5 s clip is still running. Counted from the first Play it
    // would be at 0.75 s and over. The next 0.1 s takes it to 0.55 s, past its end.
    Run(0.45f);
    EXPECT_TRUE(s.isPlaying());
    Run(0.1f);
    EXPECT_FALSE(s.isPlaying()) << "a clip that does not loop ends after its length";

    s.loop = true;
    s.Play();
    Run(1.2f);
    EXPECT_TRUE(s.isPlaying());
    // 1.2 s is two full rounds of 0.5 s plus 0.2 s.
    EXPECT_NEAR(s.time(), 0.2f, 1e-3f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_P(AudioSourcePlayback, PauseHoldsThePlaceAndDeactivationStops) {
    // Looping rules out the clip's end as a reason for silence, so isPlaying can turn false only
    // through the pause and the deactivation.
    AudioSource& s = MakeSource(beep, true);
    s.Play();
    Run(0.2f);
    s.Pause();
    Run(1.0f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    EXPECT_NEAR(s.time(), 0.2f, 1e-3f);
    s.UnPause();
    Run(0.1f);
    EXPECT_TRUE(s.isPlaying());
    // The second spent paused does not count: 0.2 s before it and 0.1 s after it make 0.3 s.
    EXPECT_NEAR(s.time(), 0.3f, 1e-3f);
    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.isPlaying());
}

TEST_P(AudioSourcePlayback, OneShotsMixWithEachOtherAndWithTheClipUntilStopped) {
    AudioSource& s = MakeSource(theme, true);
    s.Play();
    s.PlayOneShot(beep);
    Run(0.3f);
    s.PlayOneShot(beep, 0.5f);
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    EXPECT_TRUE(s.isPlaying()) << "one-shots do not interrupt the clip";
    // Now at 0.6 s: the first one-shot ended at 0.5 s, while the second, started at 0.3 s, has 0.2
    // s left.
    Run(0.3f);
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    s.PlayOneShot(beep);
    // Stop ends the clip and every one-shot of the source, both the one still running and the one
    // just added.
    s.Stop();
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_FALSE(s.isPlaying());
    // A null clip is ignored: nothing starts and, as TearDown checks, nothing is logged.
    s.PlayOneShot(nullptr);
    EXPECT_EQ(s.oneShotsPlaying(), 0);
}

TEST_P(AudioSourcePlayback, StreamedMusicBelongsToTheSourceThatStartedItLast) {
    AudioSource& home = MakeSource(theme, true);
    AudioSource& level = MakeSource(theme, true);
    home.Play();
    level.Play();
    // With a device (heard or not) there is one music stream; without one, nothing is shared.
    EXPECT_EQ(home.isPlaying(), GetParam() == DeviceMode::NoDevice);
    EXPECT_TRUE(level.isPlaying());
    if (device && device->available()) {
        EXPECT_EQ(device->SoundingVoices(level.ownerId()), 1) << "the track streams";
        EXPECT_EQ(device->SoundingVoices(home.ownerId()), 0);
    }
    // The same source now plays a sample, which uses a voice of its own and leaves the music
    // stream with the other source.
    home.clip = beep;
    home.Play();
    EXPECT_TRUE(home.isPlaying());
    EXPECT_TRUE(level.isPlaying()) << "a sample does not take the music stream";
}

TEST_P(AudioSourcePlayback, PlayOnAwakeStartsWhenTheSourceWakes) {
    AudioSource* s = nullptr;
    GameObject& go = scene.CreateObject("jingle");
    {
        // Holds back waking until the block ends. If the source woke inside AddComponent, clip and
        // playOnAwake would not be set yet and nothing would play.
        Scene::ConstructionScope scope(scene);
        s = &go.AddComponent<AudioSource>();
        s->clip = beep;
        s->playOnAwake = true;
    }
    EXPECT_TRUE(s->isPlaying());
    Run(0.6f);
    EXPECT_FALSE(s->isPlaying());
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "each activation plays it again";
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioSourcePlayback,
                         ::testing::Values(DeviceMode::Dummy, DeviceMode::FailedOpen, DeviceMode::NoDevice),
                         [](const ::testing::TestParamInfo<DeviceMode>& p) {
                             // gtest appends these to the test names, where they must be unique
                             // and free of spaces.
                             switch (p.param) {
                                 case DeviceMode::Dummy: return "Dummy";
                                 case DeviceMode::FailedOpen: return "FailedOpen";
                                 case DeviceMode::NoDevice: return "NoDevice";
                             }
                             return "";
                         });

TEST(AudioDevice, SourceVolumeAppliesToEveryOneOfItsSoundingVoices) {
    TempDir dir("volume");
    testing::WriteTone(dir.path / "hum.wav", 5.0f);
    AudioClipRef hum = AudioClip::Load("hum", (dir.path / "hum.wav").string(), AudioClip::Kind::Sample);
    ASSERT_TRUE(hum);
    auto device = AudioDevice::Open({.driver = "dummy"});
    ASSERT_TRUE(device->available());
    Scene scene;
    scene.SetService(device);
    auto& s = scene.CreateObject("effects").AddComponent<AudioSource>();

    s.volume = 1.0f;
    s.PlayOneShot(hum, 1.0f);
    s.volume = 0.5f;
    s.PlayOneShot(hum, 0.5f);
    // A voice sounds at the source's current volume times its own scale: 0.5 * 1.0 = 0.5 and 0.5 *
    // 0.5 = 0.25. The first voice follows although it started while the volume was 1.0.
    std::vector<float> volumes = device->VoiceVolumes(s.ownerId());
    ASSERT_EQ(volumes.size(), 2u) << "two one-shots sound at once";
    EXPECT_NEAR(volumes[0], 0.5f, 0.01f) << "the latest volume is the source's volume for all";
    EXPECT_NEAR(volumes[1], 0.25f, 0.01f);

    s.volume = 0.2f;
    // Setting the field alone is not enough here: the frame carries the new volume to voices
    // already sounding, giving 0.2 and 0.1.
    scene.Frame(0.02f);
    volumes = device->VoiceVolumes(s.ownerId());
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_NEAR(volumes[0], 0.2f, 0.01f);
    EXPECT_NEAR(volumes[1], 0.1f, 0.01f);
    s.mute = true;
    scene.Frame(0.02f);
    EXPECT_EQ(device->VoiceVolumes(s.ownerId()), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(device->SoundingVoices(s.ownerId()), 2) << "muted voices keep running";
    s.Stop();
    EXPECT_EQ(device->SoundingVoices(s.ownerId()), 0);
}

TEST(AudioDevice, OneShotsBeyondTheLastVoiceCutTheOldestOneShotButNeverAClip) {
    TempDir dir("voices");
    testing::WriteTone(dir.path / "hum.wav", 5.0f);
    AudioClipRef hum = AudioClip::Load("hum", (dir.path / "hum.wav").string(), AudioClip::Kind::Sample);
    ASSERT_TRUE(hum);
    // Two voices are not the limit: the counts below reach four, and only after that are one-shots
    // cut.
    auto device = AudioDevice::Open({.driver = "dummy", .voices = 2, .maxVoices = 4});
    ASSERT_TRUE(device->available());
    const AudioDevice::OwnerId music = device->NewOwner();
    const AudioDevice::OwnerId effects = device->NewOwner();
    ASSERT_TRUE(device->Start(music, *hum, true, 1.0f, 1.0f, true));
    // The scales 0.1 to 0.5 identify the voices. One voice is held by the music and three are
    // left, so the fourth one-shot cuts 0.1 and the fifth cuts 0.2, leaving 0.3, 0.4 and 0.5.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(device->Start(effects, *hum, false, 1.0f, 0.1f * (i + 1), false));
    EXPECT_EQ(device->SoundingVoices(music), 1);
    EXPECT_EQ(device->SoundingVoices(effects), 3) << "four voices at most, one held by the clip";
    std::vector<float> volumes = device->VoiceVolumes(effects);
    // Sorted so that the check does not depend on the order in which the device lists its voices.
    std::sort(volumes.begin(), volumes.end());
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_NEAR(volumes[0], 0.3f, 0.01f) << "the two oldest one-shots were cut";
    device->Stop(effects);
    EXPECT_EQ(device->SoundingVoices(effects), 0);
    EXPECT_EQ(device->SoundingVoices(music), 1);
}

TEST(AudioDevice, WithoutAnOutputTheGameRunsSilentAfterOneLogLine) {
    LogCatcher log;
    auto device = AudioDevice::Open({.driver = "nonexistent"});
    EXPECT_FALSE(device->available());
    EXPECT_EQ(device->driverName(), "");
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this tests how the line
    // starts.
    EXPECT_EQ(log.lines[0].rfind("warning: audio: no sound device could be opened", 0), 0u) << log.lines[0];

    TempDir dir("silent");
    testing::WriteTone(dir.path / "beep.wav", 0.5f);
    AudioClipRef beep = AudioClip::Load("beep", (dir.path / "beep.wav").string(), AudioClip::Kind::Sample);
    const AudioDevice::OwnerId owner = device->NewOwner();
    // Start reports the refusal through its result; the calls after it must be harmless for an
    // owner that has no voice.
    EXPECT_FALSE(device->Start(owner, *beep, false, 1.0f, 1.0f, true));
    device->SetVolume(owner, 0.5f);
    device->SetPaused(owner, true);
    device->Stop(owner);
    EXPECT_EQ(device->SoundingVoices(owner), 0);
    EXPECT_EQ(log.lines.size(), 1u) << "silence is reported once, not per request";
}

}  // namespace
}  // namespace jf
