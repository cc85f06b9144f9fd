#pragma once
// Places short visual effects into the scene from the object pool.

#include "core/singleton.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

class GameObject;

/// Spawns effects for level objects, so that they need not know where effects live.
class VFXManager final : public Singleton<VFXManager> {
public:
    // Designer-set.
    /// The shower of fragments of a breaking block.
    PrefabRef prefabBoxBreak;

    /// Spawns an instance of `obj` from the pool at the world position `position`, then puts it
    /// under `parent`, or under this manager's own object when `parent` is none, keeping its
    /// world pose. An empty template spawns nothing.
    void SpawnVFX(const PrefabRef& obj, GameObject* parent, Vec3 position);
};

}  // namespace jf
