#pragma once
// What the grounds, platforms and movers share: their sounds and recycling. Private to the family.

#include "core/sound_and_audio_manager.hpp"

namespace jf {

class GameObject;

namespace movers {

/// Plays the sound manager's clip `clip` at volume 1.
void PlaySound(AudioClipRef SoundAndAudioManager::*clip);

/// Returns `go` to the object pool (an object placed in the level is destroyed).
void Recycle(GameObject& go);

}  // namespace movers
}  // namespace jf
