/*
 * Turns the wanted direction and jump requests into velocity and forces on the character's
 * Rigidbody2D. `ManualFixedUpdate` sets the horizontal speed, and both kinds of jump go through
 * `JumpWith`. `isJumping` ties the parts together: `JumpWith` sets it, `IsGrounded` answers false
 * while it is set, and `ManualUpdate` clears it by vertical speed, not by touching the ground. The
 * sign of the body's gravity scale decides which way is up for jumps.
 */
#include "core/character_movement.hpp"

#include <cmath>

#include "core/enemy_controller.hpp"
#include "core/game_manager.hpp"
#include "core/game_registry.hpp"
#include "core/player_controller.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/physics/physics_world.hpp"

namespace jf {
namespace {

// Critically damped smoothing towards `target`, the classic game-engine smooth damp.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor avoids a division by zero; `ManualFixedUpdate` passes 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // A cheap approximation of exp(-x).
    float ex = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * ex;
    float output = target + (change + temp) * ex;
    // True when the step went past the target from either side. Going from 3 to 5, an output of
    // 5.2 is set back to 5; the velocity then becomes 0, so the overshoot isn't carried on.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0.0f ? (output - originalTo) / dt : 0.0f;
    }
    return output;
}

}  // namespace

Vec2 DirectionVector(eDirection direction) {
    switch (direction) {
        case eDirection::Down: return {0, -1};
        case eDirection::Left: return {-1, 0};
        case eDirection::Right: return {1, 0};
        // Up, and a value outside the enum.
        default: return {0, 1};
    }
}

Rigidbody2D* CharacterMovement::Body() {
    return body.Get(*this);
}

Collider2D* CharacterMovement::BodyCollider() {
    return collider.Get(*this);
}

float CharacterMovement::GravitySign() {
    Rigidbody2D* rb = Body();
    // A missing body or zero gravity counts as normal gravity.
    return (!rb || rb->gravityScale >= 0.0f) ? 1.0f : -1.0f;
}

void CharacterMovement::OnStart() {
    isJumping = false;
    m_Velocity = {};
    horizontalMove = 0.0f;
    if (Rigidbody2D* rb = Body()) {
        rb->velocity = {};
        // Undoes `SwitchGravity` while keeping the strength.
        rb->gravityScale = std::fabs(rb->gravityScale);
    }
}

void CharacterMovement::ManualUpdate() {
    Rigidbody2D* rb = Body();
    if (!rb) return;
    // Deliberately not mirrored under inverted gravity: there the flag clears on the next frame.
    if (isJumping && rb->velocity.y < GravitySign() * -kEndOfJump) isJumping = false;
}

void CharacterMovement::ManualFixedUpdate() {
    Rigidbody2D* rb = Body();
    if (!rb) return;
    float dt = scene().time().deltaTime;
    float target = horizontalMove * kSpeed * runSpeed;
    // The smoothing aims at the current vertical velocity, which it therefore leaves as it is.
    Vec2 v = rb->velocity;
    // With the time floored at 0.0001 s the target is practically reached in one step: at 0.02 s,
    // going from rest to 5 ends about 0.0001 short.
    v.x = SmoothDamp(v.x, target, m_Velocity.x, 0.0f, dt);
    // Added after the smoothing, so it doesn't pile up: with target 3 and an addition of 1, the
    // next step brings 4 back to about 3 and adds 1 again.
    v.x += moveHorizontalAdd;
    rb->velocity = v;
}

bool CharacterMovement::IsGrounded() {
    // Just after take-off the circle may still touch the ground; without this a second request
    // could push again.
    if (isJumping) return false;
    GameObject* check = groundCheck.Get();
    if (!check) return false;
    GameManager* gm = GameManager::Instance();
    LayerMask mask = gm ? gm->layerGround : LayerMask::Nothing();
    return scene().System<PhysicsWorld>().OverlapCircle(check->transform().position().xy(), kGroundRadius, mask) != nullptr;
}

void CharacterMovement::Jump(float force, bool isForce, eDirection direction, bool canControl) {
    JumpWith(jumpForce, force, isForce, direction, canControl);
}

void CharacterMovement::JumpPunji(float force, bool isForce, eDirection direction, bool canControl) {
    JumpWith(kPunjiStrength, force, isForce, direction, canControl);
}

void CharacterMovement::JumpWith(float strength, float force, bool isForce, eDirection direction, bool canControl) {
    Rigidbody2D* rb = Body();
    Vec2 d = DirectionVector(direction);
    float s = GravitySign();
    if (isForce) {
        // Clearing the vertical speed first makes the push equally strong whether the character
        // was rising or falling.
        if (rb) rb->velocity.y = 0.0f;
        // A push always decides the player's control, whichever character it moves.
        if (PlayerController* player = PlayerController::Instance()) player->playerHasControl = canControl;
        // With strength 500, force 0.5 and inverted gravity, Up gives (0, -250).
        if (rb) rb->AddForce(d * (strength * force * s));
        isJumping = true;
        return;
    }
    // The ordinary jump ignores `force`, and in the air it gives no push.
    if (!isJumping && IsGrounded() && rb) {
        rb->velocity.y = 0.0f;
        rb->AddForce(d * (strength * s));
    }
    // Intended: a grounded enemy gets both pushes in the same step, an airborne one only this one.
    if (gameObject().GetComponent<EnemyController>() && rb) {
        rb->velocity.y = 0.0f;
        rb->AddForce(d * (strength * force * s));
    }
    // Set even when no push was given, so a request in the air also makes `IsGrounded` false until
    // the flag clears.
    isJumping = true;
}

void CharacterMovement::SwitchGravity() {
    // Only the sign changes. `GravitySign` reads it afresh on each call, so jumps and probes
    // follow at once.
    if (Rigidbody2D* rb = Body()) rb->gravityScale = -rb->gravityScale;
}

void RegisterCharacterMovement(Registry& r) {
    r.Component<CharacterMovement>("CharacterMovement")
        .Field("runSpeed", &CharacterMovement::runSpeed)
        .Field("jumpForce", &CharacterMovement::jumpForce)
        .Field("groundCheck", &CharacterMovement::groundCheck);
}

}  // namespace jf
