#pragma once
// Grounds, platforms and movers: ground that vanishes, drops away or turns into a ghost under
// the player; bars that carry the player along a path; a rotating bar; conveyor belts and their
// switch; springs and pushing blocks that throw the player; blocks that fall on the player
// (alone, after a delay, once the enemies are dead, or when a troll area fires); a column of
// breakable boxes that falls and breaks on the floor; and the canvas scaling for wide screens.
//
// Springs and pushing blocks take control away from the player; nothing here gives it back.

#include <vector>

#include "core/activation.hpp"
#include "platform/content/field_kinds.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"

namespace jf {

class CanvasScaler;
class CharacterMovement;
class EnemyController;
class SkeletonAnimation;
class SpriteRenderer;
class Tween;

// --- Grounds -------------------------------------------------------------------------------

/// Ground that is gone the moment someone lands on it.
class GroundFake final : public FootActivation {
public:
    void Activation() override;
};

/// Ground that drops away under the feet and is destroyed `TimeDestroy` s later.
class GroundFall final : public FootActivation {
public:
    // Designer-set (listed for the loader in RegisterGroundsAndMovers).
    /// The world y it drops to.
    float targetY = 0.0f;
    /// Seconds the drop takes.
    float duration = 1.0f;
    /// Seconds from the landing until the ground is destroyed.
    float TimeDestroy = 2.0f;

    void Activation() override;
};

/// Ground that turns into a ghost on touch: the player drops through it.
class GroundHidden final : public ItemActivation {
public:
    // Designer-set.
    ComponentRef<SpriteRenderer> spriteRenderer;

    void Activation() override;
};

/// Ground that disappears on touch.
class GroundCantJump final : public ItemActivation {
public:
    void Activation() override;
};

// --- Bars ----------------------------------------------------------------------------------

/// When a path bar starts moving.
enum class eTypeBar : int { MoveOnStart = 0, MoveOnCollision = 1, MoveOnAreaTroll = 2 };
inline constexpr EnumName<eTypeBar> eTypeBarNames[] = {{"MoveOnStart", eTypeBar::MoveOnStart},
                                                       {"MoveOnCollision", eTypeBar::MoveOnCollision},
                                                       {"MoveOnAreaTroll", eTypeBar::MoveOnAreaTroll}};

/// A bar (tag "BarMove") that carries the player along a path of world points; a bar started
/// by a landing stops while nobody stands on it.
class BarMove final : public FootActivation, public ICarrier {
public:
    // Designer-set.
    std::vector<Vec3> path;
    /// Followed once `path` has been run through, after `delay` s (a bar that does not loop).
    std::vector<Vec3> path2;
    float duration = 1.0f;
    float duration2 = 1.0f;
    float delay = 0.0f;
    bool isLoop = false;
    /// True: the bar does not carry the player.
    bool useAreaTroll = false;
    jf::eTypeBar eTypeBar = jf::eTypeBar::MoveOnStart;

    // Run-time.
    bool isActivation = false;

    void Activation() override;
    /// Stops the bar where it is until the next landing.
    void Pause() override;
    /// Returns the bar to the pool (a bar placed in the level is destroyed).
    void RecycleGO();

protected:
    void Start() override;

private:
    /// Runs `points` over `seconds` from where the bar is.
    Tween Path(const std::vector<Vec3>& points, float seconds);
};

/// A bar turning without end, a quarter turn every 0.75 s; touching it kills.
class SwingBar final : public ItemActivation {
public:
    void Activation() override;

protected:
    void Start() override;
};

// --- Conveyors -----------------------------------------------------------------------------

/// A belt that adds `speed` to the horizontal velocity of every character standing on it.
class Conveyor final : public Component {
public:
    // Designer-set.
    /// Signed: below 0 the belt runs to the left.
    float speed = 2.0f;
    /// The belt's animation, mirrored when the belt runs the other way.
    ComponentRef<SkeletonAnimation> skeletonAnimation;

    /// Reverses the belt.
    void Switch();

    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnCollisionStay2D(const Collision2D& collision) override;
    void OnCollisionExit2D(const Collision2D& collision) override;

protected:
    /// A belt laid out running to the left shows its animation mirrored from the start, as a
    /// switched belt does.
    void Start() override;
    /// A belt that goes (switched off, recycled, torn down with its level) stops pushing whoever
    /// stood on it: no collision end would reach them otherwise.
    void OnDisable() override;

private:
    void Push(const Collision2D& collision);

    std::vector<ComponentRef<CharacterMovement>> riders;
};

/// A switch that reverses `conveyor` at every touch and turns upside down.
class SwitchConveyor final : public Component, public IBodyActivation {
public:
    // Designer-set.
    ComponentRef<jf::Conveyor> conveyor;

