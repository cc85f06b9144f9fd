// The tricks of the level of traps really fire: each case plays the start of the level the way a
// first-time player would (the solution replay, cut short or with one jump left out) and looks at
// what the player meets: an apple that drops from its tree, grass that is a hidden spike, a
// dumbbell that calls down an anvil and the spike machine that chases the player to the flag.
// Then the spike machine through the real level: it drives, smashes the wall and the hidden
// spike in its way, and kills a player who stands in front of it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "level_objects/hazards_projectiles_spawners.hpp"
#include "level_objects/spikes_and_trolls.hpp"
#include "support/level_fixture.hpp"
#include "support/level_tricks.hpp"

namespace jf::test {
namespace {

using testing::LevelFixture;
using testing::LevelTrickCase;

using testing::Find;
bool Gone(LevelFixture& f, const char* name) {
    GameObject* go = f.scene->Find(name);
    return !go || !go->activeInHierarchy();
}
float X(GameObject& go) { return go.transform().position().x; }
float Y(GameObject& go) { return go.transform().position().y; }
bool Dead(LevelFixture& f) { return f.player().dead(); }
bool DeadBetween(LevelFixture& f, float left, float right) {
    return Dead(f) && f.feet().x > left && f.feet().x < right;
}

// The solution of level 17 up to the dumbbell: over the apple's spot, the grass that hides a
// spike and the spikes under the spike ball.
#define LEVEL_17_PAST_THE_SPIKES "0.20 down Right\n0.55 tap Space\n1.55 tap Space\n2.60 tap Space\n"

const LevelTrickCase kTricks[] = {
    {"apple_drops_from_its_tree", 17, [](LevelFixture& f) { EXPECT_GT(Y(Find(f, "TreeApple")), 7.0f); },
     "0.20 down Right",
     [](LevelFixture& f) { return Y(Find(f, "TreeApple")) < 3.0f && DeadBetween(f, 11.0f, 15.0f); }, true},
    {"grass_past_the_tree_hides_a_spike", 17, nullptr, "0.20 down Right\n0.55 tap Space",
     [](LevelFixture& f) {
         return Find(f, "HiddenSpike").transform().GetChild(0).gameObject().activeSelf() && DeadBetween(f, 18.0f, 21.0f);
     },
     true},
    {"dumbbell_calls_down_an_anvil", 17, nullptr, LEVEL_17_PAST_THE_SPIKES,
     [](LevelFixture& f) { return Gone(f, "Dumbbell") && !Gone(f, "Anvil") && DeadBetween(f, 37.0f, 40.0f); }, true},
    {"iron_ball_rolls_at_the_player", 17, nullptr, LEVEL_17_PAST_THE_SPIKES "3.55 tap Space",
     [](LevelFixture& f) {
         auto& ball = *Find(f, "IronBall").GetComponent<IronBall>();
         return ball.canKillPlayer && X(Find(f, "IronBall")) < 48.0f && Dead(f) &&
                !Find(f, "HiddenStep").transform().GetChild(0).gameObject().activeSelf();
     },
     true},
};

class TrapLevelTrick : public ::testing::TestWithParam<LevelTrickCase> {};

TEST_P(TrapLevelTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, TrapLevelTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

// Waiting in front of the dumbbell lets the spike machine catch up: it has driven from behind the
// start, kills the player, then smashes the brick wall and the grass step and stops short of the
// flag. The hidden spike in the ground lies below its path and stays.
TEST(TrapLevelSpikeMachine, DrivesSmashesWhatItMeetsAndKillsAPlayerInItsWay) {
    LevelFixture f;
    f.StartLevel(17);
    GameObject& machine = Find(f, "SpikeMachine");
    EXPECT_LT(X(machine), 0.0f);
    f.Play(LEVEL_17_PAST_THE_SPIKES "3.10 up Right");
    ASSERT_TRUE(f.RunUntil([&] { return Dead(f); }, 4.0f)) << "the machine is at " << X(machine);
    EXPECT_GT(f.feet().x, 31.0f);
    EXPECT_LT(f.feet().x, 37.0f);
    EXPECT_NEAR(X(machine) + 1.5f, f.feet().x, 1.0f) << "killed by something else than the machine's spikes";
    EXPECT_FALSE(Gone(f, "Wall"));
    EXPECT_FALSE(Gone(f, "HiddenStep"));
    ASSERT_TRUE(f.RunUntil([&] { return X(machine) >= 49.0f; }, 4.0f)) << "the machine is at " << X(machine);
    EXPECT_TRUE(Gone(f, "Wall"));
    EXPECT_TRUE(Gone(f, "WallTop"));
    EXPECT_TRUE(Gone(f, "HiddenStep"));
    EXPECT_FALSE(Gone(f, "HiddenSpike"));
}

}  // namespace
}  // namespace jf::test
