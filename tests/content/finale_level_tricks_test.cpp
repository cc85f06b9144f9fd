// The tricks of the last level really fire: each case plays the start of the level the way a
// first-time player would (the solution replay, cut short or with one jump left out) and looks
// at what the player meets: the bird over the first gap, the grass that hides a spike where the
// leap lands, the rocket that meets a rider standing still on the bomb, the bomb that goes off at
// the far side, the walkers that drop in front of the lander and the grass before the flag.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "level_objects/hazards_projectiles_spawners.hpp"
#include "support/level_fixture.hpp"
#include "support/level_tricks.hpp"

namespace jf::test {
namespace {

using testing::Find;
using testing::LevelFixture;
using Trick = testing::LevelTrickCase;

constexpr int kLevel = 22;

bool Dead(LevelFixture& f) { return f.player().dead(); }
bool DeadBetween(LevelFixture& f, float left, float right) { return Dead(f) && f.feet().x > left && f.feet().x < right; }
// Whether an object of that name is in play within `reach` of the player's feet.
bool Near(LevelFixture& f, const char* name, float reach) {
    GameObject* go = f.scene->Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    const Vec3 at = go->transform().position();
    return std::hypot(at.x - f.feet().x, at.y - f.feet().y) < reach;
}
bool SpikeShows(LevelFixture& f, const char* name) {
    return Find(f, name).transform().GetChild(0).gameObject().activeSelf();
}
std::size_t Rockets(LevelFixture& f) { return f.scene->FindObjectsOfType<Rocket>().size(); }

// Past the bird and over the grass that hides a spike, then standing still on the bomb.
#define LEVEL_22_ON_THE_BOMB "2.15 down Right\n3.05 tap Space\n4.06 tap Space\n5.09 up Right\n"
// Over the rocket, landing back on the bomb.
#define LEVEL_22_OVER_THE_ROCKET LEVEL_22_ON_THE_BOMB "7.45 tap Space\n"
// Off the bomb, over the walkers and onto the bar, which carries the player over the last pit.
#define LEVEL_22_OVER_THE_LAST_PIT LEVEL_22_OVER_THE_ROCKET "9.20 down Right\n9.20 tap Space\n10.15 tap Space\n11.28 up Right\n"

const Trick kTricks[] = {
    {"bird_sweeps_over_the_first_gap", kLevel, nullptr, "0.20 down Right\n1.00 tap Space",
     [](LevelFixture& f) { return Dead(f) && f.feet().x > 11.0f && Near(f, "Bird", 1.5f); }, true},
    {"grass_where_the_leap_lands_hides_a_spike", kLevel,
     [](LevelFixture& f) { EXPECT_FALSE(SpikeShows(f, "HiddenSpike")); }, "2.15 down Right\n3.05 tap Space",
     [](LevelFixture& f) { return SpikeShows(f, "HiddenSpike") && DeadBetween(f, 23.5f, 25.5f); }, true},
    {"a_rocket_meets_the_rider_who_stands_still", kLevel, [](LevelFixture& f) { EXPECT_EQ(Rockets(f), 0u); },
     LEVEL_22_ON_THE_BOMB,
     // The rocket that got the rider is gone with him; the bomb still stands in the pit.
     [](LevelFixture& f) {
         return DeadBetween(f, 33.0f, 43.0f) && f.feet().y > 1.5f && Rockets(f) == 0u && f.scene->Find("Bomb");
     },
     true},
    {"the_bomb_goes_off_at_the_far_side", kLevel, nullptr, LEVEL_22_OVER_THE_ROCKET,
     [](LevelFixture& f) { return !f.scene->Find("Bomb") && Near(f, "BombExplosion", 2.0f) && f.feet().x > 41.0f; },
     true},
    {"walkers_drop_in_front_of_the_lander", kLevel, [](LevelFixture& f) { EXPECT_EQ(f.scene->Find("Enemy"), nullptr); },
     LEVEL_22_OVER_THE_ROCKET "9.20 down Right\n9.20 tap Space\n",
     [](LevelFixture& f) { return DeadBetween(f, 49.0f, 57.0f) && Near(f, "Enemy", 1.5f); }, true},
    {"grass_before_the_flag_hides_a_spike", kLevel, nullptr, LEVEL_22_OVER_THE_LAST_PIT "13.40 down Right\n",
     [](LevelFixture& f) { return SpikeShows(f, "HiddenStep") && DeadBetween(f, 74.0f, 76.5f); }, true},
};

class FinaleLevelTrick : public ::testing::TestWithParam<Trick> {};

TEST_P(FinaleLevelTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, FinaleLevelTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

// A player who dawdles past the last pit is caught by the spike machine, which has driven all the
// way from behind the start since he passed its troll area.
TEST(FinaleLevelSpikeMachine, CatchesAPlayerWhoWaitsPastTheLastPit) {
    LevelFixture f;
    f.StartLevel(kLevel);
    GameObject& machine = Find(f, "SpikeMachine");
    const float start = machine.transform().position().x;
    f.Play(LEVEL_22_OVER_THE_LAST_PIT "13.40 down Right\n13.70 up Right\n");
    ASSERT_TRUE(f.RunUntil([&] { return machine.transform().position().x > start + 1.0f; }, 15.0f))
        << "the machine never set off; the player is at " << f.feet().x;
    EXPECT_GT(f.feet().x, 70.0f) << "it sets off once the player is past the last pit";
    ASSERT_TRUE(f.RunUntil([&] { return Dead(f); }, 8.0f)) << "the machine is at " << machine.transform().position().x;
    EXPECT_NEAR(machine.transform().position().x + 1.5f, f.feet().x, 1.0f) << "killed by something else than the machine";
    EXPECT_FALSE(f.won());
}

}  // namespace
}  // namespace jf::test
