#pragma once
// Every component of the game, as scene, template and level files name it.

namespace jf {

class Registry;

/// The managers, the progress record and the character components.
void RegisterCore(Registry& registry);
/// Hazards, projectiles and spawners.
void RegisterHazardsProjectilesSpawners(Registry& registry);
/// The screens.
void RegisterScreens(Registry& registry);

/// All of the game's families (the engine's own components are registered separately).
void RegisterGameComponents(Registry& registry);

}  // namespace jf
