/*
 * Fills a registry with the game's components by calling each family's register function in turn.
 */
#include "core/game_registry.hpp"

#include <string>

#include "platform/content/registry.hpp"

namespace jf {

void RegisterGameComponents(Registry& r) {
    RegisterUserConfig(r);
    RegisterGameManager(r);
    RegisterMapManager(r);
    RegisterMapController(r);
    RegisterPlayerController(r);
    RegisterCharacterMovement(r);
    RegisterCharacterInteract(r);
    RegisterCharacterInput(r);
    RegisterCharacterView(r);
    RegisterFlagGoal(r);
    RegisterEnemies(r);
    // MapManager::CheckRules walks this group for classes that levels must place, so a family
    // registered inside it comes under that rule.
    r.BeginGroup(std::string(kLevelObjectGroup));
    RegisterHeadHitBlocks(r);
    RegisterGroundsAndMovers(r);
    RegisterPipesAndExits(r);
    RegisterHazardsProjectilesSpawners(r);
    RegisterSpikesAndTrolls(r);
    // The empty name ends the group, keeping the screens and services below out of it.
    r.BeginGroup("");
    RegisterLoadingUI(r);
    RegisterHomeAndLevelSelection(r);
    RegisterScreenRegistryAndHud(r);
    RegisterSoundAndEffects(r);
    RegisterAnalyticsManager(r);
    RegisterAdsAndFacade(r);
}

}  // namespace jf
