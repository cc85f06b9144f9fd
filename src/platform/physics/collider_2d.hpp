#pragma once
// Colliders: the shapes of scene objects in the physics world. Each is a component; an object
// may carry several. A collider belongs to the nearest `Rigidbody2D` on its object or above it;
// a collider with none gets a static body of its own at its object's pose.

#include <string>
#include <string_view>
#include <vector>

#include "platform/content/field_kinds.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/transform.hpp"

namespace jf {

class Rigidbody2D;
class PhysicsWorld;
namespace detail {
struct PhysicsWorldImpl;
struct ColliderRecord;
}  // namespace detail

/// Surface properties of a collider. Touching colliders mix frictions as the square root of
/// their product (so a character with friction 0 never sticks to a wall) and take the larger
/// bounciness.
struct PhysicsMaterial2D {
    float friction = 0.4f;    ///< 0: slides freely
    float bounciness = 0.0f;  ///< 0: no bounce, 1: bounces back at full speed
    /// Equal when both values are.
    constexpr bool operator==(const PhysicsMaterial2D&) const = default;
};
template <>
inline constexpr bool kFieldStruct<PhysicsMaterial2D> = true;

/// A primitive shape of a collider in its body's frame, as the world builds it.
struct ColliderShape2D {
    /// The kind of primitive.
    enum class Kind { Circle, Polygon, Chain };
    Kind kind = Kind::Circle;   ///< which primitive
    Vec2 center;                ///< circle centre
    float radius = 0.0f;        ///< circle radius
    std::vector<Vec2> points;   ///< polygon corners (convex, at most 8) or chain points
    bool loop = false;          ///< chain: closed loop (solid inside) or open (colliding on the left of its direction)
};

/// Base of every collider. The designer fields may be changed at run time: shape fields,
/// `offset`, `material` and `density` take effect at the next physics step and keep running
/// contacts; changing `isTrigger` ends the collider's contacts (exit callbacks) and begins
/// them anew as the other kind. Disabling the component or deactivating its object removes
/// it from the world at once, ending its contacts with exit callbacks.
class Collider2D : public Component {
public:
    /// True: a trigger, which reports overlaps (trigger callbacks) and blocks nothing.
    bool isTrigger = false;
    /// Offset of the shape from the object's pivot, in the object's local space.
    Vec2 offset;
    /// Friction and bounciness.
    PhysicsMaterial2D material;
    /// Density, used for the body's mass when its `useAutoMass` is set.
    float density = 1.0f;

    /// The body this collider belongs to, or nullptr for a collider with a static body of its own.
    Rigidbody2D* attachedRigidbody() const;
    /// True while this collider and `other` touch (their enter callback has been delivered and
    /// their exit has not).
    bool IsTouching(const Collider2D& other) const;
    /// The collider's type name, for messages ("BoxCollider2D").
    virtual std::string_view typeName() const = 0;

    /// Appends the collider's primitives mapped by `toBody` (from the object's local space to
    /// its body's frame). Called by the world when it builds the collider.
    virtual void AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const = 0;
    /// An empty text when the designer fields describe a usable shape, else "field: what is wrong".
    virtual std::string Validate() const = 0;
    /// Appends every number that decides the shape (offset included), so the world notices changes.
    virtual void AppendShapeKey(std::vector<float>& out) const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct detail::PhysicsWorldImpl;
    detail::ColliderRecord* record = nullptr;
    PhysicsWorld* world = nullptr;
};

/// A rectangle of `size` centred on `offset`.
class BoxCollider2D final : public Collider2D {
public:
    /// Width and height in local units.
    Vec2 size{1.0f, 1.0f};

    /// "BoxCollider2D".
    std::string_view typeName() const override { return "BoxCollider2D"; }
    /// See `Collider2D::AppendShapes`.
    void AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const override;
    /// See `Collider2D::Validate`.
    std::string Validate() const override;
    /// See `Collider2D::AppendShapeKey`.
    void AppendShapeKey(std::vector<float>& out) const override;
};

/// A circle of `radius` around `offset`. Under a non-uniform scale the larger axis scales it.
class CircleCollider2D final : public Collider2D {
public:
    /// Radius in local units.
    float radius = 0.5f;

    /// "CircleCollider2D".
    std::string_view typeName() const override { return "CircleCollider2D"; }
    /// See `Collider2D::AppendShapes`.
    void AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const override;
    /// See `Collider2D::Validate`.
    std::string Validate() const override;
    /// See `Collider2D::AppendShapeKey`.
    void AppendShapeKey(std::vector<float>& out) const override;
};

/// The axis along which a capsule is long.
enum class CapsuleDirection2D { Vertical = 0, Horizontal = 1 };
/// The names files use for the values.
inline constexpr EnumName<CapsuleDirection2D> CapsuleDirection2DNames[] = {
    {"Vertical", CapsuleDirection2D::Vertical},
    {"Horizontal", CapsuleDirection2D::Horizontal},
};

/// A capsule (a rectangle with round ends) fitted in `size` around `offset`; it reports as one
/// collider although the world builds it from a box and two circles. A capsule no longer than
/// it is wide is a circle.
class CapsuleCollider2D final : public Collider2D {
public:
    /// Width and height of the capsule's bounding box, in local units.
    Vec2 size{0.5f, 1.0f};
    /// The long axis.
    CapsuleDirection2D direction = CapsuleDirection2D::Vertical;

    /// "CapsuleCollider2D".
    std::string_view typeName() const override { return "CapsuleCollider2D"; }
    /// See `Collider2D::AppendShapes`.
    void AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const override;
    /// See `Collider2D::Validate`.
    std::string Validate() const override;
    /// See `Collider2D::AppendShapeKey`.
    void AppendShapeKey(std::vector<float>& out) const override;
};

/// A simple polygon (convex or not, any winding) given by its corners, moved by `offset`.
/// Polygons that are not convex or have more than 8 corners are built from triangles.
class PolygonCollider2D final : public Collider2D {
public:
    /// Corners in local units, in order around the outline.
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    /// "PolygonCollider2D".
    std::string_view typeName() const override { return "PolygonCollider2D"; }
    /// See `Collider2D::AppendShapes`.
    void AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const override;
    /// See `Collider2D::Validate`.
    std::string Validate() const override;
    /// See `Collider2D::AppendShapeKey`.
    void AppendShapeKey(std::vector<float>& out) const override;
};

/// A chain of segments, for tile-map ground: a closed `loop` is solid inside and collides with
/// what is outside it; an open chain collides on the left of its direction, so a ground surface
/// drawn from left to right is stood on from above and passed through from below. Rays find a
/// chain from either side. Chains have no area (no mass).
class ChainCollider2D final : public Collider2D {
public:
    /// Points in local units, moved by `offset`.
    std::vector<Vec2> points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    /// True: the last point joins the first.
    bool loop = false;

    /// "ChainCollider2D".
    std::string_view typeName() const override { return "ChainCollider2D"; }
    /// See `Collider2D::AppendShapes`.
    void AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const override;
    /// See `Collider2D::Validate`.
    std::string Validate() const override;
    /// See `Collider2D::AppendShapeKey`.
    void AppendShapeKey(std::vector<float>& out) const override;
};

}  // namespace jf
