/*
 * Looks up, outlines, collides and draws a level's tile grid. TraceOutlines turns solid cells into
 * closed loops in cell units; Awake scales the loops in `outlines` by the cell size and gives each
 * to a chain collider. OnEnable and OnDisable enter the map in the render system and take it out
 * again. Draw resolves the sprite names on its first call, then reads the cells in view through
 * CellAt.
 */
#include "platform/content/tilemap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/render/sprite_atlas.hpp"

#include <array>

namespace jf {

// Anything outside the grid or the layer list reads as empty, and so does a cell missing from a
// `cells` list shorter than width * height. In a map 10 wide, cell (3, 2) is entry 23.
int Tilemap::CellAt(int layer, int x, int y) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size()) || x < 0 || y < 0 || x >= width || y >= height) return -1;
    const auto& cells = layers[static_cast<std::size_t>(layer)].cells;
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    return i < cells.size() ? cells[i] : -1;
}

namespace {

// One side of a cell, one unit long: either dx or dy is 0 and the other is 1 or -1. `used` marks
// the edge as taken by a loop, so no edge is walked twice.
struct Edge {
    int from;   // vertex index
    int to;
    int dx, dy;
    bool used = false;
};

}  // namespace

std::vector<std::vector<Vec2>> TraceOutlines(const std::vector<bool>& solid, int width, int height) {
    std::vector<std::vector<Vec2>> loops;
    // Vertex numbers are ints: a grid too large for them (or for `solid`) has no outlines.
    if (width <= 0 || height <= 0 || static_cast<long long>(width + 1LL) * (height + 1LL) > std::numeric_limits<int>::max() ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > solid.size())
        return loops;
    // Outside the grid counts as air, so ground at the border gets edges there too and every loop
    // closes.
    auto isSolid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               solid[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    // A row of cells has one more vertex than cells. With width 3 the stride is 4, so vertex (2,
    // 1) is number 6, and 6 % 4 and 6 / 4 give back 2 and 1.
    const int stride = width + 1;
    auto vertex = [stride](int x, int y) { return y * stride + x; };

    // Every cell side between ground and air, directed so that the ground lies on its left.
    std::vector<Edge> edges;
    // Two slots are enough: a vertex starts two edges only where two solid cells meet diagonally
    // with air in the other two, and otherwise one or none. -1 marks a free slot.
    std::vector<std::array<int, 2>> outgoing(static_cast<std::size_t>(stride * (height + 1)), {-1, -1});
    auto add = [&](int x0, int y0, int x1, int y1) {
        const int index = static_cast<int>(edges.size());
        edges.push_back({vertex(x0, y0), vertex(x1, y1), x1 - x0, y1 - y0});
        auto& slot = outgoing[static_cast<std::size_t>(vertex(x0, y0))];
        (slot[0] < 0 ? slot[0] : slot[1]) = index;
    };
    // The sides run bottom to the right, right side up, top to the left, left side down, which is
    // counter-clockwise with y pointing up. A side shared by two solid cells is never added, so
    // only the border of the ground remains.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!isSolid(x, y)) continue;
            if (!isSolid(x, y - 1)) add(x, y, x + 1, y);
            if (!isSolid(x + 1, y)) add(x + 1, y, x + 1, y + 1);
            if (!isSolid(x, y + 1)) add(x + 1, y + 1, x, y + 1);
            if (!isSolid(x - 1, y)) add(x, y + 1, x, y);
        }
    }

    // Each pass follows one loop from the first edge not yet taken until no free edge leads on.
    // Holes are found in the same way as outer borders.
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (edges[first].used) continue;
        std::vector<int> path;   // edge indices of the loop
        int current = static_cast<int>(first);
        while (current >= 0 && !edges[static_cast<std::size_t>(current)].used) {
            Edge& e = edges[static_cast<std::size_t>(current)];
            e.used = true;
            path.push_back(current);
            // Where two loops touch at a corner, turn towards the ground (left), which keeps
            // each loop around its own cells.
            const auto& options = outgoing[static_cast<std::size_t>(e.to)];
            int next = -1;
            for (int candidate : options) {
                if (candidate < 0 || edges[static_cast<std::size_t>(candidate)].used) continue;
                const Edge& c = edges[static_cast<std::size_t>(candidate)];
                // Turning (dx, dy) left by 90 degrees gives (-dy, dx): after going right (1, 0),
                // left is up (0, 1). A lone candidate is taken whichever way it turns.
                const bool leftTurn = c.dx == -e.dy && c.dy == e.dx;
                if (next < 0 || leftTurn) next = candidate;
            }
            current = next;
        }
        // Keep only the corners: a vertex where the direction changes.
        std::vector<Vec2> loop;
        const std::size_t n = path.size();
        // The predecessor wraps round, so the starting vertex is tested like the others. A solid
        // row of three cells has eight edges but yields only (0,0), (3,0), (3,1), (0,1).
        for (std::size_t i = 0; i < n; ++i) {
            const Edge& in = edges[static_cast<std::size_t>(path[(i + n - 1) % n])];
            const Edge& out = edges[static_cast<std::size_t>(path[i])];
            if (in.dx == out.dx && in.dy == out.dy) continue;
            loop.push_back({static_cast<float>(out.from % stride), static_cast<float>(out.from / stride)});
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

// The private sprite cache is not registered, as Draw fills it from `sprites`.
void RegisterContentComponents(Registry& registry) {
    registry.Struct<TilemapLayer>("TilemapLayer")
        .Field("name", &TilemapLayer::name)
        .Field("sortingOrder", &TilemapLayer::sortingOrder)
        .Field("solid", &TilemapLayer::solid)
        .Field("cells", &TilemapLayer::cells);
    registry.Component<Tilemap>("Tilemap")
        .Field("cellSize", &Tilemap::cellSize)
        .Field("width", &Tilemap::width)
        .Field("height", &Tilemap::height)
        .Field("sprites", &Tilemap::sprites)
        .Field("layers", &Tilemap::layers)
        .Field("outlines", &Tilemap::outlines);
}

void Tilemap::Awake() {
    for (const std::vector<Vec2>& outline : outlines) {
        // Fewer than three points enclose no area, so such an outline gets no collider.
        if (outline.size() < 3) continue;
        auto& chain = gameObject().AddComponent<ChainCollider2D>();
        chain.points.clear();
        // Outline points count cells: with a cell size of 0.5, point (4, 2) lands at (2, 1). This
        // happens once, so later changes to `outlines` or `cellSize` do not move the colliders.
        for (Vec2 p : outline) chain.points.push_back({p.x * cellSize.x, p.y * cellSize.y});
        chain.loop = true;
    }
}

void Tilemap::OnEnable() { scene().System<RenderSystem>().Add(*this); }

void Tilemap::OnDisable() {
    // The result is checked, so disabling also works in a scene that has no render system.
    if (RenderSystem* render = scene().FindSystem<RenderSystem>()) render->Remove(*this);
}

// This one value places the whole map among the other drawables; inside the map, Draw goes by the
// order of `layers`. A map without layers reports 0.
int Tilemap::SortingOrder() const { return layers.empty() ? 0 : layers.front().sortingOrder; }

void Tilemap::Draw(WorldDrawContext& context) {
    if (!spritesLooked) {
        // Set before the lookup so that a missing sprite is logged once, not every frame. Names
        // changed after the first draw are not looked up again, and without a Sprites service all
        // entries stay empty.
        spritesLooked = true;
        Sprites* registry = scene().Service<Sprites>();
        tileSprites.resize(sprites.size());
        for (std::size_t i = 0; i < sprites.size() && registry; ++i) {
            std::string error;
            tileSprites[i] = registry->Find(sprites[i], &error);
            if (!tileSprites[i]) Log::Error(gameObject().name + ": Tilemap tile " + std::to_string(i) + ": " + error);
        }
    }
    // Cells without a size, or a size from a broken file, draw nothing.
    if (!(cellSize.x > 0.0f && cellSize.y > 0.0f && std::isfinite(cellSize.x) && std::isfinite(cellSize.y))) return;
    Affine2D toWorld = transform().LocalToWorld();
    // The cells the camera can see (the map is not turned, so a box test is enough).
    Rect view = context.visibleArea();
    Affine2D toLocal = toWorld.Inverse();
    Vec3 a = toLocal.Apply({view.x, view.y, 0});
    Vec3 b = toLocal.Apply({view.xMax(), view.yMax(), 0});
    // Clamped before the conversion to int, which a far-away or degenerate view would overflow.
    auto cellOf = [](float v, float size, int count) {
        const double c = std::floor(static_cast<double>(v) / static_cast<double>(size));
        // One past the last cell, or -2 on the low side, is far enough to count as outside. The
        // cap on `count` leaves room for the + 1 here and the caller's + 1 without passing the int
        // maximum.
        const double last = static_cast<double>(std::clamp(count, 0, std::numeric_limits<int>::max() - 2)) + 1.0;
        return static_cast<int>(std::clamp(std::isnan(c) ? 0.0 : c, -2.0, last));
    };
    // Min and max are needed because a mirrored transform can swap the corners. One extra cell is
    // added per side, then cut to the grid: a view from 3.2 to 8.7 with cells of size 1 covers 3
    // to 8 and draws 2 to 9.
    int x0 = std::max(0, cellOf(std::min(a.x, b.x), cellSize.x, width) - 1);
    int x1 = std::min(width - 1, cellOf(std::max(a.x, b.x), cellSize.x, width) + 1);
    int y0 = std::max(0, cellOf(std::min(a.y, b.y), cellSize.y, height) - 1);
    int y1 = std::min(height - 1, cellOf(std::max(a.y, b.y), cellSize.y, height) + 1);
    for (int layer = 0; layer < static_cast<int>(layers.size()); ++layer) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                int cell = CellAt(layer, x, y);
                // Has to come before the masks: -1 has all bits set and would read as a tile with
                // every flip. Real cells stay positive because the flip bits lie below the sign
                // bit.
                if (cell < 0) continue;
                auto tile = static_cast<std::size_t>(cell & TilemapLayer::kTileMask);
                if (tile >= tileSprites.size() || !tileSprites[tile]) continue;
                const Sprite& sprite = *tileSprites[tile];
                Vec2 size = sprite.worldSize();
                // The cell size is divided by these below. A sprite 2 units wide in a cell 1 unit
                // wide is scaled by 0.5.
                if (size.x <= 0.0f || size.y <= 0.0f) continue;
                // Each picture fills its cell, whatever its own size.
                Affine2D cellPlace = Affine2D::TRS({(static_cast<float>(x) + 0.5f) * cellSize.x, (static_cast<float>(y) + 0.5f) * cellSize.y, 0},
                                                   (cell & TilemapLayer::kFlipDiagonal) ? 90.0f : 0.0f,
                                                   {cellSize.x / size.x, cellSize.y / size.y, 1});
                // Cancels the sprite's pivot so that the picture's centre sits on the cell's
                // centre: with pivot (0, 0) and size 1 it moves by -0.5 both ways. It is the
                // rightmost factor below, so it applies before scaling and turning.
                Affine2D centred = Affine2D::TRS({(sprite.pivot.x - 0.5f) * size.x, (sprite.pivot.y - 0.5f) * size.y, 0}, 0, {1, 1, 1});
                context.DrawSprite(sprite, toWorld * cellPlace * centred, Color::White(),
                                   (cell & TilemapLayer::kFlipX) != 0, (cell & TilemapLayer::kFlipY) != 0);
            }
        }
    }
}

}  // namespace jf
