/*
 * Stores each pose as local values and works out world values by walking up the parent links, so a
 * moved parent shows in its descendants without any update pass. World setters convert into the
 * parent's space and then go through the local setters, which bump the change counter. Reparenting
 * keeps the parent link in step with the list that holds the transform: the parent's `kids`, or
 * the scene's `rootObjects` when there is no parent. The order within those lists is the sibling
 * order.
 */
#include "platform/engine/transform.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    r.tz = o.tz + tz;
    return r;
}

Affine2D Affine2D::Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return Affine2D{1, 0, 0, 1, -tx, -ty, -tz};
    float inv = 1.0f / det;
    Affine2D r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The offset is undone after scaling and turning back, so it passes through the inverted
    // columns: with scale 2 and tx 6, r.a is 0.5 and r.tx is -3, which takes 8 back to 1.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.tz = -tz;
    return r;
}

Affine2D Affine2D::TRS(Vec3 position, float rotationDeg, Vec3 scale) {
    float rad = rotationDeg * Mathf::Deg2Rad;
    float cs = std::cos(rad);
    float sn = std::sin(rad);
    // Each column is a turned axis times its own scale: 90 degrees with scale (2, 3) gives about
    // (0, 2) and (-3, 0). `scale.z` plays no part.
    return Affine2D{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y, position.z};
}

// Only this transform's counter moves; descendants keep theirs although their world pose changes
// too.
void Transform::Touch() { ++changes; }

void Transform::SetLocalPosition(Vec3 p) {
    localPos = p;
    Touch();
}

void Transform::SetLocalRotation(float degrees) {
    localRot = degrees;
    Touch();
}

void Transform::SetLocalScale(Vec3 s) {
    localScl = s;
    Touch();
}

Affine2D Transform::LocalToWorld() const {
    Affine2D local = Affine2D::TRS(localPos, localRot, localScl);
    return parentT ? parentT->LocalToWorld() * local : local;
}

Vec3 Transform::position() const { return parentT ? parentT->LocalToWorld().Apply(localPos) : localPos; }

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parentT ? parentT->LocalToWorld().Inverse().Apply(p) : p);
}

float Transform::rotation() const {
    float r = localRot;
    for (const Transform* t = parentT; t; t = t->parentT) {
        // A mirrored parent turns its children the other way.
        if (t->localScl.x * t->localScl.y < 0.0f) r = -r;
        r += t->localRot;
    }
    return r;
}

void Transform::SetRotation(float degrees) {
    float parentRot = parentT ? parentT->rotation() : 0.0f;
    float local = degrees - parentRot;
    bool mirrored = false;
    // Undoes the sign flips in `rotation()`; two mirrored ancestors cancel out. Under a parent
    // turned 30 and mirrored in x, a request for 50 leaves 20 and stores -20, which reads back as
    // 20 + 30 = 50.
    for (const Transform* t = parentT; t; t = t->parentT)
        if (t->localScl.x * t->localScl.y < 0.0f) mirrored = !mirrored;
    SetLocalRotation(mirrored ? -local : local);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScl;
    for (const Transform* t = parentT; t; t = t->parentT) s = {s.x * t->localScl.x, s.y * t->localScl.y, s.z * t->localScl.z};
    return s;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentT) return;
    for (Transform* t = newParent; t; t = t->parentT)
        if (t == this) return;  // refuses to parent an object under its own descendant

    // World values depend on the current parent chain, so they must be read before `parentT`
    // changes.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    Scene& scene = owner->scene();

    if (parentT) {
        auto& sib = parentT->kids;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        auto& roots = scene.rootObjects;
        roots.erase(std::remove(roots.begin(), roots.end(), owner), roots.end());
    }
    parentT = newParent;
    if (parentT) parentT->kids.push_back(this);
    else scene.rootObjects.push_back(owner);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 parentScale = parentT ? parentT->lossyScale() : Vec3{1, 1, 1};
        // A parent scale of about zero can't be divided out, so that axis takes the world scale as
        // its local one.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        localScl = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y), div(worldScale.z, parentScale.z)};
    }
    Touch();
    // Comes last, so the scene sees the new parent and lists already in place.
    scene.OnParentChanged(*owner);
}

Transform* Transform::Find(std::string_view path) const {
    std::string_view head = path;
    std::string_view rest;
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        head = path.substr(0, slash);
        rest = path.substr(slash + 1);
    }
    for (Transform* child : kids) {
        if (child->owner->name != head) continue;
        // When siblings share a name, a dead end under one moves on to the next.
        if (rest.empty()) return child;
        if (Transform* found = child->Find(rest)) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parentT)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const auto& list = parentT ? parentT->kids : std::vector<Transform*>{};
    if (!parentT) {
        const auto& roots = owner->scene().rootObjects;
        auto it = std::find(roots.begin(), roots.end(), owner);
        return static_cast<int>(it - roots.begin());
    }
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The index counts positions after removal: moving A to 2 in A B C D gives B C A D.
        // Out-of-range values land at the nearest end.
        auto pos = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), item);
    };
    if (parentT) move(parentT->kids, this);
    else move(owner->scene().rootObjects, owner);
}

}  // namespace jf
