#pragma once
// The follow camera: places the camera on a target with an offset, kept inside a confiner.

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/rect.hpp"

namespace jf {

/// Keeps the camera's view inside a bounding shape: a polygon in world units, or in the local
/// space of an object (a level map) so that it moves with it. The view rectangle is kept
/// inside the polygon's bounding box; along an axis where the view is larger than the box the
/// view is centred on the box. Level bounds are rectangles, so the box is the shape.
class CameraConfiner final : public Component {
public:
    /// The shape's corners, in the local space of `shapeOwner`, or in world units without one.
    std::vector<Vec2> points;
    /// The object whose transform places `points`; empty: the points are world positions.
    ObjectRef shapeOwner;

    /// Replaces the bounding shape (a level start, a camera-area switch).
    void SetBoundingShape(std::vector<Vec2> shapePoints, ObjectRef owner = {});
    /// True when a shape with some area is set.
    bool hasShape() const;
    /// The shape's bounding box in world units.
    Rect Bounds() const;
    /// The centre nearest to `center` at which a view of `halfExtents` stays inside the shape.
    Vec2 Confine(Vec2 center, Vec2 halfExtents) const;
};

/// Moves the camera every frame (in `LateUpdate`) to the `follow` target plus `followOffset`,
/// clamped by a `CameraConfiner` on the same object when one is present.
class VirtualCamera final : public Component {
public:
    /// The object to follow; without one the camera stays where it is (still confined).
    ObjectRef follow;
    /// Added to the target's position; z places the camera in front of the world.
    Vec3 followOffset{0, 0, -10};
    /// > 0: the camera's orthographic size is set to this.
    float orthographicSize = 0.0f;
    /// Seconds to close about 63 % of the distance to the target on x and y; 0 follows hard.
    Vec2 damping{0, 0};
    /// The camera to drive; empty: the scene's main camera.
    ComponentRef<Camera> camera;

    /// Puts the camera on the target at once, ignoring damping (a level start).
    void SnapToTarget();

protected:
    void LateUpdate() override;

private:
    void Place(bool snap);
};

}  // namespace jf
