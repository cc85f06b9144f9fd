#pragma once
// The skeletal-animation component: a skeleton and its animation state on a scene object,
// advanced every frame and drawn as a list of quads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_state.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/engine/component.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

/// Plays skeletal animations on a scene object. The skeleton data comes from `skeletonData`
/// or, when that is empty, from the scene's `SkeletonLibrary` by `skeletonDataName`. Time
/// advances in `Update` with the frame's (scaled) delta; the pose is applied in `LateUpdate`,
/// so an animation set during `Update` shows its first frame in the same frame's drawing.
class SkeletonAnimation final : public Component, public IWorldDrawable {
public:
    // Designer-set.
    /// Name of the skeleton data in the library ("characters/gorvin").
    std::string skeletonDataName;
    /// The skeleton data itself; when set it wins over `skeletonDataName`.
    SkeletonDataRef skeletonData;
    /// The skin put on when the skeleton is built ("" for the default skin).
    std::string initialSkin;
    /// The animation started on track 0 when the skeleton is built ("" for none).
    std::string initialAnimation;
    /// Whether `initialAnimation` and animations started through `SetAnimationName` loop.
    bool loop = true;
    /// Speed of this figure's animations (1: as authored).
    float timeScale = 1.0f;
    /// Where the figure is drawn among the world's sprites (lower: further back).
    int sortingOrder = 0;

    int SortingOrder() const override { return sortingOrder; }
    /// Draws the figure's pictures, found by name in the scene's `Sprites` service.
    void Draw(WorldDrawContext& context) override;

    /// The skeleton, or nullptr when no data could be found.
    Skeleton* skeleton() { return pose.get(); }
    const Skeleton* skeleton() const { return pose.get(); }
    /// The animation state, or nullptr when no data could be found.
    AnimationState* state() { return animation.get(); }
    const AnimationState* state() const { return animation.get(); }

    /// The name of the animation playing on track 0, "" when none.
    const std::string& AnimationName() const;
    /// Sets track 0's animation by name: the same name as now does nothing (it is not
    /// restarted); another name starts it from its beginning with `loop`; "" clears track 0
    /// (the figure stops where it is). Before the skeleton exists it sets `initialAnimation`.
    void SetAnimationName(std::string_view name);

    /// Builds the skeleton from `data` now (in the setup pose, `initialSkin` on,
    /// `initialAnimation` started); nullptr drops it.
    void SetSkeletonData(SkeletonDataRef data);

    /// Appends the quads to draw, back to front, in the world (the object's transform applied).
    void CollectQuads(std::vector<SkeletonQuad>& out) const;

    /// Applies the animation state to the skeleton and updates its world transforms now
    /// (`LateUpdate` does this every frame; call it after changing the pose by hand).
    void RefreshPose();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

private:
    std::vector<SpriteRef> spriteCache;   // by the data's sprite index
    std::vector<bool> spriteLooked;
    std::vector<SkeletonQuad> quads;
    std::unique_ptr<Skeleton> pose;
    std::unique_ptr<AnimationState> animation;
};

}  // namespace jf
