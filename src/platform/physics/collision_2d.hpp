#pragma once
// What a collision callback receives, and what a query hit reports.

#include <span>

#include "platform/engine/math.hpp"

namespace jf {

class Collider2D;
class Rigidbody2D;
class GameObject;

/// One point where two solid colliders touch.
struct ContactPoint2D {
    Vec2 point;              ///< world position of the point
    Vec2 normal;             ///< unit normal pointing from the other collider towards the receiving one
    float separation = 0.0f; ///< signed distance of the surfaces at the point (negative: overlap)
};

/// A collision between two solid colliders, as seen by one of the two objects. Pointers are
/// valid during the callback only; keep weak handles (`SelfRef`) to hold on to anything.
struct Collision2D {
    Collider2D* collider = nullptr;          ///< the other object's collider
    Collider2D* otherCollider = nullptr;     ///< the receiving object's collider (the other side of `collider`)
    GameObject* gameObject = nullptr;        ///< the object of `collider`
    Rigidbody2D* rigidbody = nullptr;        ///< the body of `collider` (nullptr for a collider without one)
    Rigidbody2D* otherRigidbody = nullptr;   ///< the body of `otherCollider` (nullptr without one)
    std::span<const ContactPoint2D> contacts;  ///< touching points (empty in an exit callback)
    /// Velocity of `collider`'s body relative to the receiving body, at the first touch for an
    /// enter callback and at the end of the step otherwise.
    Vec2 relativeVelocity;
};

/// The hit of a ray or the result of a point or shape query. Pointers are valid until the next
/// physics step or destroy; tests false when nothing was hit.
struct RaycastHit2D {
    Collider2D* collider = nullptr;   ///< the collider hit
    GameObject* gameObject = nullptr; ///< its object
    Rigidbody2D* rigidbody = nullptr; ///< its body (nullptr for a collider without one)
    Vec2 point;                       ///< world point of the hit (the origin for a ray that starts inside)
    Vec2 normal;                      ///< surface normal at the hit (against the ray for a ray that starts inside)
    float distance = 0.0f;            ///< distance from the origin along the ray
    float fraction = 0.0f;            ///< distance as a fraction of the ray's length

    /// True when something was hit.
    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace jf
