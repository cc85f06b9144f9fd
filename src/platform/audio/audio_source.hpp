#pragma once
// Audio sources: the component through which game code plays a clip, loops music or fires
// overlapping one-shot effects.

#include <utility>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/engine/component.hpp"

namespace jf {

/// What code that plays sounds needs of an audio source: its clip, loop flag and volume, and
/// play, stop and one-shot play. Managers that are handed their sources by a scene hold them
/// through this interface, so a test can put a recording stand-in in a source's place.
class IAudioSource {
public:
    virtual ~IAudioSource() = default;
    /// Sets the clip that `Play` plays; what sounds now goes on until the next `Play` or `Stop`.
    virtual void SetClip(AudioClipRef clip) = 0;
    /// The clip `Play` plays (nullptr for none).
    virtual const AudioClipRef& GetClip() const = 0;
    /// Sets whether `Play` loops the clip.
    virtual void SetLoop(bool loop) = 0;
    /// Sets the volume (0 to 1) of the clip and of every one-shot, including those sounding.
    virtual void SetVolume(float volume) = 0;
    /// Plays the clip from its start.
    virtual void Play() = 0;
    /// Stops the clip and every one-shot.
    virtual void Stop() = 0;
    /// Plays `shot` once at the volume times `volumeScale`, mixed with whatever else plays.
    virtual void PlayOneShot(const AudioClipRef& shot, float volumeScale) = 0;
};

/// Plays clips through the scene's `AudioDevice` service. The source's own `clip` plays from
/// its start on `Play` (a streamed clip on the music stream, a sample on a mixing channel of
/// its own); `PlayOneShot` adds a sound that mixes with the clip and with earlier one-shots.
///
/// Playback state is kept against the scene's unscaled clock whether or not sound is heard:
/// a clip that does not loop stops playing once its length has passed, so game code behaves
/// the same with a silent device or with no device at all.
class AudioSource final : public Component, public IAudioSource {
public:
    // Designer-set.
    /// The source's own clip, played by `Play`.
    AudioClipRef clip;
    /// Whether `Play` loops the clip (read when it starts).
    bool loop = false;
    /// Volume of the clip and of every one-shot, 0 to 1; changes apply to what is sounding.
    float volume = 1.0f;
    /// Plays the clip each time the component becomes active and enabled.
    bool playOnAwake = false;
    /// Silences the source without stopping it.
    bool mute = false;

    void SetClip(AudioClipRef newClip) override { clip = std::move(newClip); }
    const AudioClipRef& GetClip() const override { return clip; }
    void SetLoop(bool newLoop) override { loop = newLoop; }
    void SetVolume(float newVolume) override { volume = newVolume; }

    /// Plays `clip` from its start (stopping what the clip was playing; one-shots go on).
    void Play() override;
    /// Stops the clip and every one-shot of this source.
    void Stop() override;
    /// Holds the clip and the one-shots where they are.
    void Pause();
    /// Continues after `Pause`.
    void UnPause();
    /// Plays `shot` once at `volume` × `volumeScale`, mixed with whatever else plays.
    void PlayOneShot(const AudioClipRef& shot, float volumeScale = 1.0f) override;

    /// True while the clip plays (not paused, not stopped, not run out).
    bool isPlaying() const;
    /// True between `Pause` and `UnPause` (or `Play`, `Stop`).
    bool isPaused() const { return playing && paused; }
    /// Seconds into the clip now playing (within the current loop), 0 when stopped.
    float time() const;
    /// Number of one-shots of this source still playing.
    int oneShotsPlaying() const;
    /// The source's owner id on the scene's device (0 before it first plays or without one).
    AudioDevice::OwnerId ownerId() const { return owner; }

protected:
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    AudioDevice* Device();
    double Now() const;
    double Elapsed() const;
    float EffectiveVolume() const;

    AudioDevice::OwnerId owner = 0;
    AudioDevice* ownerDevice = nullptr;
    AudioClipRef playingClip;
    bool playingLoop = false;
    bool playing = false;
    bool paused = false;
    double startedAt = 0.0;
    double pausedAt = 0.0;
    std::vector<double> oneShotEnds;   // clock times at which one-shots end
    float appliedVolume = -1.0f;
};

}  // namespace jf
