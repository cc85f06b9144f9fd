#pragma once
// The walking creatures of a level: the plain enemy, the base of the hatted enemy and the boss.
// An enemy patrols, turns at walls and at its limits, can be stomped or kills the player on
// contact, and dies by stomps, bullets, death zones and other enemies.

#include "core/activation.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/sibling.hpp"

namespace jf {

class CapsuleCollider2D;
class CharacterInteract;
class CharacterMovement;
class CharacterView;

/// A plain enemy (tag "Enemy"): stomped through the player's foot probe, deadly to touch.
class EnemyController : public FootActivation, public IBodyActivation {
public:
    /// Length of the physics step the patrol cool-down counts in.
    static constexpr float kStep = 0.02f;
    /// Cool-down after turning at a patrol limit.
    static constexpr float kResetAfter = 0.1f;
    /// Seconds between the death and the removal of an enemy with `canDestroy`.
    static constexpr float kDestroyAfter = 2.0f;
    /// Strength of the player's bounce off a dying enemy.
    static constexpr float kBounce = 0.6f;

    // Designer-set.
    /// Starting direction: true right, false left.
    bool horizontalSpeed = false;
    /// Jump once when starting.
    bool verticalSpeed = false;
    /// Patrol only between `minRestrictX` and `maxRestrictX`.
    bool isRestrict = false;
    float minRestrictX = 0.0f;
    float maxRestrictX = 0.0f;
    /// The enemy can be killed at all.
    bool canDie = false;
    /// A stomp kills the enemy; false: a stomp kills the player.
    bool canDieByStomp = true;
    /// Remove the enemy 2 s after its death.
    bool canDestroy = false;
    /// Jump whenever the player presses the jump button.
    bool enemyCanJumpAlong = false;
    /// A boss hit through the HUD's break block (each hit takes one hit point).
    bool isBreakHp = false;
    /// Dies when a hatted enemy runs into it.
    bool canDieEnemy = false;
    int maxHp = 1;
    /// The enemy's removal wins the level.
    bool isBoss = false;
    /// A second collider, switched off at death.
    ComponentRef<CapsuleCollider2D> foot;

    // Run-time state.
    int Hp = 1;
    bool isReset = false;
    float timeReset = 0.0f;
    /// Dead (for a hatted enemy: its hat is empty).
    bool isDie = false;

    /// The stomp.
    void Activation() override;
    /// The player's body contact: deadly while the enemy lives.
    void BodyActivation() override;
    /// Death with the player's bounce.
    virtual void OnDie();
    /// Death without the bounce.
    virtual void OnDieNoJump();

    CharacterView* View();
    CharacterInteract* Interact();
    CharacterMovement* Movement();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnTriggerEnter2D(Collider2D& other) override;

    /// Sets the enemy up as a newly placed one: direction, hit points, the start jump and its
    /// registration with the HUD.
    virtual void StartEnemy();
    /// The death itself; `bounce`: the player bounces off.
    void Die(bool bounce);
    /// Removes the dead enemy (a boss's removal wins the level).
    void DestroyGO();
    /// Grows when a growing mushroom is met, and consumes the mushroom.
    void EatMushroom(GameObject& mushroom);
    /// The player bounces up off a dying enemy, unless the player is already dead.
    static void BouncePlayer();

    /// Brings a dead enemy back to life when the pool hands it out again.
    virtual void Revive();

private:

    bool started = false;
    /// Handed out again by the pool: start afresh before the next frame or step.
    bool restart = false;
    /// The movement's speed factor as the template made it.
    float designRunSpeed = 1.0f;
    Sibling<CharacterView> view;
    Sibling<CharacterInteract> interact;
    Sibling<CharacterMovement> movement;
};

/// An enemy under a helmet: the first stomp leaves the empty hat (shell) resting, which can be
/// armed by a stomp and kicked, and then slides along, deadly, breaking blocks once allowed.
class EnemyHatController final : public EnemyController {
public:
    /// Speed factor of a kicked hat.
    static constexpr float kKickSpeed = 0.6f;
    /// Speed factor of a hat stomped while it moves.
    static constexpr float kStompedSpeed = 1.0f;

    /// The moving hat breaks blocks it runs into.
    bool canDestroyBox = false;
    /// False: the empty hat rests; true: it is armed or moving.
    bool canRun = false;

    void OnDie() override;
    void BodyActivation() override;

protected:
    void StartEnemy() override;
    void Revive() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

private:
    /// Sends the hat away from the player at `speed`.
    void SendAway(float speed);

    bool keptDesign = false;
    bool designCanDestroyBox = false;
};

/// The boss of a level: shows its bar on the HUD, breaks what it runs into, and its removal
/// wins the level.
class BossController final : public EnemyController {
protected:
    void StartEnemy() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
};

}  // namespace jf
