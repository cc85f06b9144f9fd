#pragma once
// The sound device: owns the process's one audio output and mixer, and plays clips on voices
// for the audio sources of every scene. Provided to scenes as a service.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace jf {

/// How the sound device is opened; the defaults suit the game.
struct AudioSettings {
    /// The audio driver ("dummy" for headless runs); empty lets SDL choose (SDL_AUDIODRIVER).
    std::string driver;
    /// Output sample rate in Hz.
    int frequency = 44100;
    /// Output channels (2: stereo).
    int outputChannels = 2;
    /// Samples per mixing buffer; smaller is quicker to react, larger is safer on slow machines.
    int bufferSamples = 1024;
    /// Mixing channels allocated at the start; more are added while one-shots pile up.
    int voices = 16;
    /// The most mixing channels ever allocated; beyond that the oldest one-shot is cut off.
    int maxVoices = 64;
};

/// The process's sound output. `Open` tries the device once; where none opens, the device is
/// silent (one warning line) and every play request is bookkept but inaudible, so the game
/// runs the same with or without sound. Only one device holds the mixer at a time.
///
/// Audio sources are the device's clients: each takes an owner id and starts, stops, pauses
/// and turns its voices through it. Voices are mixing channels for samples; streamed clips play
/// on the single music stream, which the latest source to start one owns.
class AudioDevice final {
public:
    /// Identifies the voices of one audio source; 0 is nobody.
    using OwnerId = std::uint64_t;

    /// Opens the sound output. While another open device is alive, returns that device.
    /// Never fails: when no output opens, returns a silent device after one warning line.
    static std::shared_ptr<AudioDevice> Open(const AudioSettings& settings = {});
    /// A device that never tries the output (tests of game code, a muted run).
    static std::shared_ptr<AudioDevice> Silent();

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    /// Stops every voice, frees the decoded clips and closes the output.
    ~AudioDevice();

    /// True when sound is actually heard (the output opened).
    bool available() const;
    /// The audio driver in use ("pulseaudio", "dummy"), empty when silent.
    const std::string& driverName() const;

    /// A fresh owner id for a new audio source.
    OwnerId NewOwner();
    /// Starts `clip` for `owner` at `volume` × `scale` (each 0 to 1). A `main` voice is the
    /// source's own clip: it replaces the owner's previous main voice and is never cut off for
    /// a one-shot. A streamed clip as `main` takes the music stream from its previous owner.
    /// Returns false when nothing could start (silent device, undecodable file, no free voice).
    bool Start(OwnerId owner, const AudioClip& clip, bool loop, float volume, float scale, bool main);
    /// Stops every voice of `owner` (its main clip and its one-shots).
    void Stop(OwnerId owner);
    /// Stops the main voice of `owner` only.
    void StopMain(OwnerId owner);
    /// Pauses or resumes every voice of `owner`.
    void SetPaused(OwnerId owner, bool paused);
    /// Sets the volume of every voice of `owner` to `volume` × the voice's own scale.
    void SetVolume(OwnerId owner, float volume);
    /// The owner of the music stream (the last source to start a streamed clip), 0 when none.
    OwnerId musicOwner() const { return music; }
    /// Number of voices of `owner` still sounding (0 on a silent device).
    int SoundingVoices(OwnerId owner) const;
    /// The mixing volume (0 to 1) of each sounding voice of `owner`, in channel order, the music
    /// stream last; empty on a silent device.
    std::vector<float> VoiceVolumes(OwnerId owner) const;

private:
    struct Impl;
    explicit AudioDevice(std::unique_ptr<Impl> impl_);
    std::unique_ptr<Impl> impl;
    OwnerId nextOwner = 1;
    OwnerId music = 0;
};

}  // namespace jf
