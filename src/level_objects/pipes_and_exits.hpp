#pragma once
// Pipes, teleports, switches and exits: the objects that end a level or move the player around
// in it, and the switches and small props that change a level's rules: the goal pipe, fake
// pipes that cannot be stood on, trick pipes that punch the player or fly away with him,
// teleports, a head-hit switch that moves a teleport (or anything else), a switch that swaps the
// left and right controls, a key that removes a barrier, a signpost, a fake map-error scene and
// a trigger that changes the camera's area.
//
// Two of them work with the HUD's context buttons: a goal pipe without a coin requirement shows
// the open-door button, a trick pipe with `isShowBtn` the troll button; the player hides either
// again on stepping off the pipe.

#include "core/activation.hpp"
#include "core/context_buttons.hpp"
#include "platform/content/field_codec.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"

namespace jf {

class PolygonCollider2D;
class SkeletonAnimation;
class Transform;

/// The trick a trick pipe plays.
enum class eFeaturePipelineTroll : int { boxing = 0, flyUp = 1 };
inline constexpr EnumName<eFeaturePipelineTroll> eFeaturePipelineTrollNames[] = {
    {"boxing", eFeaturePipelineTroll::boxing}, {"flyUp", eFeaturePipelineTroll::flyUp}};

/// The goal pipe: standing on it wins once the level's coins are collected, or shows the
/// open-door button when the level asks for none. With `isGoal` off it is an ordinary pipe.
class Pipeline final : public FootActivation, public IContextButtonPipe {
public:
    // Designer-set (listed for the loader in RegisterPipesAndExits).
    bool isGoal = true;

    void Activation() override;
    void PlayerLeft() override;
};

/// A pipe that cannot be stood on: the first landing takes the colliders of its top and its body
/// away and the player sinks in, behind the body or seen through it.
class PipelineFake final : public FootActivation {
public:
    /// The sorting order the body takes to be drawn in front of the characters (drawn at 20).
    static constexpr int kInFrontOfCharacters = 21;

    // Designer-set.
    /// The pipe's top part.
    ObjectRef head;
    /// The pipe's body.
    ObjectRef body;
    /// Fade the body (white at alpha 0.2) instead of drawing it in front of the player.
    bool isHideBody = false;

    void Activation() override;
};

/// A trick pipe: it punches the player dead (`boxing`), or waits for the HUD's troll button and
/// then swallows the player and flies off with him (`flyUp`). Its grandparent is the whole pipe
/// assembly, which is what flies and what goes at the end.
class PipelineTroll final : public FootActivation, public IContextButtonPipe, public ITrollButtonPipe {
public:
    // Designer-set.
    /// The punching glove, hidden at rest; its animation "action" is the punch.
    ComponentRef<SkeletonAnimation> skeletonAnimation;
    /// The world height the assembly flies to.
    float targetY = 0.0f;
    /// Seconds the flight takes.
    float duration = 1.0f;
    /// Standing on the pipe shows the HUD's troll button instead of springing the trick.
    bool isShowBtn = false;
    /// Run-time: set by the HUD's troll button.
    bool clickBtn = false;
    jf::eFeaturePipelineTroll eFeaturePipelineTroll = jf::eFeaturePipelineTroll::boxing;

    void Activation() override;
    /// The punch at once, whatever the fields say (for level content to wire).
    void Troll();
    /// Flies the assembly to `targetY`.
    void FlyUp();
    /// The player dies and the assembly goes.
    void OnDie();
    void PlayerLeft() override;
    void ClickTrollBtn() override;
    bool ShowsTrollBtn() const override { return isShowBtn; }

private:
    void Punch();
    /// The pipe assembly: the parent of the parent, or nullptr.
    GameObject* Assembly() const;
};

/// A teleport: entering it hides the player for a moment and shows him again at `teleOut`.
class Teleport final : public ItemActivation {
public:
    // Designer-set.
    /// The exit point.
    Ref<Transform> teleOut;
    /// The entry and exit effects, hidden at rest (this class never hides them again).
    ObjectRef effectIn;
    ObjectRef effectOut;

    void Activation() override;

private:
    Routine Teleporting();
};

/// A head-hit switch that, on its first bump, flips over and moves `objTarget` (a teleport, or
/// anything else) to (`TargetX`, `TargetY`), turned to face the other way.
class SwitchTeleport final : public HeadActivation {
public:
    // Designer-set.
    ObjectRef objTarget;
    float TargetY = 0.0f;
    float TargetX = 0.0f;
    float scaleY = -1.0f;

    void Activation() override;
    /// Moves `objTarget` to (x, y, 0) and mirrors it from this switch's x scale, with `scaleY`.
    void Switch(float x, float y);
};

/// A switch that swaps the player's left and right controls on every touch.
class SwitchControl final : public Component, public IBodyActivation {
public:
    void BodyActivation() override;
};

/// A key lying in the level (files name it "Key"; the input's keys already have the name in
/// code): taking it removes its barrier. It has nothing to do with the keys the shops sell.
class LevelKey final : public ItemActivation {
public:
    // Designer-set.
    /// The barrier the key removes.
    ObjectRef objInteract;

    void Activation() override;
};

/// A signpost: walking past it shows its message (its first child), which stays.
class Signpost final : public ItemActivation {
public:
    void Activation() override;
};

/// The fake map-error scene: entering it once takes the notice away and drops a broken-map
/// screen (`mapError`) and its backdrop (`bg`) into place.
class MapError final : public ItemActivation {
public:
    /// Where the two parts come to rest (world heights the template's layout is made for).
    static constexpr float kMapErrorY = -11.2f;
    static constexpr float kBgY = -0.8f;

    // Designer-set.
    Ref<Transform> mapError;
    Ref<Transform> bg;
    ObjectRef notice;

    void Activation() override;

    /// True once the scene has played.
    bool activated() const { return isActivation; }

private:
    bool isActivation = false;
};

/// A camera-area switch: entering it gives the camera `boxMapNew` as its area, so that it may
/// follow the player into a part of the level the level's own bounds leave out (or keep it out
/// of one).
class MapHidden final : public ItemActivation {
public:
    // Designer-set.
    /// The new camera area.
    ComponentRef<PolygonCollider2D> boxMapNew;

    void Activation() override;
};

}  // namespace jf
