// The enemy tricks of the shipped levels really fire: each case plays the start of a level the way
// a first-time player would (the solution replay, cut short or with one jump moved) and looks at
// what the player meets: a walker dropped by a box, a kicked hat that clears the way and comes back, a mushroom that
// takes the jump, a walker that must not be stomped, a giant that crushes the bridge and a walker
// that hops along with the on-screen jump button.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "core/character_input.hpp"
#include "core/character_movement.hpp"
#include "core/enemy_controller.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "support/level_fixture.hpp"
#include "support/level_tricks.hpp"

namespace jf::test {
namespace {

using testing::LevelFixture;

using Trick = testing::LevelTrickCase;

/// The on-screen controls, as a replay names them.
#define HUD "Canvas:InGameUI/Controls/"

EnemyController* Enemy(LevelFixture& f, const char* name) {
    GameObject* go = f.scene->Find(name);
    return go ? go->GetComponent<EnemyController>() : nullptr;
}
std::size_t Bricks(LevelFixture& f) { return f.scene->FindObjectsOfType<BoxBreak>().size(); }
bool CanJump(LevelFixture& f) { return f.player().gameObject().GetComponent<CharacterInput>()->canJump; }
float Y(EnemyController* e) { return e->transform().position().y; }

// Level 7 up to the kick of the hat: stomp the patroller, hop the pit, bump both boxes, stomp the
// hatted walker, step back and run into the resting hat.
#define LEVEL_7_TO_THE_KICK                                                                         \
    "0.20 down Right\n0.40 tap Space\n1.95 tap Space\n2.85 tap Space\n3.50 tap Space\n4.25 up Right\n" \
    "4.40 down Left\n4.60 up Left\n4.80 down Right\n5.00 up Right\n"
// Level 8 up to the giant: run from the first mushroom, hop the pit and the walker, bump the
// second box and step back.
#define LEVEL_8_TO_THE_GIANT \
    "0.20 down Right\n0.70 tap Space\n1.70 tap Space\n3.70 tap Space\n4.05 up Right\n4.10 down Left\n4.40 up Left\n"
// Then on the on-screen buttons: run, jump the hole in the bridge.
#define LEVEL_8_OVER_THE_HOLE LEVEL_8_TO_THE_GIANT "8.70 press " HUD "BtnRight\n9.30 click " HUD "BtnJump\n"

const Trick kTricks[] = {
    {"second_box_drops_a_walker_on_the_player", 7,
     [](LevelFixture& f) { EXPECT_EQ(Enemy(f, "Enemy"), nullptr); },
     "0.20 down Right\n0.40 tap Space\n1.95 tap Space\n2.85 tap Space\n3.10 up Right",
     [](LevelFixture& f) {
         // The walker that the box released stands on the ground beside the player it got.
         EnemyController* dropped = Enemy(f, "Enemy");
         return dropped && f.player().dead() && std::abs(dropped->transform().position().x - f.feet().x) < 1.0f;
     },
     true},
    {"kicked_hat_breaks_the_bricks_knocks_the_guard_out_and_comes_back", 7,
     [](LevelFixture& f) {
         EXPECT_EQ(Bricks(f), 3u);
         EXPECT_TRUE(Enemy(f, "GateGuard")->canDieEnemy);
     },
     LEVEL_7_TO_THE_KICK "9.00 up Left",
     [](LevelFixture& f) {
         EnemyController* hat = Enemy(f, "HatWalker");
         EnemyController* guard = Enemy(f, "GateGuard");
         return Bricks(f) == 0u && (!guard || guard->isDie) && hat->Movement()->horizontalMove < 0.0f && f.player().dead() &&
                hat->transform().position().x > f.feet().x;
     },
     true},
    {"mushroom_takes_the_jump_before_the_pit", 8,
     [](LevelFixture& f) { EXPECT_TRUE(CanJump(f)); },
     "0.20 down Right\n0.70 tap Space\n1.00 up Right\n2.60 down Right\n3.10 tap Space",
     [](LevelFixture& f) { return !CanJump(f) && f.feet().x > 18.0f && f.feet().y < 1.5f; }, true},
    {"walker_that_must_not_be_stomped", 8,
     [](LevelFixture& f) { EXPECT_FALSE(Enemy(f, "Unstompable")->canDieByStomp); },
     "0.20 down Right\n0.70 tap Space\n1.70 tap Space\n2.60 up Right\n2.75 tap Space",
     [](LevelFixture& f) {
         EnemyController* walker = Enemy(f, "Unstompable");
         return f.player().dead() && !walker->isDie && f.feet().y > Y(walker) + 0.5f;
     },
     true},
    {"bridge_walker_eats_the_mushroom_and_crushes_the_bridge", 8,
     [](LevelFixture& f) { EXPECT_EQ(Bricks(f), 10u); },
     LEVEL_8_TO_THE_GIANT "7.00 up Left",
     [](LevelFixture& f) {
         EnemyController* giant = Enemy(f, "BridgeWalker");
         return giant->transform().localScale().x == 3.0f && Bricks(f) < 10u && giant->isDie && Y(giant) < 1.0f;
     },
     false},
    {"last_walker_hops_into_a_late_on_screen_jump", 8, nullptr,
     LEVEL_8_OVER_THE_HOLE "11.21 click " HUD "BtnJump",
     [](LevelFixture& f) { return f.player().dead() && !Enemy(f, "Hopper")->isDie && Y(Enemy(f, "Hopper")) > 2.3f; },
     true},
};

class EnemyLevelTrick : public ::testing::TestWithParam<Trick> {};

TEST_P(EnemyLevelTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, EnemyLevelTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

// The last walker of level 8 hops along with the on-screen jump button only: a jump from the
// keyboard leaves it on the ground, a press of the button lifts it wherever the player is.
TEST(EnemyLevelTrick, TheLastWalkerHopsWithTheOnScreenJumpButtonOnly) {
    LevelFixture f;
    f.StartLevel(8);
    EnemyController* hopper = Enemy(f, "Hopper");
    ASSERT_TRUE(hopper->enemyCanJumpAlong);
    f.Seconds(0.5f);
    const float ground = Y(hopper);
    auto jump = [&](const char* script) {
        const float start = f.feet().y;
        float highest = Y(hopper), top = start;
        f.Play(script);
        for (int i = 0; i < LevelFixture::Frames(0.8f); ++i) {
            f.Step(1);
            highest = std::max(highest, Y(hopper));
            top = std::max(top, f.feet().y);
        }
        EXPECT_GT(top, start + 2.0f) << "the player jumps";
        return highest - ground;
    };
    EXPECT_LT(jump("0.00 tap Space"), 0.05f) << "it hopped on a keyboard jump";
    f.Seconds(0.5f);
    EXPECT_GT(jump("0.00 click " HUD "BtnJump"), 1.2f) << "it stayed on the ground";
    EXPECT_FALSE(f.player().dead());
}

}  // namespace
}  // namespace jf::test
