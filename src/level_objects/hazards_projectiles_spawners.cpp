#include "level_objects/hazards_projectiles_spawners.hpp"

#include "core/player_controller.hpp"

namespace jf {

void AreaDie::Activation() {
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

}  // namespace jf
