#pragma once
// What the head-hit blocks and gifts share: their sounds, the break sequence, recycling, the
// graphic child, the parent of released objects and the gift release. Private to the family.

#include <functional>
#include <string>

#include "level_objects/head_hit_blocks.hpp"
#include "core/sound_and_audio_manager.hpp"

namespace jf {

class GameObject;
class Transform;

namespace blocks {

/// Plays the sound manager's clip `clip` at volume 1.
void PlaySound(AudioClipRef SoundAndAudioManager::*clip);

/// A block's first child (its graphic), or nullptr.
GameObject* Graphic(const GameObject& block);

/// `MapManager.mapPool`, the parent of what blocks release, or nullptr.
Transform* MapPool();

/// True once `go` has been broken or recycled: it waits in the pool, is switched off or is
/// being destroyed at the end of this step.
bool Gone(const GameObject& go);

/// Returns `go` to the object pool (an object placed in the level is destroyed). Nothing
/// happens for an object already recycled or being destroyed.
void Recycle(GameObject& go);

/// The break sequence: `blockBreak`, the box-break effect at the block (under the effect
/// manager), the graphic switched off, the block recycled. A block already broken in this step
/// does nothing, so its sound and effect never play twice on one spot.
void BreakSequence(Component& block);

/// Shows the opened-box picture on the first child of `box`.
void ShowOpenedBox(GameObject& box);

/// How a box releases its gifts.
struct GiftSetup {
    bool isSpawn = true;
    bool isSpawnUp = true;
    eTypeGift type = eTypeGift::Coin;
    /// Sets up an instance released upwards (an enemy's or a mushroom's fields from the box).
    std::function<void(GameObject&)> configure;
};

/// Why `entry` cannot come out of a box released with `setup` (for the content check), or "" when
/// it can.
std::string GiftProblem(const ObjectOrTemplate& entry, const GiftSetup& setup);

/// Releases `entry` from `box`: spawns it above or below the box (or takes the object placed in
/// the level), sets an upward-spawned one up with `setup.configure`, runs `beforeInit`, then calls the released object's `IGift.Init`, or switches it
/// on when it has none. An entry with a `GiftProblem` releases nothing. Returns the released object.
GameObject* ReleaseGift(Component& box, const ObjectOrTemplate& entry, const GiftSetup& setup,
                        const std::function<void()>& beforeInit);

/// Writes a box's mushroom settings into the released mushroom `go`.
void SetUpMushroom(GameObject& go, bool right, float scaleEnemy, float scalePlayer, eFeatureMushroom feature);

}  // namespace blocks
}  // namespace jf
