#pragma once
// The player: ties movement, probes, input and view together, starts and kills the player,
// opens the win and lose screens and fires the gun.

#include <memory>

#include "core/singleton.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/sibling.hpp"

namespace jf {

class CapsuleCollider2D;
class CharacterInput;
class CharacterInteract;
class CharacterMovement;
class CharacterView;
class MapController;
class Rigidbody2D;

/// The component on the player's scene object (tag "Player").
class PlayerController final : public Singleton<PlayerController> {
public:
    // Designer-set.
    /// The foot collider, switched off at death.
    ComponentRef<CapsuleCollider2D> foot;
    /// The bullet the gun fires.
    PrefabRef bullet;
    /// The muzzle point bullets start from.
    ObjectRef bulletPosSpawn;
    /// Bullet speed in world units per second.
    float speed = 10.0f;
    /// Read the keyboard every frame.
    bool isTestPcControl = true;

    // Run-time state other parts read and write.
    /// Bullets fired by the current gun.
    int amount = 0;
    /// Bullets the current gun may fire; 0: no limit.
    int numBullet = 0;
    /// True: input, movement, facing and animation are driven.
    bool playerHasControl = false;
    /// Coins collected in this attempt.
    int coinCollected = 0;

    /// Resets and shows the player at a level start.
    void OnStart();
    /// The player's death (a second death in the same attempt does nothing).
    void OnDie();
    /// True from the death until the next start.
    bool dead() const { return isDead; }
    /// True from the win until the next start.
    bool won() const { return isWon; }
    /// Hides the player and opens the win screen; nothing once the player is dead.
    void ShowWinPanel();
    /// Hides the player and opens the lose screen (1 s after a death); nothing when the level
    /// the player died in has been restarted or left in the meantime.
    void ShowLosePanel();
    void ActiveJump();
    void DisactiveJump();
    /// Takes control away, stops the body and pushes it with `force` (force mode).
    void AddForce(Vec2 force);
    /// Starts the shooting routine.
    void Shot();
    /// True while the current gun may fire.
    bool isShot() const { return numBullet == 0 || amount < numBullet; }
    /// Flips the gravity and turns the view to match.
    void SwitchGravity();
    /// Hides the player for a moment (a teleport carries it): unlike a win or a death this is
    /// no end, so the gun it holds fires again when `Reappear` shows it.
    void Vanish();
    /// Shows a player that `Vanish` hid and starts its gun again where one was firing.
    void Reappear();
    /// Guns firing now (shooting routines running).
    int gunsFiring() const { return *firing; }
    /// Swaps left and right for keyboard input.
    void SwitchControl() { isSwitchControl = !isSwitchControl; }
    /// True while left and right are swapped.
    bool switchedControls() const { return isSwitchControl; }

    CharacterView* View();
    CharacterInteract* Interact();
    CharacterMovement* Movement();
    CharacterInput* Controls();

    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionExit2D(const Collision2D& collision) override;

protected:
    void OnRegistered() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    Routine Shooting();
    void FootAndBody(GameObject& other);

    bool isSwitchControl = false;
    /// Set by the death, cleared by the next start.
    bool isDead = false;
    /// Set when the win screen opens, cleared by the next start.
    bool isWon = false;
    /// At the death: whether a level map was in play, and which.
    bool diedInMap = false;
    ComponentRef<MapController> diedIn;
    /// Shooting routines running; shared with them, as they count themselves out however they end.
    std::shared_ptr<int> firing = std::make_shared<int>(0);
    /// While hidden by `Vanish`: the guns that were firing, to start again on `Reappear`.
    bool vanished = false;
    int gunsToResume = 0;
    Sibling<CharacterView> view;
    Sibling<CharacterInteract> interact;
    Sibling<CharacterMovement> movement;
    Sibling<CharacterInput> input;
};

}  // namespace jf
