#include "level_objects/hazards_projectiles_spawners.hpp"

#include "core/game_registry.hpp"
#include "core/player_controller.hpp"
#include "platform/content/registry.hpp"

namespace jf {

void AreaDie::Activation() {
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

void RegisterHazardsProjectilesSpawners(Registry& r) { r.Component<AreaDie>("AreaDie"); }

}  // namespace jf
