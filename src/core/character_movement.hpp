#pragma once
// The body of every walking character: running, jumping, pushes, the ground test, gravity
// flips and conveyor speed.

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/sibling.hpp"

namespace jf {

class Rigidbody2D;
class Collider2D;

/// A direction of a jump or push.
enum class eDirection { Up = 0, Down = 1, Left = 2, Right = 3 };

/// Turns a desired direction into velocity and performs jumps and pushes as forces. Its
/// owners (the player, enemies, mushrooms) call its per-frame and per-step operations.
class CharacterMovement final : public Component {
public:
    /// Horizontal speed per unit of `horizontalMove` and of `runSpeed`.
    static constexpr float kSpeed = 10.0f;
    /// Radius of the ground circle around `groundCheck`.
    static constexpr float kGroundRadius = 0.24f;
    /// Downward speed beyond which a jump is over.
    static constexpr float kEndOfJump = 0.01f;
    /// Strength of spike-launch and spring jumps.
    static constexpr float kPunjiStrength = 900.0f;

    /// Desired direction: -1 left, 0 stop, +1 right.
    float horizontalMove = 0.0f;
    /// A jump is in progress; the character never counts as grounded meanwhile.
    bool isJumping = false;
    /// Speed factor.
    float runSpeed = 1.0f;
    /// Strength of a jump in force units.
    float jumpForce = 1000.0f;
    /// The point under the feet around which ground is searched.
    ObjectRef groundCheck;
    /// Running velocity of the horizontal smoothing.
    Vec2 m_Velocity;
    /// Extra horizontal speed of a conveyor under the character.
    float moveHorizontalAdd = 0.0f;

    /// Resets for a new attempt.
    void OnStart();
    /// Every frame: the end-of-jump test.
    void ManualUpdate();
    /// Every physics step: horizontal velocity and conveyor speed.
    void ManualFixedUpdate();
    /// True when not jumping and ground overlaps the circle around `groundCheck`.
    bool IsGrounded();
    /// An ordinary jump (`isForce` false) or a push that happens whatever the state.
    void Jump(float force, bool isForce, eDirection direction, bool canControl);
    /// `Jump` with the fixed spring strength in place of `jumpForce`.
    void JumpPunji(float force, bool isForce, eDirection direction, bool canControl);
    /// Ends the jump state.
    void CancelJump() { isJumping = false; }
    /// Turns gravity the other way.
    void SwitchGravity();
    /// Sets the conveyor speed.
    void AddMoveHorizontal(float speedAdd) { moveHorizontalAdd = speedAdd; }

    /// The character's rigid body (cached on first use).
    Rigidbody2D* Body();
    /// The body collider: the first collider of the object (cached on first use).
    Collider2D* BodyCollider();
    /// +1 under normal gravity, -1 under inverted gravity.
    float GravitySign();

private:
    void JumpWith(float strength, float force, bool isForce, eDirection direction, bool canControl);

    Sibling<Rigidbody2D> body;
    Sibling<Collider2D> collider;
};

/// The unit vector of a direction; anything but Down, Left and Right counts as Up.
Vec2 DirectionVector(eDirection direction);

}  // namespace jf
