// The hazard tricks of level 16 really fire: each case plays the start of the level the way a
// first-time player would (the solution replay, cut short or with one jump moved) and looks at
// what the player meets: a bird that sweeps over the first pit, a bomb that goes off the moment
// it reaches the far side, walkers that drop from the sky and rockets that cross the leap over
// them. Then the ride itself: a rider who stays is blown up at 0 exactly on time, a rider who
// hops off before keeps the countdown where it stood and is left standing on the far side.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "core/character_movement.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "platform/ui/text.hpp"
#include "support/level_fixture.hpp"
#include "support/level_tricks.hpp"

namespace jf::test {
namespace {

using testing::LevelFixture;
using Trick = testing::LevelTrickCase;

GameObject* Object(LevelFixture& f, const char* name) { return f.scene->Find(name); }
/// Whether an object of that name is in play within `reach` of the player's feet.
bool Near(LevelFixture& f, const char* name, float reach) {
    GameObject* go = Object(f, name);
    if (!go) return false;
    const Vec3 at = go->transform().position();
    return std::hypot(at.x - f.feet().x, at.y - f.feet().y) < reach;
}
std::size_t Rockets(LevelFixture& f) { return f.scene->FindObjectsOfType<Rocket>().size(); }
Bomb& TheBomb(LevelFixture& f) {
    GameObject* go = Object(f, "Bomb");
    if (!go || !go->GetComponent<Bomb>()) throw std::runtime_error("level 16 has no bomb");
    return *go->GetComponent<Bomb>();
}

// Past the bird, onto the bomb and standing still on it.
#define LEVEL_16_ONTO_THE_BOMB "2.15 down Right\n3.05 tap Space\n4.10 up Right\n"
// Off the bomb onto the far side, running on into the walkers' drop.
#define LEVEL_16_OVER_THE_BOMB LEVEL_16_ONTO_THE_BOMB "6.40 down Right\n6.40 tap Space\n"

const Trick kTricks[] = {
    {"bird_sweeps_over_the_first_pit", 16, nullptr, "0.20 down Right\n1.00 tap Space",
     [](LevelFixture& f) { return f.player().dead() && f.feet().x > 12.0f && Near(f, "Bird", 1.5f); }, true},
    {"bomb_goes_off_the_moment_it_reaches_the_far_side", 16,
     [](LevelFixture& f) { EXPECT_FALSE(TheBomb(f).isActive); },
     // The last line only lets the ride run on with nothing pressed.
     LEVEL_16_ONTO_THE_BOMB "7.00 up Right\n",
     [](LevelFixture& f) { return !Object(f, "Bomb") && Near(f, "BombExplosion", 2.0f) && f.feet().x > 30.5f; }, true},
    {"walkers_drop_from_the_sky_onto_the_runner", 16,
     [](LevelFixture& f) { EXPECT_EQ(Object(f, "Enemy"), nullptr); }, LEVEL_16_OVER_THE_BOMB,
     [](LevelFixture& f) { return f.player().dead() && f.feet().y < 2.5f && Near(f, "Enemy", 1.2f); }, true},
    {"rockets_cross_the_leap_over_the_walkers", 16,
     [](LevelFixture& f) { EXPECT_EQ(Object(f, "Rocket"), nullptr); }, LEVEL_16_OVER_THE_BOMB "7.60 tap Space\n",
     // The rocket that got the player is gone, its twin flies on.
     [](LevelFixture& f) { return f.player().dead() && f.feet().y > 3.0f && Rockets(f) == 1u; }, true},
};

class HazardLevelTrick : public ::testing::TestWithParam<Trick> {};

TEST_P(HazardLevelTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, HazardLevelTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

// The rider who stays: the bomb carries him over the wide pit, counts 4 s in tenths and goes off
// at 0 exactly when its time runs out, where it ended its ride; the blast takes him.
TEST(HazardLevelBomb, ARiderWhoStaysIsBlownUpAtZeroOnTime) {
    LevelFixture f;
    f.StartLevel(16);
    Bomb& bomb = TheBomb(f);
    Text& countdown = *bomb.timeTxt.Get();
    f.Play("2.15 down Right\n3.05 tap Space\n");
    ASSERT_TRUE(f.RunUntil([&] { return f.feet().x > 22.4f; }, 2.0f));
    f.Release(Key::Right);
    // Standing still on it, the rider is carried and the countdown runs.
    ASSERT_TRUE(f.RunUntil([&] { return bomb.isActive && f.player().transform().parent() == &bomb.transform(); }, 0.5f))
        << "standing on the bomb starts it and carries the rider";
    f.Step(1);
    ASSERT_TRUE(countdown.gameObject().activeSelf());
    const int left = bomb.TicksLeft();
    EXPECT_GT(left, 35) << "of 4 s";
    EXPECT_EQ(countdown.text, Bomb::TimeText(left));

    // The level's bomb goes with its blast, so its last words are kept frame by frame.
    int frames = 0;
    std::string shown = countdown.text;
    while (Object(f, "Bomb") && frames < 300) {
        shown = countdown.text;
        f.Step(1);
        ++frames;
    }
    EXPECT_EQ(shown, "0.1") << "the last tenth shown; 0 and the blast come in one frame";
    EXPECT_NEAR(frames * LevelFixture::kFrame, left * 0.1f, 1.5f * LevelFixture::kFrame) << "the bomb goes off at 0, on time";
    GameObject* blast = Object(f, "BombExplosion");
    ASSERT_NE(blast, nullptr);
    EXPECT_NEAR(blast->transform().position().x, 31.5f, 1e-3f) << "where the ride ends";
    EXPECT_TRUE(f.RunUntil([&] { return f.lost(); }, 2.0f)) << "the blast takes the rider";
}

// The rider who hops off before 0 lands on the far side and stands there; the bomb stops where
// he left it, hides its countdown and keeps its time, so it never goes off without him.
TEST(HazardLevelBomb, ARiderWhoHopsOffEarlyIsLeftStandingAndTheBombWaits) {
    LevelFixture f;
    f.StartLevel(16);
    Bomb& bomb = TheBomb(f);
    // Let go of the key in the air: he lands just past the edge, short of the rockets and walkers.
    f.Play(LEVEL_16_OVER_THE_BOMB "7.00 up Right\n");
    ASSERT_TRUE(f.RunUntil([&] { return f.player().Movement()->IsGrounded(); }, 1.0f));
    ASSERT_TRUE(bomb.isActive);
    EXPECT_EQ(f.player().transform().parent(), nullptr) << "off the bomb";
    const int left = bomb.TicksLeft();
    const float at = bomb.transform().position().x;
    EXPECT_GT(left, 0);
    EXPECT_LT(at, 31.5f);
    f.Seconds(3.0f);
    EXPECT_EQ(bomb.TicksLeft(), left) << "the countdown stands still";
    EXPECT_EQ(bomb.transform().position().x, at) << "so does the ride";
    EXPECT_FALSE(bomb.timeTxt.Get()->gameObject().activeSelf());
    EXPECT_NE(Object(f, "Bomb"), nullptr);
    EXPECT_EQ(Object(f, "BombExplosion"), nullptr);
    EXPECT_FALSE(f.player().dead());
    EXPECT_GT(f.feet().x, 32.0f) << "on the far side";
    EXPECT_NEAR(f.feet().y, 2.0f, 0.01f) << "standing on the ground";
}

}  // namespace
}  // namespace jf::test
