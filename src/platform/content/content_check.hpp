#pragma once
// The content check behind `jestfall --check-content [DIR]`: every scene, template, level,
// skeleton and the physics layers of a content folder are read and checked exactly as the game
// would load them, and every level is checked for what makes it playable: it is in the level
// list, has a goal, closes its pits with deadly areas and ships its solution replay.

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/registry.hpp"

namespace jf {

/// An enum field of some component types whose every value some level must use.
struct PlacedValues {
    std::string what;                                ///< what a value is, for messages ("gift type")
    std::vector<const ComponentType*> components;    ///< the component types that carry the field
    std::string field;                               ///< the field's name (an enum of the registry)
};

/// What the game asks of its levels: the components the level checks look for. The game
/// fills it in; the content check knows no game component by itself.
struct LevelRules {
    std::string listScene;                           ///< the scene holding the level list ("game")
    const ComponentType* listComponent = nullptr;    ///< the component holding the level list
    std::string listField;                           ///< its field of level templates: entry i is level i + 1
    std::vector<const ComponentType*> goals;         ///< a level needs an object whose template carries one
    std::vector<const ComponentType*> deadlyAreas;   ///< an object whose template carries one closes a pit
    /// Every class that some level must use: an object of a level carries it, or a template that a
    /// field of such an object names (to any depth), or `brings` says an object brings it in.
    std::vector<const ComponentType*> placedClasses;
    /// Enum fields whose every value some level's objects (as above) must use.
    std::vector<PlacedValues> placedValues;
    /// Calls `use` with each class that component `c` of a level brings into play beyond its own
    /// object and templates (a level's enemy that works with a class of the screens); may be empty.
    std::function<void(const Component& c, const std::function<void(const ComponentType*)>& use)> brings;
};

/// Checks every template (prefabs/), level (levels/level_NN.tmj, numbered from 1 without gaps),
/// scene (scenes/), skeleton (skeletons/), the physics layer table (config/physics_layers.json),
/// the advertising settings (config/ads.json, when there) and the store page (config/store.json,
/// when there) under `dir`, and every level by `rules`; returns every problem found, each once.
///
/// A pit is a column of the map whose bottom cell is not solid ground (tiles of solid layers)
/// and that the open air above the map reaches; it is closed when deadly areas reaching below
/// the column's lowest ground cover its whole width.
///
/// A class of `rules.placedClasses`, or a value of `rules.placedValues`, that no level uses is
/// reported once, at the levels folder, by name; this is judged only when nothing else is wrong
/// (a file that does not load hides what it uses).
std::vector<ContentError> CheckContent(const std::filesystem::path& dir, const Registry& registry, const LevelRules& rules);

/// Runs the check and prints one line per problem and a summary to `out`; returns the exit
/// code of the command: 0 when the content is sound, 1 otherwise.
int RunContentCheck(const std::filesystem::path& dir, const Registry& registry, const LevelRules& rules, std::ostream& out);

}  // namespace jf
