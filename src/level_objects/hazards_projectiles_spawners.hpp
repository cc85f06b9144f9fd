#pragma once
// Hazards, projectiles and spawners: what kills, flies, falls and appears during play.

#include <string>

#include "core/activation.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

class AudioSource;
class Collider2D;
class BoxCollider2D;
class Rigidbody2D;
class SkeletonAnimation;
class Text;

/// A deadly area (tag "AreaDie") closing a pit: the player dies on entering it; enemies that
/// enter it die too.
class AreaDie final : public ItemActivation {
public:
    void Activation() override;
};

/// A bullet: the player's gun fires it (`OnStart`), or a level places one, which is deadly to
/// the player and flies on without a time limit.
class Bullet final : public Component, public IBullet {
public:
    /// Seconds a player's bullet flies before it goes back to the pool.
    static constexpr float kPlayerBulletLife = 0.25f;

    // Designer-set.
    ComponentRef<Rigidbody2D> rigid2D;

    /// Starts the bullet at `speed` along x (negative: to the left, the picture turned round).
    void OnStart(float speed, bool isPlayer) override;
    /// True for a bullet the player fired.
    bool firedByPlayer() const { return isPlayer; }

protected:
    void OnTriggerEnter2D(Collider2D& other) override;
    /// Back in the pool: nothing of this flight may reach the next one.
    void OnDisable() override;

private:
    void RecycleObj();

    bool isPlayer = false;
};

/// A gun pick-up: the player who walks into it shoots `numBullet` bullets, one a second (0: no
/// limit).
class Gun final : public ItemActivation {
public:
    // Designer-set; a gift box that releases the gun sets it.
    int numBullet = 0;

    void Activation() override;
};

/// A bomb the player rides (tag "Bomb"): standing on it, it rolls to `targetX` and counts down
/// in tenths of a second; stepping off pauses both; at 0 it explodes.
class Bomb final : public FootActivation, public ICarrier {
public:
    // Designer-set.
    float duration = 3.0f;
    ComponentRef<Text> timeTxt;
    ObjectRef fx_loop;
    PrefabRef fx_explode;
    float targetX = 0.0f;

    // Run-time.
    bool isActive = false;
    /// Seconds left, always a whole number of tenths.
    float timeslap = 0.0f;
    RoutineHandle coActive;

    void Activation() override;
    void Pause() override;
    /// Tenths of a second left on the countdown.
    int TicksLeft() const { return ticksLeft; }
    /// The text the countdown shows for `ticks` tenths ("3", "2.5", "0").
    static std::string TimeText(int ticks);

protected:
    void OnDisable() override;

private:
    Routine Countdown();
    void ShowTime();
    void Explode();

    int ticksLeft = 0;
};

/// A bird flying back and forth between two local x positions; deadly to touch until a
/// player's bullet brings it down.
class Bird final : public ItemActivation {
public:
    // Designer-set.
    float startX = 0.0f;
    float endX = 0.0f;
    float duration = 2.0f;
    ComponentRef<SkeletonAnimation> skeletonAnimation;

    void Activation() override;
    /// Shot down: it stops, falls 7.5 over a second and harms nobody any more.
    void OnDie();
    bool dead() const { return isDead; }

protected:
    void Start() override;

private:
    Routine Fly();
    void Face(bool flipped);

    bool isDead = false;
};

/// The break block of the boss bar: while a break-block boss fights, every bump of the player
/// against the bar takes one of the boss's hit points.
///
/// The bar is drawn on the HUD's screen overlay, which the physics world never sees, so the
/// block keeps a solid body of its own in the world (`BlockCollider`) that follows the bar's
/// place on screen under the camera every frame. The HUD makes that body solid or a trigger.
class BreakHp final : public HeadActivation {
public:
    // Run-time: armed by a break-block boss when it starts.
    bool isBreak = false;

    /// The collider in the world standing where the bar shows; built at the first call.
    BoxCollider2D& BlockCollider();
    /// The player has bumped the block.
    void Hit();
    /// Puts the world body where the bar shows now.
    void Follow();

protected:
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    ObjectRef block;
};

/// A battery of rockets: entering the area launches `amountBullet` rockets in a column, one unit
/// apart, from `posSpawn` towards `posTarget`; then the area goes.
class AreaSpawnBullet final : public ItemActivation {
public:
    // Designer-set.
    float duration = 2.0f;
    PrefabRef bullet;
    Vec2 posSpawn;
    Vec2 posTarget;
    int amountBullet = 1;
    float scale = 1.0f;

    // Run-time.
    bool isActivation = false;

    void Activation() override;
};

/// A rocket: flies to its target and goes; deadly to touch on the way.
class Rocket final : public ItemActivation {
public:
    // Designer-set.
    float duration = 2.0f;
    ComponentRef<SkeletonAnimation> skeleton;

    /// Flies to `target` in its parent's space over `duration` seconds.
    void OnStart(Vec3 target);
    void Activation() override;

protected:
    void OnDisable() override;

private:
    void Recycle();
};

/// A point that sends `amountSpawn` enemies out, one every `duration` seconds, once the player
/// has entered it.
class PointSpawnEnemy final : public ItemActivation {
public:
    // Designer-set.
    int amountSpawn = 1;
    float duration = 1.0f;
    bool horizontalMove = false;
    bool isJump = false;
    bool isJump2 = false;
    PrefabRef enemyPrefab;
    ObjectRef tutorial;

    // Run-time.
    bool isActivation = false;

    void Activation() override;

private:
    Routine SpawnEnemies();
};

/// An iron ball, harmless until a troll area sets it rolling to (`targetX`, `targetY`).
class IronBall final : public ItemActivation, public IBodyActivation {
public:
    // Designer-set.
    float targetX = 0.0f;
    float targetY = 0.0f;
    float duration = 1.0f;
    bool isClockwise = false;
    ComponentRef<AudioSource> audioSource;
    bool isMoveY = false;

    // Run-time.
    bool canKillPlayer = false;

    void Troll() override;
    void BodyActivation() override;

private:
    void Stop();
};

/// An anvil falling under gravity: it smashes through grounds, comes to rest on the tile map
/// and, with `killPlayer`, kills the player it meets.
class Anvil final : public Component, public IEnemyCollision {
public:
    // Designer-set.
    bool killPlayer = false;

    void EnemyActivation() override;

protected:
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
};

/// A dumbbell pick-up: taking it drops an anvil from height 7 straight above it.
class Dumbbell final : public ItemActivation {
public:
    /// World height the anvil falls from.
    static constexpr float kDropHeight = 7.0f;

    // Designer-set; a gift box that releases it sets `dumbellKillPlayer`.
    PrefabRef anvil;
    bool dumbellKillPlayer = false;

    void Activation() override;
};

/// An apple hanging in a tree: deadly to touch, and a troll area drops it onto the player.
class Apple final : public ItemActivation {
public:
    // Designer-set.
    Vec3 targetposition;
    float duration = 1.0f;

    void Activation() override;
    void Troll() override;
};

/// Destroys its object `timeDestroy` seconds after its first frame.
class AutoDestroy final : public Component {
public:
    // Designer-set.
    float timeDestroy = 1.0f;

    void Destroy();

protected:
    void Start() override;
};

}  // namespace jf
