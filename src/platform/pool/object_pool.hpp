#pragma once
// The object pool: short-lived objects (gifts, bullets, effects) are spawned from templates and
// recycled for reuse instead of being built and destroyed each time.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

/// Spawns template instances and takes them back. Reach it with `scene.System<ObjectPool>()`.
///
/// A recycled instance is switched off (its components get `OnDisable`, its routines stop) and
/// waits under a hidden, inactive pool object. Spawning the same template again hands back a
/// waiting instance as it was left (no field is reset, only the parent and pose asked for), and
/// switching it on runs `OnEnable` again, not `Awake` or `Start`. Only when none waits is a new
/// instance built. Instances may be destroyed like any object (with their parent, or by a level
/// teardown); the pool forgets them.
///
/// Templates are told apart by address: a template passed by reference must outlive the pool
/// (a `PrefabRef` is kept alive by the pool itself).
class ObjectPool final : public SceneSystem {
public:
    /// The pool of `scene` (created by `Scene::System`).
    explicit ObjectPool(Scene& scene);

    /// An instance of `prefab` under `parent` (nullptr: at the root). A new instance keeps the
    /// template's local pose, a reused one the local pose it was left with.
    GameObject& Spawn(const Prefab& prefab, Transform* parent = nullptr);
    /// An instance of `prefab` under `parent` placed at a world position and rotation.
    GameObject& Spawn(const Prefab& prefab, Vec3 position, float rotation, Transform* parent = nullptr);
    /// As above for a shared template; throws `std::invalid_argument` for an empty reference.
    GameObject& Spawn(const PrefabRef& prefab, Transform* parent = nullptr);
    /// As above for a shared template at a world pose.
    GameObject& Spawn(const PrefabRef& prefab, Vec3 position, float rotation, Transform* parent = nullptr);

    /// Takes `go` back for reuse. An object the pool did not spawn is destroyed instead (at the
    /// end of the step or frame). Recycling an object that already waits, or one being
    /// destroyed, does nothing. Objects below it marked `KeepWhenHolderGoes` stay in the scene,
    /// moved to the root where they stand.
    void Recycle(GameObject& go);

    /// Builds instances of `prefab` until `count` wait for reuse; they wake when first spawned.
    void Prewarm(const Prefab& prefab, int count);
    /// As above for a shared template.
    void Prewarm(const PrefabRef& prefab, int count);

    /// True when `go` was spawned by this pool and is still alive (in use or waiting).
    bool Owns(const GameObject& go) const;
    /// True when `go` waits in the pool for reuse.
    bool IsWaiting(const GameObject& go) const;
    /// Number of live instances of `prefab` waiting for reuse.
    std::size_t WaitingCount(const Prefab& prefab) const;
    /// Number of instances built so far (reuse builds none).
    std::size_t BuiltCount() const { return built; }

private:
    struct Record {
        ObjectRef object;
        const Prefab* prefab = nullptr;
        bool waiting = false;
    };
    struct Bucket {
        PrefabRef keep;                // holds a shared template alive
        std::vector<ObjectRef> waiting;
    };

    GameObject* TakeWaiting(const Prefab& prefab);
    GameObject& Build(const Prefab& prefab, Transform* parent, const Vec3* position, float rotation);
    GameObject& SpawnImpl(const Prefab& prefab, Transform* parent, const Vec3* position, float rotation);
    Transform& Shelf();
    const Record* Find(const GameObject& go) const;
    void ForgetDead();

    std::unordered_map<const Prefab*, Bucket> buckets;
    std::unordered_map<const detail::Anchor*, Record> records;  // keyed by the instance's anchor
    ObjectRef shelf;
    std::size_t built = 0;
    std::size_t sweepAt = 64;
};

}  // namespace jf
