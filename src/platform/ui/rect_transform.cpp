/*
 * Computes UI rectangles from the parent's rectangle on each call, so a changed parent shows at
 * once in sizes. Positions are stored twice, in the anchored position and in the transform, and
 * Sync settles which of them leads.
 */
#include "platform/ui/rect_transform.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"

namespace jf {
namespace {

const RectTransform* ParentRectTransform(const Component& c) {
    Transform* p = c.transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

}  // namespace

Rect RectTransform::parentRect() const {
    const RectTransform* p = ParentRectTransform(*this);
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    Rect pr = parentRect();
    // Anchors at 0 and 1 in a parent 400 wide with a sizeDelta of -20 give a width of 380; equal
    // anchors give sizeDelta itself.
    Vec2 size{(anchorMax.x - anchorMin.x) * pr.width + sizeDelta.x, (anchorMax.y - anchorMin.y) * pr.height + sizeDelta.y};
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReference() const {
    Rect pr = parentRect();
    float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchoredPosition = position;
    Sync();
}

void RectTransform::SetSize(Vec2 size) {
    Rect pr = parentRect();
    // The size formula of rect() solved for sizeDelta. The pivot stays where it is, as the anchor
    // reference does not depend on the rectangle's own size.
    sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * pr.width, size.y - (anchorMax.y - anchorMin.y) * pr.height};
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
    Rect r = rect();
    Affine2D m = transform().LocalToWorld();
    corners[0] = m.Apply({r.x, r.y, 0});
    corners[1] = m.Apply({r.xMax(), r.y, 0});
    corners[2] = m.Apply({r.xMax(), r.yMax(), 0});
    corners[3] = m.Apply({r.x, r.yMax(), 0});
}

bool RectTransform::ContainsWorldPoint(Vec2 p) const {
    Vec3 local = transform().LocalToWorld().Inverse().Apply({p.x, p.y, 0});
    return rect().Contains({local.x, local.y});
}

void RectTransform::Sync() {
    Transform& t = transform();
    Vec3 local = t.localPosition();
    // The transform leads only if it alone changed since the last call. Before the first sync
    // there is nothing to compare with, so the anchored position wins.
    if (synced && anchoredPosition == appliedAnchored && !(local == writtenLocal)) {
        // The transform was moved (or re-parented): the anchored position follows it.
        anchoredPosition = local.xy() - anchorReference();
        appliedAnchored = anchoredPosition;
        writtenLocal = local;
        return;
    }
    // Also reached when nothing was set here but the parent's rectangle changed, which moves the
    // reference point.
    Vec2 target = anchorReference() + anchoredPosition;
    Vec3 wanted{target.x, target.y, local.z};
    if (!(wanted == local)) t.SetLocalPosition(wanted);
    writtenLocal = wanted;
    appliedAnchored = anchoredPosition;
    synced = true;
}

void RectTransform::Awake() { Sync(); }

}  // namespace jf
