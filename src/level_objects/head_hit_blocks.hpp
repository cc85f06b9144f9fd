#pragma once
// Head-hit blocks and gifts: the blocks a level is built from, which react to a bump from
// below, a landing, a touch or an enemy (gift boxes, hidden, breaking, fake, rising, splitting
// and gravity-switching blocks), and the small gifts that boxes release (coins, a money bag, a
// vanishing piece of ground).
//
// Shared by the blocks: a block's first child is its graphic; what a block releases comes from
// the object pool under `MapManager.mapPool`; a block that breaks plays `blockBreak`, leaves the
// box-break effect where it stood, hides its graphic and is recycled.

#include "core/mushroom.hpp"
#include <vector>

#include "core/activation.hpp"
#include "platform/content/field_codec.hpp"
#include "platform/content/field_kinds.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"

namespace jf {

class Collider2D;
class SkeletonAnimation;

/// What a gift box holds, for the level designer; `Enemy` and `Mushroom` also say how a gift
/// released upwards is set up.
enum class eTypeGift : int { Coin = 0, Enemy = 1, Mushroom = 2, InvisibleCoat = 3 };
inline constexpr EnumName<eTypeGift> eTypeGiftNames[] = {
    {"Coin", eTypeGift::Coin}, {"Enemy", eTypeGift::Enemy}, {"Mushroom", eTypeGift::Mushroom},
    {"InvisibleCoat", eTypeGift::InvisibleCoat}};

/// A gift box: every bump bounces it, the bump number `maxAmountActive` opens it and releases
/// `gift`; an enemy breaks it.
class BoxGift final : public HeadActivation, public IEnemyCollision {
public:
    // Designer-set (listed for the loader in RegisterHeadHitBlocks).
    /// A template to spawn when `isSpawn` is on, otherwise an object placed hidden in the level.
    ObjectOrTemplate gift;
    bool isSpawn = true;
    /// Spawn above the box (and set the gift up), else below it (as the template made it).
    bool isSpawnUp = true;
    bool dumbellKillPlayer = false;
    jf::eTypeGift eTypeGift = jf::eTypeGift::Coin;
    bool enemyCanDieByStomp = true;
    bool horizontalMove = false;
    float speed = 1.0f;
    float scaleEnemy = 0.0f;
    float scalePlayer = 0.0f;
    int numBullet = 0;
    /// The bump that opens the box.
    int maxAmountActive = 1;
    jf::eFeatureMushroom eFeatureMushroom = jf::eFeatureMushroom::Scale;

    void Activation() override;
    void EnemyActivation() override;

    /// Bumps counted so far.
    int hits() const { return amount; }

private:
    /// Sets up an enemy or mushroom released upwards from the box's fields.
    void SetUp(GameObject& go) const;

    int amount = 0;
    bool spawnedGift = false;
};

/// A gift box with one gift per counted bump; bumps within 0.2 s of a counted one only bounce.
class BoxGiftManyTIme final : public HeadActivation {
public:
    // Designer-set.
    /// One entry per counted bump; an empty entry counts and releases nothing.
    std::vector<ObjectOrTemplate> gift;
    bool isSpawn = true;
    bool isSpawnUp = true;
    jf::eTypeGift eTypeGift = jf::eTypeGift::Coin;
    bool horizontalMove = false;
    float scaleEnemy = 0.0f;
    float scalePlayer = 0.0f;
    jf::eFeatureMushroom eFeatureMushroom = jf::eFeatureMushroom::Scale;
    /// Counted bumps (a box may start part-way through its list).
    int amount = 0;

    void Activation() override;
    /// Ends the 0.2 s after a counted bump.
    void ResetActive() { isActive = false; }

private:
    /// Sets up an enemy or mushroom released upwards from the box's fields.
    void SetUp(GameObject& go) const;

