#pragma once
// The visible side of a character: skin, skeletal animations by state, facing, the upside-down
// pose under inverted gravity, growth and invisibility.

#include <string>
#include <vector>

#include "platform/content/field_kinds.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"

namespace jf {

class SkeletonAnimation;

/// The animation states of a character; also the indices of the animation table.
enum class eStateCharacter { Idle = 0, Idle1 = 1, Run = 2, Jump = 3, Lose = 4, Fall = 5 };
/// The names files use for the values.
inline constexpr EnumName<eStateCharacter> eStateCharacterNames[] = {
    {"Idle", eStateCharacter::Idle},
    {"Idle1", eStateCharacter::Idle1},
    {"Run", eStateCharacter::Run},
    {"Jump", eStateCharacter::Jump},
    {"Lose", eStateCharacter::Lose},
    {"Fall", eStateCharacter::Fall},
};

/// One row of the animation table.
struct DataAnimation {
    jf::eStateCharacter eStateCharacter = jf::eStateCharacter::Idle;
    std::string nameAnimation;
};
template <>
inline constexpr bool kFieldStruct<DataAnimation> = true;

/// Shows a character and plays its animations.
class CharacterView final : public Component {
public:
    /// Seconds of standing still before the "idle 1" gag plays.
    static constexpr float kIdle1After = 5.0f;

    // Designer-set.
    /// Parent of the skin graphics: child i carries the skeleton of skin i.
    ObjectRef currentGraphic;
    /// One graphic per skin, in skin order; exactly the chosen one is shown.
    std::vector<ObjectRef> graphics;
    /// The animation table, row i for state i.
    std::vector<DataAnimation> dataAnimations;
    /// True on the player: the skin in use selects the skeleton.
    bool isPlayer = false;

    // Run-time state.
    jf::eStateCharacter eStateCharacter = jf::eStateCharacter::Idle;
    bool facingRight = true;
    float duration = 0.0f;
    bool isRunIdle1 = false;
    float timeRunIdle1 = 0.0f;

    /// Resets the player's look at a level start.
    void OnStart();
    /// Shows skin `id` and hides the others.
    void SetSkin(int id);
    /// Plays row `currentAnimation` (then row `nextAnimation` when it is not -1).
    void SetAnimation(int currentAnimation, int nextAnimation, bool loop, float delay);
    /// Upright under normal gravity (true), upside down otherwise.
    void SwitchGravity(bool isHaveGravitation);
    /// Grows the character to (scale, scale, 1).
    void ScaleUp(float scale);
    /// Turns to face the direction of travel.
    void FacingDirection(float horizontalMove);
    /// Shows or hides the character's graphics.
    void Invisible(bool isShow);
    /// Picks the animation that fits the motion.
    void AnimationFollowMove(bool isGrounded, Vec2 velocity);

    /// The skeleton of the skin shown (cached; `SetSkin` replaces it).
    SkeletonAnimation* SkeletonCharacter();

private:
    const DataAnimation* Row(int index) const;
    int SkinIndex() const;

    SkeletonAnimation* skeleton = nullptr;
};

}  // namespace jf
