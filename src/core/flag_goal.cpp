/*
 * Turns the flag's activation into the win panel, which the player controller shows; without a
 * player, nothing happens.
 */
#include "core/flag_goal.hpp"

#include "core/game_registry.hpp"
#include "core/player_controller.hpp"
#include "platform/content/registry.hpp"

namespace jf {

void FlagGoal::Activation() {
    if (PlayerController* player = PlayerController::Instance()) player->ShowWinPanel();
}

void RegisterFlagGoal(Registry& r) { r.Component<FlagGoal>("FlagGoal"); }

}  // namespace jf
