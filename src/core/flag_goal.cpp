#include "core/flag_goal.hpp"

#include "core/player_controller.hpp"

namespace jf {

void FlagGoal::Activation() {
    if (PlayerController* player = PlayerController::Instance()) player->ShowWinPanel();
}

}  // namespace jf
