#pragma once
// The one place where the game plays music, sound effects and jingles.

#include "core/singleton.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/handle.hpp"

namespace jf {

/// Plays music on `bgSource`, short effects on `shortAudioSource` and the win and lose jingles
/// on `mediumAudioSource`, each request gated by the stored switches (`Music` for the music,
/// `Sound` for the other two; 1 is on, anything else off), read at every request. Callers name
/// one of the clip fields below rather than holding clips of their own.
class SoundAndAudioManager final : public Singleton<SoundAndAudioManager> {
public:
    // Designer-set: the three sources, assigned in the scene.
    /// Background music, looping.
    ComponentRef<IAudioSource> bgSource;
    /// Short effects, played as overlapping one-shots.
    ComponentRef<IAudioSource> shortAudioSource;
    /// The win and lose jingles.
    ComponentRef<IAudioSource> mediumAudioSource;

    // Designer-set: one clip per sound of the game, in this order.
    AudioClipRef homeBG;
    AudioClipRef ingameBG1;
    AudioClipRef ingameBG2;
    AudioClipRef btn_Click;
    AudioClipRef win;
    AudioClipRef lose;
    AudioClipRef unlockCharacter;
    AudioClipRef rewardSuccess;
    AudioClipRef getReward;   // nothing plays it
    AudioClipRef stoneBreak;
    AudioClipRef jump;
    AudioClipRef fall;
    AudioClipRef enemyGetHit;
    AudioClipRef bossDie;
    AudioClipRef getCoin;
    AudioClipRef gunShot;
    AudioClipRef teleportActive;
    AudioClipRef getItem;
    AudioClipRef blockBreak;
    AudioClipRef blockSwitch;
    AudioClipRef anvilAppear;
    AudioClipRef bombActive;
    AudioClipRef bombEnd;
    AudioClipRef springActived;
    AudioClipRef thunderAppear;
    AudioClipRef ballRun;     // nothing plays it: the iron ball rolls on a source of its own
    AudioClipRef rocketAppear;

    /// With sound on: sets the effect source's volume to `volume` and plays `clip` once on it.
    void PlayAudioEffect(const AudioClipRef& clip, float volume);
    /// With sound on: plays `clip` from its start on the jingle source, looping or not.
    void PlayMediumAudioSource(const AudioClipRef& clip, bool isLoop);
    /// Gives the music source `clip` and its loop flag, and with music on plays it from its start.
    /// With music off the clip waits there, so switching music on plays the music last asked for.
    void PlayBGAudioSource(const AudioClipRef& clip, bool isLoop);
    /// Stops the jingle source, whatever the switches say.
    void StopMediumAudioSource();
    /// Stops the music source, whatever the switches say.
    void StopBGAudioSource();
    /// Follows the stored music switch: on restarts the music source's clip, off stops it.
    void SetStateMusic();
    /// Follows the stored sound switch: off stops the jingle and the effects; on does nothing.
    void SetStateSoundFx();
    /// Flips the stored music switch (1 becomes 0, anything else 1), then `SetStateMusic`.
    void ControlMusic();
    /// Flips the stored sound switch the same way, then `SetStateSoundFx`.
    void ControlSoundFx();

    /// The music step of a level start: `ingameBG2` when the progress record's `soundIngame` is
    /// set, else `ingameBG1`, looping; then the flag flips (also with music off), so successive
    /// starts alternate between the two tracks.
    void PlayIngameMusic();

protected:
    void Start() override;

private:
    static bool SoundOn();
    static bool MusicOn();
};

}  // namespace jf
