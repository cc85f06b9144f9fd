/*
 * Takes an effect from the object pool, moves it to the given world position and only then
 * attaches it to its parent.
 */
#include "core/vfx_manager.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {

void VFXManager::SpawnVFX(const PrefabRef& obj, GameObject* parent, Vec3 position) {
    if (!obj) return;
    GameObject& effect = scene().System<ObjectPool>().Spawn(obj);
    effect.transform().SetPosition(position);
    effect.transform().SetParent(parent ? &parent->transform() : &transform(), true);
}

}  // namespace jf
