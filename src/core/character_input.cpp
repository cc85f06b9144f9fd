/*
 * Writes the wanted direction and jump requests into the sibling CharacterMovement. `ManualUpdate`
 * polls the keyboard, while the on-screen buttons call the move and jump methods directly. The two
 * meet in `screenMove`, which the poll falls back on when no key gives a direction. Without a
 * movement component the requests have no effect on movement.
 */
#include "core/character_input.hpp"

#include "core/character_movement.hpp"
#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"

namespace jf {

CharacterMovement* CharacterInput::Movement() {
    return movement.Get(*this);
}

void CharacterInput::ManualUpdate(bool isSwitchControl) {
    HorizontalMoveInput(isSwitchControl);
    JumpInput();
}

void CharacterInput::HorizontalMoveInput(bool isSwitchControl) {
    CharacterMovement* m = Movement();
    if (!m) return;
    float a = scene().System<Input>().GetAxisRaw("Horizontal");
    float direction = 0.0f;
    // Reduces the axis to -1, 0 or 1: -0.4 gives -1, while 0.05 or exactly 0.1 gives 0.
    if (a > kAxisThreshold) direction = 1.0f;
    else if (a < -kAxisThreshold) direction = -1.0f;
    // Without a key held, a held on-screen button keeps its direction: the keyboard read runs
    // every frame and would otherwise cancel it at once.
    if (direction == 0.0f) m->horizontalMove = screenMove;
    else m->horizontalMove = isSwitchControl ? -direction : direction;
}

void CharacterInput::JumpInput() {
    Input& in = scene().System<Input>();
    if (in.GetButtonDown("Jump")) Jump();
    else if (in.GetButtonUp("Jump")) CancelJump();
}

void CharacterInput::MoveLeft() {
    // Stored for later polls and also applied below, so the press works without waiting for the
    // next one.
    screenMove = -1.0f;
    if (CharacterMovement* m = Movement()) m->horizontalMove = -1.0f;
}

void CharacterInput::MoveRight() {
    screenMove = 1.0f;
    if (CharacterMovement* m = Movement()) m->horizontalMove = 1.0f;
}

void CharacterInput::CancelMove() {
    screenMove = 0.0f;
    if (CharacterMovement* m = Movement()) m->horizontalMove = 0.0f;
}

void CharacterInput::Jump() {
    if (!canJump) return;
    // Force 0 without `isForce` asks for an ordinary jump; `CharacterMovement` checks the ground
    // itself.
    if (CharacterMovement* m = Movement()) m->Jump(0.0f, false, eDirection::Up, true);
}

void CharacterInput::CancelJump() {
    if (!canJump) return;
    if (CharacterMovement* m = Movement()) m->isJumping = false;
}

void RegisterCharacterInput(Registry& r) { r.Component<CharacterInput>("CharacterInput").Field("canJump", &CharacterInput::canJump); }

}  // namespace jf
