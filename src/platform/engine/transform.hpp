#pragma once
// The pose of a scene object: local position, rotation and scale under a parent.

#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"

namespace jf {

class GameObject;

/// A 2D affine matrix with a depth: maps local points to the parent's (or the world's) space.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1;  // columns (a, b) and (c, d)
    float tx = 0, ty = 0, tz = 0;

    /// Maps a point.
    Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    /// Maps a direction (no translation).
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// The product this * o (o applied first).
    Affine2D operator*(const Affine2D& o) const;
    /// The inverse map (identity for a degenerate matrix).
    Affine2D Inverse() const;
    /// Translation, rotation in degrees about z, then scale, applied scale first.
    static Affine2D TRS(Vec3 position, float rotationDeg, Vec3 scale);
};

/// The transform of a scene object. Rotation is an angle in degrees about the z axis.
/// World values are derived from the parent chain on every read; setting a world value
/// changes the local value under the current parent.
class Transform {
public:
    explicit Transform(GameObject& owner_) : owner(&owner_) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    /// The scene object this transform belongs to.
    GameObject& gameObject() const { return *owner; }

    /// Position relative to the parent.
    Vec3 localPosition() const { return localPos; }
    void SetLocalPosition(Vec3 p);
    /// Rotation in degrees relative to the parent.
    float localRotation() const { return localRot; }
    void SetLocalRotation(float degrees);
    /// Scale relative to the parent.
    Vec3 localScale() const { return localScl; }
    void SetLocalScale(Vec3 s);

    /// Position in the world.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    /// Rotation in degrees in the world.
    float rotation() const;
    void SetRotation(float degrees);
    /// The scale in the world (product of the scales up the chain).
    Vec3 lossyScale() const;

    /// The matrix from this transform's local space to the world.
    Affine2D LocalToWorld() const;
    /// Maps a local point to the world.
    Vec3 TransformPoint(Vec3 p) const { return LocalToWorld().Apply(p); }
    /// Maps a world point to local space.
    Vec3 InverseTransformPoint(Vec3 p) const { return LocalToWorld().Inverse().Apply(p); }
    /// The local x axis in the world, normalised.
    Vec2 right() const { return LocalToWorld().ApplyVector({1, 0}).Normalized(); }
    /// The local y axis in the world, normalised.
    Vec2 up() const { return LocalToWorld().ApplyVector({0, 1}).Normalized(); }

    /// The parent transform, or nullptr for a root.
    Transform* parent() const { return parentT; }
    /// Moves this transform under `newParent` (nullptr: to the scene root). With
    /// `worldPositionStays` the world pose is kept, otherwise the local one. Activation of the
    /// object follows the new parent's.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    /// Number of direct children.
    int childCount() const { return static_cast<int>(kids.size()); }
    /// Direct child i in order.
    Transform& GetChild(int i) const { return *kids.at(static_cast<std::size_t>(i)); }
    /// Direct children in order.
    const std::vector<Transform*>& children() const { return kids; }
    /// The direct child named `name`, or a descendant by path "a/b/c"; nullptr when absent.
    Transform* Find(std::string_view path) const;
    /// True when this transform is `other` or lies below it.
    bool IsChildOf(const Transform& other) const;
    /// Position among the siblings.
    int GetSiblingIndex() const;
    /// Moves this transform to position `index` among its siblings.
    void SetSiblingIndex(int index);

    /// Counts every change of the local pose or parent; lets systems notice moved transforms.
    unsigned changeCount() const { return changes; }

private:
    friend class GameObject;
    friend class Scene;
    void Touch();

    GameObject* owner;
    Transform* parentT = nullptr;
    std::vector<Transform*> kids;
    Vec3 localPos{};
    float localRot = 0.0f;
    Vec3 localScl{1, 1, 1};
    unsigned changes = 0;
};

}  // namespace jf
