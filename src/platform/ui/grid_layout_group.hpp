#pragma once
// Grids of UI controls: the children of an object laid out in rows of equal cells.

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/render/font.hpp"

namespace jf {

/// Lays the active children of its object out in cells of `cellSize`, `constraintCount` to a
/// row (0: all in one row), left to right and then downwards. The block of cells sits in the
/// object's rectangle as `childAlignment` says; a block wider than the rectangle runs over it
/// on the far side (an upper-left grid of pages runs off to the right). Inactive children
/// take no cell; a grid of fixed columns is as wide as all of them even when it holds fewer
/// cells. The UI arranges the grid whenever it lays out.
class GridLayoutGroup final : public Component {
public:
    Vec2 cellSize{100.0f, 100.0f};   ///< size of every cell, which each child is given
    Vec2 spacing{0.0f, 0.0f};        ///< gap between cells, across and down
    int constraintCount = 0;         ///< cells in a row; 0 for a single row
    TextAnchor childAlignment = TextAnchor::UpperLeft;  ///< where the block sits in the rectangle

    /// Places the children now. Called by the UI.
    void Arrange();
};

}  // namespace jf
