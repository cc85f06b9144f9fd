// The tricks of the shipped levels really fire: each case plays the start of a level the way a
// first-time player would (the solution replay, cut short or with one jump moved) and looks at
// what the player meets: the floor gone, the brick vanished, the gravity upside down, an
// invisible wall, a stone flown down as a step, and mostly a death.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "level_objects/head_hit_blocks.hpp"
#include "platform/physics/collider_2d.hpp"
#include "support/level_fixture.hpp"
#include "support/level_tricks.hpp"

namespace jf::test {
namespace {

using testing::LevelFixture;

using Trick = testing::LevelTrickCase;

// A name that is misspelt or was never in the level also reads as gone, so the cases for Trapdoor,
// LooseGround and CrumblingStone first expect the object to be there.
bool Present(LevelFixture& f, const char* name) { return f.scene->Find(name) != nullptr; }
// Below zero the player falls upwards; the level 6 cases test only the sign, not the strength.
float GravityScale(LevelFixture& f) { return f.body().gravityScale; }

// Counts the bricks whose own box collider is switched off, which is what lets the player through.
// A brick without such a collider is passed over rather than counted as open.
int SplitBricksOpen(LevelFixture& f) {
    int open = 0;
    for (BoxSplit* split : f.scene->FindObjectsOfType<BoxSplit>())
        if (auto* box = split->gameObject().GetComponent<BoxCollider2D>(); box && !box->enabled()) ++open;
    return open;
}

// Scripts within a level share their opening, so retiming an early jump means retiming each later
// case too. The last jump picks the trick: in level 5, after the same five taps, one at 5.94 meets
// the hidden block and one at 5.62 reaches the invisible wall.
const Trick kTricks[] = {
    {"box_over_odd_ground_drops_the_floor", 4,
     [](LevelFixture& f) { EXPECT_TRUE(Present(f, "Trapdoor")); },
     "0.20 down Right\n0.59 tap Space\n1.29 tap Space\n2.69 tap Space",
     [](LevelFixture& f) { return !Present(f, "Trapdoor") && f.feet().y < 1.0f; }, true},
    {"money_bag_takes_the_ground_away", 4,
     [](LevelFixture& f) { EXPECT_TRUE(Present(f, "LooseGround")); },
     "0.20 down Right\n0.59 tap Space\n1.29 tap Space\n3.69 tap Space",
     [](LevelFixture& f) { return !Present(f, "MoneyBag") && !Present(f, "LooseGround") && f.feet().y < 1.0f; }, true},
    {"bridge_middle_is_only_painted", 5,
     [](LevelFixture& f) { EXPECT_EQ(f.scene->FindObjectsOfType<BoxFake>().size(), 3u); },
     "0.20 down Right\n0.59 tap Space",
     [](LevelFixture& f) {
         // One picture fewer than the three at the start shows that a piece went; the range 25 to
         // 28 ties the fall to the bridge and not to another pit.
         return f.scene->FindObjectsOfType<BoxFake>().size() < 3u && f.feet().x > 25.0f && f.feet().x < 28.0f &&
                f.feet().y < 1.0f;
     },
     true},
    {"second_stepping_stone_crumbles", 5,
     [](LevelFixture& f) { EXPECT_TRUE(Present(f, "CrumblingStone")); },
     "0.20 down Right\n0.59 tap Space\n2.20 tap Space\n3.81 tap Space",
     [](LevelFixture& f) { return !Present(f, "CrumblingStone") && Present(f, "HonestStone") && f.feet().y < 1.0f; },
     true},
    {"hidden_block_over_the_edge_stops_the_jump", 5,
     [](LevelFixture& f) {
         // A trigger stops nobody, so finding the block solid at the end shows that the jump
         // changed it.
         EXPECT_TRUE(f.scene->Find("HiddenBlock")->GetComponent<BoxCollider2D>()->isTrigger);
     },
     "0.20 down Right\n0.59 tap Space\n2.20 tap Space\n3.42 tap Space\n4.35 tap Space\n5.94 tap Space",
     [](LevelFixture& f) {
         GameObject* block = f.scene->Find("HiddenBlock");
         // Solid alone is not enough: the block's first child must show as well, so the order of
         // its children matters here.
         return block && !block->GetComponent<BoxCollider2D>()->isTrigger &&
                block->transform().GetChild(0).gameObject().activeSelf() && f.feet().y < 1.0f;
     },
     true},
    {"invisible_wall_stops_the_run", 5, nullptr,
     "0.20 down Right\n0.59 tap Space\n2.20 tap Space\n3.42 tap Space\n4.35 tap Space\n5.62 tap Space",
     [](LevelFixture& f) {
         // The script never lets go of Right, so a speed of exactly zero means something blocks
         // the way, and feet at 2.0 mean he stands on the ground.
         return f.feet().x > 73.0f && f.feet().x < 74.0f && f.body().velocity.x == 0.0f && f.feet().y == 2.0f;
     },
     false},
    {"coin_row_leads_into_a_gravity_switch", 6, nullptr, "0.20 down Right\n1.54 tap Space",
     [](LevelFixture& f) { return GravityScale(f) < 0.0f && f.feet().y > 10.0f; }, true},
    {"switch_box_puts_the_player_on_the_ceiling", 6, nullptr, "0.20 down Right\n3.29 tap Space",
     [](LevelFixture& f) {
         // Zero vertical speed tells resting at 9.0 from flying past it; the next case plays the
         // same script on until the feet pass 10.
         return GravityScale(f) < 0.0f && std::abs(f.feet().y - 9.0f) < 0.05f && f.body().velocity.y == 0.0f;
     },
     false},
    {"ceiling_bricks_split_under_the_feet", 6, nullptr, "0.20 down Right\n3.29 tap Space",
     [](LevelFixture& f) { return SplitBricksOpen(f) > 0 && GravityScale(f) < 0.0f && f.feet().y > 10.0f; }, true},
    {"bumped_stone_flies_down_into_the_pit", 6,
     [](LevelFixture& f) { EXPECT_NEAR(f.scene->Find("FlyingStone")->transform().position().y, 5.5f, 1e-4f); },
     "0.20 down Right\n3.29 tap Space\n4.34 tap Space\n7.29 up Right\n7.35 tap Space",
     [](LevelFixture& f) {
         // The stone starts at height 5.5, so ending at 1.5 is a drop of 4 units.
         const Vec3 stone = f.scene->Find("FlyingStone")->transform().position();
         return std::abs(stone.x - 82.0f) < 1e-3f && std::abs(stone.y - 1.5f) < 1e-3f;
     },
     false},
};

class LevelTrick : public ::testing::TestWithParam<Trick> {};

TEST_P(LevelTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

// GoogleTest wants unique names of letters, digits and underscores, which the rows' names keep to.
INSTANTIATE_TEST_SUITE_P(Shipped, LevelTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

}  // namespace
}  // namespace jf::test
