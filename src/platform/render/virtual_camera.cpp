/*
 * Moves a camera towards a followed object and keeps its view within a box. Both entry points of
 * the follow camera run `Place`, which picks the camera, computes the wanted position, eases it,
 * then passes it through an enabled confiner on the same object. The orthographic size is applied
 * first because the confiner needs the final view extents.
 */
#include "platform/render/virtual_camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

void CameraConfiner::SetBoundingShape(std::vector<Vec2> shapePoints, ObjectRef owner) {
    points = std::move(shapePoints);
    shapeOwner = std::move(owner);
}

bool CameraConfiner::hasShape() const {
    Rect b = Bounds();
    return points.size() >= 3 && b.width > 0 && b.height > 0;
}

Rect CameraConfiner::Bounds() const {
    if (points.empty()) return {};
    Affine2D m;
    if (GameObject* owner = shapeOwner.Get()) m = owner->transform().LocalToWorld();
    // Starting from a real corner rather than zero keeps the world origin out of the box of a
    // shape far away from it.
    Vec3 first = m.Apply({points[0].x, points[0].y, 0});
    Vec2 lo{first.x, first.y}, hi = lo;
    for (Vec2 p : points) {
        Vec3 q = m.Apply({p.x, p.y, 0});
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    return Rect::MinMax(lo, hi);
}

Vec2 CameraConfiner::Confine(Vec2 center, Vec2 halfExtents) const {
    if (!hasShape()) return center;
    Rect b = Bounds();
    auto axis = [](float c, float half, float lo, float hi) {
        // A view wider than the box would give `std::clamp` a low bound above its high one, so it
        // is centred instead. With a box from 0 to 10, half 3 moves a centre of 9 to 7, while half
        // 6 gives 5.
        if (2 * half >= hi - lo) return (lo + hi) * 0.5f;
        return std::clamp(c, lo + half, hi - half);
    };
    return {axis(center.x, halfExtents.x, b.x, b.xMax()), axis(center.y, halfExtents.y, b.y, b.yMax())};
}

void VirtualCamera::SnapToTarget() { Place(true); }

void VirtualCamera::LateUpdate() { Place(false); }

void VirtualCamera::Place(bool snap) {
    Camera* cam = camera ? camera.Get() : Camera::Main(scene());
    if (!cam) return;
    if (orthographicSize > 0) cam->orthographicSize = orthographicSize;
    Transform& ct = cam->transform();
    Vec3 current = ct.position();
    Vec3 desired = current;
    if (GameObject* target = follow.Get()) desired = target->transform().position() + followOffset;
    if (!snap && follow) {
        float dt = scene().time().deltaTime;
        auto ease = [dt](float from, float to, float tau) {
            if (tau <= 0 || dt <= 0) return to;
            // The remaining gap shrinks by exp(-dt/tau), so for a still target two half-length
            // frames end where one full frame does.
            return from + (to - from) * (1.0f - std::exp(-dt / tau));
        };
        desired.x = ease(current.x, desired.x, damping.x);
        desired.y = ease(current.y, desired.y, damping.y);
    }
    if (auto* confiner = gameObject().GetComponent<CameraConfiner>(); confiner && confiner->isActiveAndEnabled()) {
        float half = cam->orthographicSize;
        Vec2 c = confiner->Confine(desired.xy(), {half * cam->aspect(), half});
        desired.x = c.x;
        desired.y = c.y;
    }
    if (!(desired == current)) ct.SetPosition(desired);
}

}  // namespace jf
