#pragma once
// Sprites: named areas of an atlas page with their size in art units and their pivot.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/texture.hpp"

namespace jf {

/// World art is drawn at this many art units per world unit.
inline constexpr float kArtUnitsPerWorldUnit = 100.0f;

/// One rasterisation of a sprite: the page it is on and its area there in pixels.
struct SpriteImage {
    const Texture* texture = nullptr;  ///< the page (kept alive by the sprite)
    Rect area;                         ///< the area on the page (y down from the page's top)
    float scale = 1.0f;                ///< pixels per art unit it was rasterised at
    bool opaque = false;               ///< every pixel opaque: drawn without blending
};

/// The scales (pixels per art unit) one atlas was rasterised at, with the pages of each, and
/// the one its sprites are drawn from. The first draw after a start or after `ChooseAgain`
/// chooses the scale nearest to what it needs; every sprite of the atlas then comes from that
/// scale until the window changes, so an atlas keeps the pages of one scale in memory, and
/// sprites at their natural size are copied pixel for pixel.
class AtlasScales {
public:
    /// `scales[i]` has the pages `pages[i]`; the first is the atlas's main scale.
    AtlasScales(std::vector<float> scales, std::vector<std::vector<TextureRef>> pages);

    /// The index of the scale to draw from: the one chosen since the last `ChooseAgain`, else
    /// (now chosen) the one nearest `pixelsPerArtUnit` on a ratio scale, the larger on a tie.
    /// Choosing another scale than before lets go of the pages of the earlier one.
    std::size_t Choose(float pixelsPerArtUnit) const;
    /// Makes the next draw choose again (the window's size changed).
    void ChooseAgain() const { current = -1; }
    /// The chosen index, or -1 while none is.
    int chosen() const { return current; }
    /// The scales, main one first.
    const std::vector<float>& values() const { return scales; }
    /// The pages of the scale at `index`.
    const std::vector<TextureRef>& pagesOf(std::size_t index) const { return pages[index]; }
    /// The index of the scale nearest to `pixelsPerArtUnit` (see `Choose`).
    std::size_t Nearest(float pixelsPerArtUnit) const;

private:
    std::vector<float> scales;
    std::vector<std::vector<TextureRef>> pages;
    mutable int current = -1;
    mutable int previous = -1;
};

/// A picture cut from an atlas page. World sprites measure `unitSize` / 100 world units; UI
/// sprites measure `unitSize` canvas units at native size.
struct Sprite {
    std::string name;        ///< "folder/name", as found in the atlas
    TextureRef texture;      ///< the atlas page at the atlas's main scale
    Rect area;               ///< the area on the page in pixels (y down from the page's top)
    Vec2 unitSize;           ///< the size in art units (the SVG's units)
    Vec2 pivot{0.5f, 0.5f};  ///< the sprite's origin as a fraction of its size, (0, 0) bottom left
    bool opaque = false;     ///< every pixel of `area` is opaque (the atlas says so)
    /// The atlas's scales when it has more than one; `images[i]` is the sprite at scale i
    /// (`images[0]` is `texture` and `area`). Empty for sprites made by code.
    std::shared_ptr<const AtlasScales> scales;
    std::vector<SpriteImage> images;  ///< one per scale of `scales`

    /// The rasterisation to draw when `pixelsPerArtUnit` screen pixels show one art unit:
    /// the atlas's chosen scale (see `AtlasScales::Choose`), or `texture` and `area`.
    SpriteImage ImageFor(float pixelsPerArtUnit) const {
        if (!scales || images.empty()) return {texture.get(), area, unitSize.x > 0 ? area.width / unitSize.x : 1.0f, opaque};
        return images[scales->Choose(pixelsPerArtUnit)];
    }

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
