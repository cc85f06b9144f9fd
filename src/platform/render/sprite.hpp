#pragma once
// Sprites: named areas of an atlas page with their size in art units and their pivot.

#include <memory>
#include <string>

#include "platform/engine/math.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/texture.hpp"

namespace jf {

/// World art is drawn at this many art units per world unit.
inline constexpr float kArtUnitsPerWorldUnit = 100.0f;

/// A picture cut from an atlas page. World sprites measure `unitSize` / 100 world units; UI
/// sprites measure `unitSize` canvas units at native size.
struct Sprite {
    std::string name;        ///< "folder/name", as found in the atlas
    TextureRef texture;      ///< the atlas page
    Rect area;               ///< the area on the page in pixels (y down from the page's top)
    Vec2 unitSize;           ///< the size in art units (the SVG's units)
    Vec2 pivot{0.5f, 0.5f};  ///< the sprite's origin as a fraction of its size, (0, 0) bottom left

    /// The size in world units.
    Vec2 worldSize() const { return unitSize / kArtUnitsPerWorldUnit; }
    /// The rectangle the sprite covers in its own world-unit space, around its pivot.
    Rect worldRect() const {
        Vec2 s = worldSize();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
};

/// A shared, immutable sprite.
using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace jf
