#pragma once
// The walking power-up that gift boxes release: it walks until a character touches it, then
// makes that character grow or takes the player's jump away.

#include "core/activation.hpp"
#include "platform/content/field_kinds.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/sibling.hpp"

namespace jf {

class CharacterInteract;
class CharacterMovement;

/// What a mushroom does to the character that touches it.
enum class eFeatureMushroom : int { Scale = 0, DisableJump = 1 };
/// The names files use for the values.
inline constexpr EnumName<eFeatureMushroom> eFeatureMushroomNames[] = {
    {"Scale", eFeatureMushroom::Scale}, {"DisableJump", eFeatureMushroom::DisableJump}};

/// A walking mushroom (tag "Mushroom"); consumed by the first character that touches it.
class Mushroom final : public Component, public IBodyActivation {
public:
    /// Starting direction: true right.
    bool horizontalSpeed = false;
    /// The size an enemy grows to.
    float scaleEnemy = 0.0f;
    /// The size the player grows to.
    float scalePlayer = 0.0f;
    /// `Scale`: the touching character grows; `DisableJump`: the player can no longer jump.
    jf::eFeatureMushroom eFeatureMushroom = jf::eFeatureMushroom::Scale;

    /// Consumed: plays the pick-up sound and goes back to the object pool (once per release).
    void BodyActivation() override;

    CharacterInteract* Interact();
    CharacterMovement* Movement();

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    bool started = false;
    /// Handed out again by the pool: take the direction afresh before the next frame or step.
    bool restart = false;
    /// Taken by a character since it was released.
    bool consumed = false;
    Sibling<CharacterInteract> interact;
    Sibling<CharacterMovement> movement;
};

}  // namespace jf
