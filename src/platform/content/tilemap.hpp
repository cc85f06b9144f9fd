#pragma once
// The ground of a level: the tile grid of a Tiled map as data that the renderer draws and the
// physics module turns into chain colliders, and the tracing of solid tiles into outlines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/registry.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

/// One tile layer of a tilemap, bottom row first.
struct TilemapLayer {
    /// Set on a cell when the tile is mirrored horizontally.
    static constexpr std::int32_t kFlipX = 1 << 29;
    /// Set on a cell when the tile is mirrored vertically.
    static constexpr std::int32_t kFlipY = 1 << 28;
    /// Set on a cell when the tile is mirrored across its diagonal (turned by 90 degrees).
    static constexpr std::int32_t kFlipDiagonal = 1 << 27;
    /// The bits of a cell that hold the tile (an index into `Tilemap::sprites`).
    static constexpr std::int32_t kTileMask = (1 << 27) - 1;

    std::string name;               ///< the layer's name in the map
    int sortingOrder = 0;           ///< draw order: higher layers draw in front
    bool solid = true;              ///< whether its tiles count as ground for the outlines
    std::vector<int> cells;         ///< width * height cells, row 0 at the bottom; -1 is empty
};
template <>
inline constexpr bool kFieldStruct<TilemapLayer> = true;

/// The name of the object that holds a level map's tiles.
inline constexpr std::string_view kTilemapObjectName = "Tilemap";

/// The tiles of a level map (on the object named "Tilemap", layer "Ground"). Cell (x, y)
/// covers the square from (x, y) to (x + 1, y + 1) times `cellSize` in the object's space.
/// When it wakes, the tilemap adds one looped chain collider per outline to its object (the
/// level's solid ground) and draws its tiles among the world's sprites, each layer at its own
/// sorting order.
class Tilemap final : public Component, public IWorldDrawable {
public:
    Vec2 cellSize{1, 1};                          ///< world units per cell
    int width = 0;                                ///< cells per row
    int height = 0;                               ///< rows
    std::vector<std::string> sprites;             ///< sprite names by tile index
    std::vector<TilemapLayer> layers;             ///< tile layers, back to front
    /// Closed loops around the union of solid tiles, in the object's space: each traced with
    /// the ground on its left (counter-clockwise around ground, clockwise around holes), so
    /// the right-hand normals point out of the ground, the side chain colliders collide on.
    std::vector<std::vector<Vec2>> outlines;

    /// The cell value of `layer` at (x, y): a tile index with flip bits, or -1.
    int CellAt(int layer, int x, int y) const;

    /// Behind most things: the ground is drawn at the first layer's sorting order.
    int SortingOrder() const override;
    /// Draws the visible tiles of every layer with pictures from the scene's `Sprites`.
    void Draw(WorldDrawContext& context) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<SpriteRef> tileSprites;   // by tile index, looked up on first draw
    bool spritesLooked = false;
};

/// Traces the outline loops of the solid cells of a width * height grid (row 0 at the bottom,
/// `solid[y * width + x]`), merging straight runs, in cell units. Cells touching only at a
/// corner get separate loops.
std::vector<std::vector<Vec2>> TraceOutlines(const std::vector<bool>& solid, int width, int height);

/// Registers the content module's own component types (`Tilemap`) and value kinds.
void RegisterContentComponents(Registry& registry);

}  // namespace jf
