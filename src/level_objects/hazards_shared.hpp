#pragma once
// What the hazards share: their sounds, the player's death, where spawned objects live and how
// a hit wears a boss down.

#include "core/sound_and_audio_manager.hpp"

namespace jf {

class EnemyController;
class Scene;
class Transform;

namespace hazards {

/// Plays one of the sound manager's clips at full volume.
void PlaySound(AudioClipRef SoundAndAudioManager::*clip);
/// The player dies.
void KillPlayer();
/// The level's `mapPool`, where spawned objects live; null without a level.
Transform* MapPool();
/// Takes one of the boss's hit points and tells the boss bar; at 0 the boss dies. A hit past 0
/// changes the bar no more.
void HitBoss(Scene& scene, EnemyController& boss);

}  // namespace hazards
}  // namespace jf
