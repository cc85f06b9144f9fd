#pragma once
// Spike traps and visual trolls: plain spikes, spikes hidden until touched, a spike board that
// bounces whoever lands on it, spikes running along a path and a spike machine that drives
// through whatever is in its way; a sun and clouds that turn on the player, lightning bolts, a
// troll face, the cloak that makes the player invisible, and the troll area, the trigger that
// sets other objects' tricks off.

#include <vector>

#include "core/activation.hpp"
#include "core/invisible_coat.hpp"
#include "platform/content/field_kinds.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

class Collider2D;
class SkeletonAnimation;

// --- Spikes --------------------------------------------------------------------------------

/// A spike: entering it kills; a gift box that hides one kills the player who opens it.
class Punji final : public ItemActivation, public IGift {
public:
    void Activation() override;
    /// Released by a gift box: the spike shows and the player dies at once.
    void Init() override;
};

/// A spike board: landing on it plays its "animation" and bounces the player up, unharmed;
/// the board stops moving `resertTimeAnim` s after the last landing.
class PunjiAnim final : public FootActivation {
public:
    // Designer-set.
    ComponentRef<SkeletonAnimation> skeletonAnimation;
    float resertTimeAnim = 1.0f;

    void Activation() override;
    /// Clears the board's animation (it stops where it is).
    void setNameAnim();
};

/// A spike machine: a troll area drives it to `targetX`; whatever it meets that an enemy could
/// break (blocks, hidden spikes, anvils) it smashes, moving or not.
class PunjiMachine final : public ItemActivation {
public:
    // Designer-set.
    /// The world x it drives to.
    float targetX = 0.0f;
    float duration = 1.0f;

    void Troll() override;

protected:
    void OnTriggerEnter2D(Collider2D& other) override;
};

/// When a moving spike starts: only before its first frame.
enum class eTypePunjiMove : int { MoveOnStart = 0 };
inline constexpr EnumName<eTypePunjiMove> eTypePunjiMoveNames[] = {{"MoveOnStart", eTypePunjiMove::MoveOnStart}};

/// A spike running along a path of world points from the start: once (it stays at the end) or
/// back and forth for the whole level after `delay` s.
class PunjiMove final : public Component {
public:
    // Designer-set.
    std::vector<Vec3> path;
    float duration = 1.0f;
    float delay = 0.0f;
    bool isLoop = false;
    eTypePunjiMove ETypePunjiMove = eTypePunjiMove::MoveOnStart;

protected:
    void Start() override;
};

/// A spike hidden under harmless looks: entering it shows the spike (its first child) and kills;
/// an enemy or a spike machine breaks it.
class FunjiHidden final : public ItemActivation, public IEnemyCollision {
public:
    void Activation() override;
    void EnemyActivation() override;
};

// --- Sky trolls ----------------------------------------------------------------------------

/// A sun that comes down on the player ("troll 1") when a troll area fires it or a gift box
/// releases it; touching it kills.
class Sun final : public ItemActivation, public IGift {
public:
    // Designer-set.
    ComponentRef<SkeletonAnimation> skeletonAnimation;
    /// The world position it comes down to.
    Vec3 targetposition;
    float duration = 1.0f;

    void Activation() override;
    /// Released by a gift box: shows itself (a sun hidden in the box) and comes down.
    void Init() override;
    void Troll() override;

private:
    void Descend();
};

/// A cloud that turns dark ("troll 2") and kills whoever enters it.
class CloudDark final : public ItemActivation {
public:
    // Designer-set.
    ComponentRef<SkeletonAnimation> dark;

    void Activation() override;
};

/// A thunder cloud: the first entry turns it dark and sends `amount` lightning bolts down from
/// around `posSpawn`.
class CloudFlash final : public ItemActivation {
public:
    // Designer-set.
    /// The bolt template (carrying a `Flash`).
    PrefabRef flash;
    ComponentRef<SkeletonAnimation> skeletonAnimation;
    /// The world point the bolts start around.
    Vec3 posSpawn;
    int amount = 5;

    // Run-time.
    bool isActivation = false;

    void Activation() override;
};

/// A lightning bolt: strikes 10 down once sent off; touching it kills.
class Flash final : public ItemActivation {
public:
    void Activation() override;
    /// Sends the bolt down.
    void Active();
};

/// A troll face, hidden at rest, that a troll area shows.
class FaceTroll final : public ItemActivation {
public:
    void Troll() override;
};

// --- Troll area ------------------------------------------------------------------

/// The trigger that sets the tricks of one or two other objects off, once.
class AreaTroll final : public ItemActivation {
public:
    // Designer-set.
    ComponentRef<ItemActivation> itemActivation;
    /// May be empty.
    ComponentRef<ItemActivation> itemActivation2;

    // Run-time.
    bool isTroll = false;

    void Activation() override;
};

// The invisibility cloak, `InvisibleCoat`, is declared with the player's own things in
// core/invisible_coat.hpp: the player's collision handler picks it up by its tag.

}  // namespace jf