    bool isActive = false;
};

/// An invisible block that a bump from below makes solid and visible.
class BoxHidden final : public HeadActivation {
public:
    void Activation() override;
};

/// An invisible block that appears, solid, when the player enters it; an enemy breaks it.
class BoxHiddenItem final : public ItemActivation, public IEnemyCollision {
public:
    void Activation() override;
    void EnemyActivation() override;
};

/// Shows its graphic when a character lands on it.
class BoxHiddenFoot final : public FootActivation {
public:
    void Activation() override;
};

/// A brick that breaks on a bump from below, or kills the player when `canKillPlayer`.
class BoxBreak final : public HeadActivation, public IEnemyCollision, public IBodyActivation {
public:
    // Designer-set; falling blocks switch it at run time.
    bool canKillPlayer = false;

    void Activation() override;
    void BodyActivation() override;
    void EnemyActivation() override;
};

/// A block that crumbles under the feet of whoever lands on it.
class BoxAutoBreak final : public FootActivation {
public:
    void Activation() override;
};

/// A block that enemies break, and the player's bump too when `isCharacterBreak`.
class BoxEnemyCollision final : public HeadActivation, public IEnemyCollision {
public:
    // Designer-set.
    bool isCharacterBreak = false;

    void Activation() override;
    void EnemyActivation() override;
};

/// Looks like a brick and vanishes the moment the player touches it; an enemy breaks it.
class BoxFake final : public ItemActivation, public IEnemyCollision {
public:
    void Activation() override;
    void EnemyActivation() override;
};

/// A block that a bump sends gliding to `positionTarget`.
class BoxHigher final : public HeadActivation {
public:
    // Designer-set.
    /// The world position it glides to.
    Vec3 positionTarget;
    /// Seconds the glide takes.
    float duration = 0.0f;

    void Activation() override;
};

/// A block that splits in two halves sliding apart when the player enters it or a troll fires.
class BoxSplit final : public ItemActivation {
public:
    // Designer-set.
    /// The whole block's graphic.
    ObjectRef boxCenter;
    /// The two halves, hidden at rest, placed at the block.
    ObjectRef boxSplitLeft;
    ObjectRef boxSplitRight;

    void Activation() override;
    void Troll() override;

private:
    void Split();
};

/// A block whose bump flips the player's gravity (enemies flip it through its trigger too).
class BoxSwitch final : public HeadActivation {
public:
    // Designer-set.
    /// Switched off for 1 s after each flip.
    ComponentRef<Collider2D> collider;

    void Activation() override;
    /// Switches `collider` on again.
    void ResetCollider();
};

/// A trigger that flips the player's gravity when entered.
class BoxSwitchItem final : public ItemActivation {
public:
    // Designer-set.
    /// Switched off for 1 s after each flip.
    ComponentRef<Collider2D> collider;

    void Activation() override;
    /// Switches `collider` on again.
    void ResetCollider();
};

/// A coin released by a box: it chimes and goes after 2 s; it counts toward nothing.
class Coin final : public Component, public IGift {
public:
    void Init() override;
    /// Returns the coin to the pool.
    void RecycleCoin();
};

/// A coin placed in the level: collecting it counts toward the level's coin requirement.
class CoinMap final : public ItemActivation {
public:
    // Designer-set.
    /// The spinning coin, hidden at rest.
    ComponentRef<SkeletonAnimation> skeletonAnimation;
    /// The still coin picture.
    ObjectRef sprite;

    void Activation() override;
};

/// A money bag: grabbing it takes away a piece of ground (`groundHidden`) and shows `coin`.
class MoneyBag final : public ItemActivation, public IGift {
public:
    // Designer-set.
    ObjectRef groundHidden;
    /// Hidden at rest.
    ObjectRef coin;

    void Init() override;
    void Activation() override;
};

/// A piece of ground given as a gift: the box opening makes it vanish.
class GroundGiftFake final : public Component, public IGift {
public:
    void Init() override;
};

}  // namespace jf