    void BodyActivation() override;
};

// --- Throwing the player -------------------------------------------------------------------

/// A spring that throws the player: along a jump to `endValue` (`isRight`), a forced push up
/// and right (`isForce`), a spike jump (`isJump`), or, with no flag, by its own rotation.
class Spring final : public ItemActivation {
public:
    // Designer-set.
    /// The plate.
    ObjectRef top;
    /// The coil.
    ObjectRef mid;
    bool isRight = false;
    bool isForce = false;
    bool isJump = false;
    float speedUp = 1.0f;
    float speedRight = 1.0f;
    float jumpPower = 3.0f;
    /// The world point the `isRight` jump lands on.
    Vec3 endValue;

    void Activation() override;
};

/// A block that pushes the player away from the side it was touched on.
class BoxForce final : public FootActivation, public IBodyActivation {
public:
    // Designer-set.
    /// The push after a touch from above or from the left.
    Vec2 force;
    /// The push after a touch from the right.
    Vec2 forceRight;
    /// The idle look.
    ObjectRef graphic;
    /// The looks after a push from that side.
    ObjectRef above;
    ObjectRef left;
    ObjectRef right;

    void Activation() override { Push(); }
    void BodyActivation() override { Push(); }

private:
    void Push();
};

// --- Falling blocks ------------------------------------------------------------------------

/// A deadly block that drops to `targetY` once every listed enemy is dead.
class BoxFall final : public ItemActivation {
public:
    // Designer-set.
    /// An empty list counts as all dead, and so does an entry whose enemy is gone.
    std::vector<ComponentRef<EnemyController>> gameObjects;
    /// The local y it drops to.
    float targetY = 0.0f;

    // Run-time.
    bool isCheck = true;

    void Activation() override;

protected:
    void Update() override;
};

/// A block that drops to `TargetY`, `delay` s after every landing on it.
class BoxFallTwo final : public FootActivation {
public:
    // Designer-set.
    float delay = 0.0f;
    float duration = 0.1f;
    /// The local y it drops to.
    float TargetY = 0.0f;

    void Activation() override;
    void fall();
};

/// Drops a group of breakable blocks (`objFall`), deadly while they come, when the player
/// enters its trigger.
class PointObjFall final : public ItemActivation {
public:
    // Designer-set.
    ObjectRef objFall;
    float durationFall = 1.0f;
    float targetPositionY = 0.0f;

    void Activation() override;
};

/// A column of breakable boxes that falls once `target` is gone: the boxes are deadly on the
/// way down, the lowest breaks on the floor line until `amountBreak` have broken, then the
/// column may topple (`rotate`) and what lies on the floor turns solid.
class BoxGravity final : public Component {
public:
    // Designer-set.
    /// The object whose disappearance starts the fall (none: it starts at once).
    ObjectRef target;
    /// The world y of the floor line.
    float targetPositionY = 0.0f;
    float delay = 0.0f;
    /// Seconds per 0.8 of drop.
    float duration = 0.1f;
    int amountBreak = 0;
    /// 1 turns +90°, 2 turns −90°, anything else does not turn.
    int rotate = 0;

    // Run-time.
    bool isFall = false;
    int count = 0;

    void Fall();
    void OnEndRotate();

protected:
    void Start() override;
    void Update() override;
};

/// A block that glides to `targetposition` when a troll area fires it.
class BoxMove final : public ItemActivation {
public:
    // Designer-set.
    /// The world position it glides to.
    Vec3 targetposition;
    float duration = 1.0f;

    void Troll() override;
};

/// A deadly block that a troll area drops to `targetY`, where it turns solid and switches
/// `endActivations` off.
class BoxTroll final : public ItemActivation {
public:
    // Designer-set.
    /// The world y it drops to.
    float targetY = 0.0f;
    float duration = 1.0f;
    std::vector<ObjectRef> endActivations;

    void Activation() override;
    void Troll() override;
};

// --- Screen -------------------------------------------------------------------------------

/// Matches a canvas to the screen's height on screens wider than 16:9, to its width otherwise.
class MoveMobile final : public Component {
public:
    // Run-time.
    ComponentRef<jf::CanvasScaler> canvasScaler;
    float width = 0.0f;
    float height = 0.0f;

protected:
    void Awake() override;
    /// A window that changes its size (a desktop window, full screen, a turned phone) is
    /// matched again, as a screen of that size would be at the start.
    void Update() override;

private:
    void Match(Vec2 screen);
};

}  // namespace jf
