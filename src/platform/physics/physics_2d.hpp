#pragma once
// Physics queries reached through a scene, for game code that holds a component or a scene
// rather than the world itself.

#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/physics/physics_world.hpp"

namespace jf::Physics2D {

/// `PhysicsWorld::Raycast` of the scene's world.
inline RaycastHit2D Raycast(Scene& scene, Vec2 origin, Vec2 direction, float distance,
                            LayerMask mask = LayerMask::Everything(), QueryOptions2D options = {}) {
    return scene.System<PhysicsWorld>().Raycast(origin, direction, distance, mask, options);
}

/// `PhysicsWorld::RaycastAll` of the scene's world (nearest first).
inline std::vector<RaycastHit2D> RaycastAll(Scene& scene, Vec2 origin, Vec2 direction, float distance,
                                            LayerMask mask = LayerMask::Everything(), QueryOptions2D options = {}) {
    return scene.System<PhysicsWorld>().RaycastAll(origin, direction, distance, mask, options);
}

/// `PhysicsWorld::OverlapCircle` of the scene's world.
inline Collider2D* OverlapCircle(Scene& scene, Vec2 center, float radius, LayerMask mask = LayerMask::Everything(),
                                 QueryOptions2D options = {}) {
    return scene.System<PhysicsWorld>().OverlapCircle(center, radius, mask, options);
}

/// `PhysicsWorld::OverlapCircleAll` of the scene's world.
inline std::vector<Collider2D*> OverlapCircleAll(Scene& scene, Vec2 center, float radius,
                                                 LayerMask mask = LayerMask::Everything(), QueryOptions2D options = {}) {
    return scene.System<PhysicsWorld>().OverlapCircleAll(center, radius, mask, options);
}

/// `PhysicsWorld::OverlapBox` of the scene's world.
inline Collider2D* OverlapBox(Scene& scene, Vec2 center, Vec2 size, float angle,
                              LayerMask mask = LayerMask::Everything(), QueryOptions2D options = {}) {
    return scene.System<PhysicsWorld>().OverlapBox(center, size, angle, mask, options);
}

/// `PhysicsWorld::OverlapPoint` of the scene's world.
inline Collider2D* OverlapPoint(Scene& scene, Vec2 point, LayerMask mask = LayerMask::Everything(),
                                QueryOptions2D options = {}) {
    return scene.System<PhysicsWorld>().OverlapPoint(point, mask, options);
}

/// The mask of the named layers in the scene's layer table.
inline LayerMask GetMask(Scene& scene, std::initializer_list<std::string_view> names) {
    return scene.System<PhysicsWorld>().GetMask(names);
}

}  // namespace jf::Physics2D
