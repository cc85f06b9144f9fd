#pragma once
// Level maps edited with Tiled (JSON maps, `.tmj`, as Tiled 1.8 writes them). A map becomes
// a template document of the same form as a template file, which `Template::Parse` checks
// and builds like any other:
//   - the map's root object is an instance of the template named by the map property
//     "rootTemplate" (default "level_root"); the other map properties override its fields
//     (`MapController`'s fields);
//   - every tile layer goes into one object named "Tilemap" on layer "Ground" carrying a
//     `Tilemap` with the tiles and the outlines of the solid tiles;
//   - every object layer becomes an object holding its map objects; a map object instantiates
//     the template named by its class, at its position, rotation and size, and its custom
//     properties override the template's fields; an object without class is an empty object
//     (a marker that points and paths refer to).
// One tile is one world unit; Tiled's y axis points down and the world's up, so the map's
// bottom-left corner is the world origin.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/registry.hpp"
#include "platform/content/template.hpp"

namespace jf {

/// Where a map comes from and what it may use.
struct TiledMapOptions {
    std::string file;                    ///< the map file, for messages
    std::filesystem::path path;          ///< the map file on disk (tilesets are found beside it)
    std::string name;                    ///< the level's name: the name of the map's root object
    const Registry* registry = nullptr;  ///< field kinds of class-typed properties, the sprite check
    TemplateSource* templates = nullptr; ///< the templates that objects name (their natural sizes)
    std::filesystem::path prefabDir;     ///< file properties pointing into it name templates
};

/// The template name used for a map's root object when the map does not name one.
inline constexpr const char* kDefaultRootTemplate = "level_root";

/// Turns a parsed Tiled map into a template document; nothing (and `errors` appended) when
/// the map cannot be read: an unsupported map kind, a missing tileset, a bad tile or property.
std::optional<Json> ConvertTiledMap(const Json& map, const TiledMapOptions& options, std::vector<ContentError>& errors);

}  // namespace jf
