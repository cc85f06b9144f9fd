#pragma once
// The content check behind `jestfall --check-content [DIR]`: every scene, template, level,
// skeleton and the physics layers of a content folder are read and checked exactly as the game
// would load them.

#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/registry.hpp"

namespace jf {

/// Checks every template (prefabs/), level (levels/level_NN.tmj, numbered from 1 without gaps),
/// scene (scenes/), skeleton (skeletons/) and the physics layers (config/physics_layers.json,
/// when there is one) under `dir`; returns every problem found.
std::vector<ContentError> CheckContent(const std::filesystem::path& dir, const Registry& registry);

/// Runs the check and prints one line per problem and a summary to `out`; returns the exit
/// code of the command: 0 when the content is sound, 1 otherwise.
int RunContentCheck(const std::filesystem::path& dir, const Registry& registry, std::ostream& out);

}  // namespace jf
