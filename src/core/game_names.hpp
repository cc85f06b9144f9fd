#pragma once
// The tags and object names that game code compares. Templates and levels set them; code tests
// them only through these constants, so a renamed tag is renamed in one place.

#include <string_view>

#include "platform/content/tilemap.hpp"

namespace jf {

/// Tags of scene objects (`GameObject::tag`, `CompareTag`).
namespace tags {
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kGround = "Ground";
inline constexpr std::string_view kMushroom = "Mushroom";
inline constexpr std::string_view kBird = "Bird";
inline constexpr std::string_view kBomb = "Bomb";
inline constexpr std::string_view kBarMove = "BarMove";
inline constexpr std::string_view kInvisibleCoat = "InvisibleCoat";
inline constexpr std::string_view kAreaDie = "AreaDie";
inline constexpr std::string_view kSwitchBoxGravity = "SwitchBoxGravity";
}  // namespace tags

/// Names of scene objects (`GameObject::name`).
namespace names {
/// The object holding a level's tiles.
inline constexpr std::string_view kTilemap = kTilemapObjectName;
}  // namespace names

}  // namespace jf
