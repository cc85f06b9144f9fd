/*
 * Exposes GameManager's fields to content files under these strings; both masks select no layer
 * until a file sets them.
 */
#include "core/game_manager.hpp"

#include "core/game_registry.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"

namespace jf {

void RegisterGameManager(Registry& r) {
    r.Component<GameManager>("GameManager")
        .Field("canDestroyOnLoad", &GameManager::canDestroyOnLoad)
        .Field("layerGround", &GameManager::layerGround)
        .Field("layerObjectInteract", &GameManager::layerObjectInteract);
}

}  // namespace jf
