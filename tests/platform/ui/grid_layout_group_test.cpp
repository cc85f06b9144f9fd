// Grids of controls: cells in rows, the block placed by its alignment, inactive children left
// out, and a grid of fixed columns keeping its width with fewer cells.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/ui/grid_layout_group.hpp"
#include "platform/ui/ui_fixture.hpp"
#include "support/case_names.hpp"

namespace jf {
namespace {

struct GridCase {
    const char* title;
    int cells;
    int columns;
    TextAnchor alignment;
    std::vector<Vec2> centres;  // of the first, the second and the last cell, from the grid's centre
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.title; }

class GridLayout : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridLayout, PlacesActiveChildrenInRowsOfCells) {
    const GridCase& c = GetParam();
    testing::UiScene ui;
    // A 400 x 300 grid in the middle of the screen, cells of 100 x 50 with gaps of 10 x 20.
    GameObject& grid = ui.AddImage("Grid", {640, 360}, {400, 300});
    auto& layout = grid.AddComponent<GridLayoutGroup>();
    layout.cellSize = {100, 50};
    layout.spacing = {10, 20};
    layout.constraintCount = c.columns;
    layout.childAlignment = c.alignment;
    std::vector<GameObject*> cells;
    for (int i = 0; i < c.cells; ++i) cells.push_back(&ui.AddImage("Cell", {0, 0}, {10, 10}, &grid));
    GameObject& hidden = ui.AddImage("Hidden", {0, 0}, {10, 10}, &grid);
    hidden.SetActive(false);
    hidden.transform().SetSiblingIndex(1);
    ui.scene.System<UiSystem>().Layout();
    auto centre = [&](GameObject& go) { return go.transform().localPosition().xy(); };
    EXPECT_EQ(cells[0]->GetComponent<RectTransform>()->sizeDelta, (Vec2{100, 50}));
    std::vector<Vec2> got{centre(*cells[0]), centre(*cells[1]), centre(*cells.back())};
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, c.centres[i].x, 1e-3f) << i;
        EXPECT_NEAR(got[i].y, c.centres[i].y, 1e-3f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridLayout,
    ::testing::Values(
        // Three columns 320 wide at the top, centred: first cell at x -110, rows 70 apart.
        GridCase{"upper_center", 7, 3, TextAnchor::UpperCenter, {{-110, 125}, {0, 125}, {-110, -15}}},
        // Fewer cells than columns still leave them where a full row has them.
        GridCase{"upper_center_one_short_row", 2, 3, TextAnchor::UpperCenter, {{-110, 125}, {0, 125}, {0, 125}}},
        // One row running off to the right from the upper left.
        GridCase{"one_row_upper_left", 5, 0, TextAnchor::UpperLeft, {{-150, 125}, {-40, 125}, {290, 125}}},
        // Two rows 120 high in the middle: the top row's centre 35 above the grid's centre.
        GridCase{"middle_center", 4, 2, TextAnchor::MiddleCenter, {{-55, 35}, {55, 35}, {55, -35}}}),
    testing::ByTitle{});

}  // namespace
}  // namespace jf
