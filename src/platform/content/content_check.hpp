#pragma once
// The content check behind `jestfall --check-content [DIR]`: every scene, template, level,
// skeleton and the physics layers of a content folder are read and checked exactly as the game
// would load them, and every level is checked for what makes it playable: it is in the level
// list, has a goal, closes its pits with deadly areas and ships its solution replay.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/registry.hpp"

namespace jf {

/// What the game asks of its levels: the components the level checks look for. The game
/// fills it in; the content check knows no game component by itself.
struct LevelRules {
    std::string listScene;                           ///< the scene holding the level list ("game")
    const ComponentType* listComponent = nullptr;    ///< the component holding the level list
    std::string listField;                           ///< its field of level templates: entry i is level i + 1
    std::vector<const ComponentType*> goals;         ///< a level needs an object whose template carries one
    std::vector<const ComponentType*> deadlyAreas;   ///< an object whose template carries one closes a pit
};

/// Checks every template (prefabs/), level (levels/level_NN.tmj, numbered from 1 without gaps),
/// scene (scenes/), skeleton (skeletons/), the physics layer table (config/physics_layers.json),
/// the advertising settings (config/ads.json, when there) and the store page (config/store.json,
/// when there) under `dir`, and every level by `rules`; returns every problem found, each once.
///
/// A pit is a column of the map whose bottom cell is not solid ground (tiles of solid layers)
/// and that the open air above the map reaches; it is closed when deadly areas reaching below
/// the column's lowest ground cover its whole width.
std::vector<ContentError> CheckContent(const std::filesystem::path& dir, const Registry& registry, const LevelRules& rules);

/// Runs the check and prints one line per problem and a summary to `out`; returns the exit
/// code of the command: 0 when the content is sound, 1 otherwise.
int RunContentCheck(const std::filesystem::path& dir, const Registry& registry, const LevelRules& rules, std::ostream& out);

}  // namespace jf
