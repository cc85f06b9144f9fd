#pragma once
// The Tiled project file of the level maps. It declares, from the registry, every enum and
// every component and struct type as Tiled custom property types (classes with their fields
// and defaults), so that the editor offers the fields when a designer adds a class-typed
// property named after a component (or types a field's name), and an object types file with
// every template name, so that the editor offers them as object classes.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/field_codec.hpp"
#include "platform/content/registry.hpp"

namespace jf {

/// The project file's JSON: property types for every enum, struct and component type.
Json TiledProjectJson(const Registry& registry, const std::string& objectTypesFile = "objecttypes.json");

/// The object types file's JSON: one object type per template name.
Json TiledObjectTypesJson(const std::vector<std::string>& templateNames);

/// Writes the project file at `projectFile` and, beside it, the object types file listing
/// `templateNames`; false with `error` set when a file cannot be written.
bool WriteTiledProject(const Registry& registry, const std::filesystem::path& projectFile,
                       const std::vector<std::string>& templateNames, std::string* error = nullptr);

}  // namespace jf
