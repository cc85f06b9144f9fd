#include "platform/ui/grid_layout_group.hpp"

#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/ui/rect_transform.hpp"

namespace jf {

void GridLayoutGroup::Arrange() {
    auto* own = gameObject().GetComponent<RectTransform>();
    if (!own) return;
    std::vector<RectTransform*> cells;
    for (Transform* child : transform().children())
        if (child->gameObject().activeSelf())
            if (auto* rt = child->gameObject().GetComponent<RectTransform>()) cells.push_back(rt);
    if (cells.empty()) return;
    int count = static_cast<int>(cells.size());
    // A grid of fixed columns keeps its width when it holds fewer cells, so they stay put.
    int columns = constraintCount > 0 ? constraintCount : count;
    int rows = (count + columns - 1) / columns;
    Vec2 block{columns * cellSize.x + (columns - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y};
    Rect r = own->rect();
    int alignment = static_cast<int>(childAlignment);
    float across = (alignment % 3) * 0.5f;   // 0 left, 0.5 centre, 1 right
    float down = (alignment / 3) * 0.5f;     // 0 top, 0.5 middle, 1 bottom
    // Offsets of the block's top-left corner from the rectangle's top-left corner.
    float left = alignment % 3 == 0 ? 0.0f : (r.width - block.x) * across;
    float top = alignment / 3 == 0 ? 0.0f : (r.height - block.y) * down;
    for (int i = 0; i < count; ++i) {
        RectTransform& cell = *cells[static_cast<std::size_t>(i)];
        int column = i % columns, row = i / columns;
        cell.anchorMin = cell.anchorMax = {0.0f, 1.0f};
        cell.sizeDelta = cellSize;
        float x = left + column * (cellSize.x + spacing.x) + cell.pivot.x * cellSize.x;
        float y = top + row * (cellSize.y + spacing.y) + (1.0f - cell.pivot.y) * cellSize.y;
        cell.SetAnchoredPosition({x, -y});
    }
}

}  // namespace jf
