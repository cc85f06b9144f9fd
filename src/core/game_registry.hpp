#pragma once
// Every component of the game, as scene, template and level files name it. Each family file
// registers its own classes (and the enums and structs of their fields) in the function declared
// here for it; `RegisterGameComponents` only calls them in turn.

#include <string_view>

namespace jf {

class Registry;

/// The registry group of every class of the level-object families (`Registry::Group`).
inline constexpr std::string_view kLevelObjectGroup = "level objects";

// The managers, the progress record and the characters (src/core/).
void RegisterUserConfig(Registry& registry);
void RegisterGameManager(Registry& registry);
void RegisterMapManager(Registry& registry);
void RegisterMapController(Registry& registry);
void RegisterPlayerController(Registry& registry);
void RegisterCharacterMovement(Registry& registry);
void RegisterCharacterInteract(Registry& registry);
void RegisterCharacterInput(Registry& registry);
void RegisterCharacterView(Registry& registry);
void RegisterFlagGoal(Registry& registry);
/// The enemies and the walking mushroom.
void RegisterEnemies(Registry& registry);

// The level objects (src/level_objects/), one function per family file.
void RegisterHeadHitBlocks(Registry& registry);
void RegisterGroundsAndMovers(Registry& registry);
void RegisterPipesAndExits(Registry& registry);
void RegisterHazardsProjectilesSpawners(Registry& registry);
void RegisterSpikesAndTrolls(Registry& registry);

// The screens (src/screens/).
void RegisterLoadingUI(Registry& registry);
/// The home screen, the level selection with its unlock dialog, and the key counter.
void RegisterHomeAndLevelSelection(Registry& registry);
/// The screen registry, the pressable button and the in-game HUD.
void RegisterScreenRegistryAndHud(Registry& registry);

// The sound manager, the effect manager with its effects and the frame-rate overlay (src/services/).
void RegisterSoundAndEffects(Registry& registry);
/// The link to the analytics and remote-configuration services.
void RegisterAnalyticsManager(Registry& registry);

/// The ad manager and the publisher-services facade (src/services/).
void RegisterAdsAndFacade(Registry& registry);

/// All of the game's families (the engine's own components are registered separately).
void RegisterGameComponents(Registry& registry);

}  // namespace jf
