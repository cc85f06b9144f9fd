#pragma once
// Turns the keyboard and the on-screen buttons into movement commands for the player.

#include "platform/engine/component.hpp"
#include "platform/engine/sibling.hpp"

namespace jf {

class CharacterMovement;

/// The player's input: keyboard every frame (when the controller asks), HUD buttons directly.
class CharacterInput final : public Component {
public:
    /// Jump requests and releases take effect only while true.
    bool canJump = true;
    /// Axis values beyond this count as a direction.
    static constexpr float kAxisThreshold = 0.1f;

    /// The keyboard direction, then the keyboard jump.
    void ManualUpdate(bool isSwitchControl);
    /// Keyboard direction from the "Horizontal" axis; switched controls swap left and right.
    /// With no key held the direction of a held on-screen move button stays.
    void HorizontalMoveInput(bool isSwitchControl);
    /// The jump key: went down: `Jump`; went up: `CancelJump`.
    void JumpInput();
    void MoveLeft();
    void MoveRight();
    void CancelMove();
    /// A jump request (only while `canJump`).
    void Jump();
    /// A jump release: ends the jump state without cutting the rise short.
    void CancelJump();

    /// The movement component (cached on first use).
    CharacterMovement* Movement();

private:
    Sibling<CharacterMovement> movement;
    /// The direction of the on-screen move button held (-1, 0 or 1).
    float screenMove = 0.0f;
};

}  // namespace jf
