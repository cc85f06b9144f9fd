#pragma once
// The physics world of a scene: rigid bodies and colliders on Box2D, stepped with the scene's
// fixed step; contacts and triggers delivered to components after each step; ray and shape
// queries against layer masks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace jf {

namespace detail {
struct PhysicsWorldImpl;
}

/// What a query takes into account.
struct QueryOptions2D {
    /// False: triggers are not found.
    bool hitTriggers = true;
    /// True: a ray that starts inside a collider hits it at distance 0 (point = origin, normal
    /// against the ray), so a probe that starts inside its own character must skip its own
    /// object or use a mask without its layer. False: such colliders are not hit.
    bool startInColliders = true;
};

/// The physics world of one scene, reached as `scene.System<PhysicsWorld>()`.
///
/// Each physics step (`FixedStep`, after every `FixedUpdate`):
/// 1. transforms moved by code since the last step (tweens, parenting, teleports, a moving
///    parent) move their bodies, colliders follow changed fields, forces and velocities set by
///    code go into the bodies;
/// 2. Box2D steps (8 velocity and 3 position iterations);
/// 3. dynamic and kinematic bodies write their pose back to their transforms;
/// 4. trigger overlaps between bodies that are not dynamic are found (Box2D makes no contact
///    between them);
/// 5. the step's callbacks are delivered to every component of both objects (and of the body's
///    object when a collider sits on a child): first the contacts that ended, then those that
///    began, then those that go on, each group in the order the colliders entered the world.
///
/// A collider that leaves the world (disabled, its object deactivated or destroyed, its body
/// removed) ends its contacts with exit callbacks at once; when that happens inside a callback,
/// the exits follow right after that callback returns (for an object destroyed outright, before
/// it is gone). The components of an object that is no longer active hear nothing. A collider
/// whose trigger flag is switched ends its contacts at the next step, ahead of that step's
/// other callbacks, and begins them anew as the other kind. Every exit matches an enter that
/// was delivered to the same side. Handlers may destroy, deactivate, re-parent, switch
/// colliders and spawn freely. Runs are deterministic: the same inputs give the same trace.
///
/// Queries see the world as of the last step (or `SyncTransforms`), and see triggers unless
/// told not to.
class PhysicsWorld final : public SceneSystem {
public:
    /// A world with gravity (0, -9.81) and the default layer table.
    explicit PhysicsWorld(Scene& scene);
    /// Frees Box2D's world (the scene has removed every body and collider by then).
    ~PhysicsWorld() override;

    /// One physics step of `dt` seconds; the scene calls it.
    void FixedStep(float dt) override;

    /// The world's gravity (each body multiplies it by its `gravityScale`).
    Vec2 gravity() const;
    /// Sets the world's gravity.
    void SetGravity(Vec2 g);

    /// The layer table: names and collision matrix.
    const Layers& layers() const;
    /// Replaces the layer table; running contacts are filtered again at the next step.
    void SetLayers(const Layers& table);
    /// Reads the layer table from a JSON file (see `Layers::Parse`). On a bad file, logs the
    /// error (naming the file and the field), keeps the current table and returns false.
    bool LoadLayers(const std::string& path);
    /// Shorthand for `layers().GetMask(names)`.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const { return layers().GetMask(names); }

    /// The first collider on a layer of `mask` along the ray from `origin` in `direction` over
    /// `distance` (the nearest one; among equally near ones the one that entered the world
    /// first). A false hit when there is none.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask = LayerMask::Everything(),
                         QueryOptions2D options = {}) const;
    /// Every collider along the ray, one hit each (its nearest point), nearest first.
    std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                         LayerMask mask = LayerMask::Everything(), QueryOptions2D options = {}) const;
    /// A collider overlapping the circle (the one that entered the world first), or nullptr.
    Collider2D* OverlapCircle(Vec2 center, float radius, LayerMask mask = LayerMask::Everything(),
                              QueryOptions2D options = {}) const;
    /// Every collider overlapping the circle, in the order they entered the world.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, LayerMask mask = LayerMask::Everything(),
                                              QueryOptions2D options = {}) const;
    /// A collider overlapping the box of `size` around `center`, turned by `angle` degrees, or nullptr.
    Collider2D* OverlapBox(Vec2 center, Vec2 size, float angle, LayerMask mask = LayerMask::Everything(),
                           QueryOptions2D options = {}) const;
    /// Every collider overlapping the box, in the order they entered the world.
    std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angle,
                                           LayerMask mask = LayerMask::Everything(), QueryOptions2D options = {}) const;
    /// A collider containing `point` (chains contain nothing), or nullptr.
    Collider2D* OverlapPoint(Vec2 point, LayerMask mask = LayerMask::Everything(), QueryOptions2D options = {}) const;

    /// Moves bodies to transforms changed since the last step now, so that queries made right
    /// after a teleport see it. The step does this by itself.
    void SyncTransforms();

    /// Number of bodies in the world (a collider without a rigid body counts its own).
    int bodyCount() const;
    /// Number of physics steps run so far.
    std::uint64_t stepCount() const;

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    friend struct detail::PhysicsWorldImpl;

    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    void ForgetCollider(Collider2D& c);
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    Rigidbody2D* AttachedBody(const Collider2D& c) const;
    bool Touching(const Collider2D& a, const Collider2D& b) const;
    bool BodySleeping(const Rigidbody2D& rb) const;
    void SetBodyAwake(Rigidbody2D& rb, bool awake);
    float BodyMass(const Rigidbody2D& rb) const;

    std::unique_ptr<detail::PhysicsWorldImpl> impl;
};

}  // namespace jf
