#pragma once
// Audio sources: the component through which game code plays a clip, loops music or fires
// overlapping one-shot effects.

#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/engine/component.hpp"

namespace jf {

/// Plays clips through the scene's `AudioDevice` service. The source's own `clip` plays from
/// its start on `Play` (a streamed clip on the music stream, a sample on a mixing channel of
/// its own); `PlayOneShot` adds a sound that mixes with the clip and with earlier one-shots.
///
/// Playback state is kept against the scene's unscaled clock whether or not sound is heard:
/// a clip that does not loop stops playing once its length has passed, so game code behaves
/// the same with a silent device or with no device at all.
class AudioSource final : public Component {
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

    /// Plays `clip` from its start (stopping what the clip was playing; one-shots go on).
    void Play();
    /// Stops the clip and every one-shot of this source.
    void Stop();
    /// Holds the clip and the one-shots where they are.
    void Pause();
    /// Continues after `Pause`.
    void UnPause();
    /// Plays `shot` once at `volume` × `volumeScale`, mixed with whatever else plays.
    void PlayOneShot(const AudioClipRef& shot, float volumeScale = 1.0f);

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
