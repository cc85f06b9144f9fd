#pragma once
// Rigid bodies: the part of a scene object that the physics world moves.

#include "platform/content/field_kinds.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace jf {

class PhysicsWorld;
namespace detail {
struct PhysicsWorldImpl;
struct BodyRecord;
}  // namespace detail

/// How a body moves.
enum class RigidbodyType2D {
    Dynamic = 0,    ///< moved by gravity, forces and contacts
    Kinematic = 1,  ///< moved by its velocity only; pushes dynamic bodies, is never pushed
    Static = 2,     ///< does not move by itself (code may still move its transform)
};
/// The names files use for the values.
inline constexpr EnumName<RigidbodyType2D> RigidbodyType2DNames[] = {
    {"Dynamic", RigidbodyType2D::Dynamic},
    {"Kinematic", RigidbodyType2D::Kinematic},
    {"Static", RigidbodyType2D::Static},
};

/// How `AddForce` acts.
enum class ForceMode2D {
    Force = 0,    ///< over the next physics step: velocity change = force × step ÷ mass
    Impulse = 1,  ///< at once: velocity change = impulse ÷ mass
};

/// Whether a body may fall asleep when it comes to rest.
enum class RigidbodySleepMode2D {
    NeverSleep = 0,   ///< always awake (characters; the default)
    StartAwake = 1,   ///< awake at first, sleeps when at rest
    StartAsleep = 2,  ///< asleep until something touches or moves it
};
/// The names files use for the values.
inline constexpr EnumName<RigidbodySleepMode2D> RigidbodySleepMode2DNames[] = {
    {"NeverSleep", RigidbodySleepMode2D::NeverSleep},
    {"StartAwake", RigidbodySleepMode2D::StartAwake},
    {"StartAsleep", RigidbodySleepMode2D::StartAsleep},
};

/// How a body's collisions are found.
enum class CollisionDetectionMode2D {
    Discrete = 0,    ///< at the end of each step
    Continuous = 1,  ///< also between steps, so a fast body does not tunnel through thin ones
};
/// The names files use for the values.
inline constexpr EnumName<CollisionDetectionMode2D> CollisionDetectionMode2DNames[] = {
    {"Discrete", CollisionDetectionMode2D::Discrete},
    {"Continuous", CollisionDetectionMode2D::Continuous},
};

/// A rigid body. Its colliders are the colliders on its object and on child objects that have
/// no body of their own. The designer fields may be changed at run time and take effect at the
/// next physics step; `velocity` and `angularVelocity` are read back after every step.
class Rigidbody2D final : public Component {
public:
    /// Dynamic, kinematic or static; switching at run time keeps the pose (a dying enemy turns static).
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    /// False: the body takes no part in the world (no contacts, no queries, does not move).
    bool simulated = true;
    /// True: the mass comes from the colliders' areas and densities (and is written to `mass`).
    bool useAutoMass = false;
    /// Mass of a dynamic body.
    float mass = 1.0f;
    /// Multiplies the world's gravity (0, -9.81) for this body; negative falls up.
    float gravityScale = 1.0f;
    /// Slows the body down in proportion to its speed (0: no slowing).
    float linearDrag = 0.0f;
    /// Slows the body's turning down.
    float angularDrag = 0.05f;
    /// True: the body never turns (characters do not spin).
    bool freezeRotation = false;
    /// True: the body never moves along x (its x velocity stays 0).
    bool freezePositionX = false;
    /// True: the body never moves along y.
    bool freezePositionY = false;
    /// Whether the body may sleep.
    RigidbodySleepMode2D sleepMode = RigidbodySleepMode2D::NeverSleep;
    /// How collisions are found.
    CollisionDetectionMode2D collisionDetection = CollisionDetectionMode2D::Discrete;

    /// Linear velocity in world units per second.
    Vec2 velocity;
    /// Angular velocity in degrees per second (counter-clockwise).
    float angularVelocity = 0.0f;

    /// Adds a force (applied over the next physics step) or an impulse (applied at once).
    /// Forces added before one step add up; nothing happens for a body that is not dynamic.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// The force waiting for the next step.
    Vec2 pendingForce() const { return queuedForce; }

    /// The body's world position (its object's).
    Vec2 position() const;
    /// The body's world rotation in degrees.
    float rotation() const;
    /// True while the body is asleep.
    bool IsSleeping() const;
    /// Wakes the body.
    void WakeUp();
    /// Puts the body to sleep (it wakes when touched, moved or pushed).
    void Sleep();
    /// The mass the world uses (the computed one with `useAutoMass`).
    float GetMass() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct detail::PhysicsWorldImpl;
    detail::BodyRecord* record = nullptr;
    PhysicsWorld* world = nullptr;
    Vec2 queuedForce;
};

}  // namespace jf
