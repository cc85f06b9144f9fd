// The tricks of the levels of grounds, movers and pipes really fire: each case plays the start of
// a level the way a first-time player would (the solution replay, cut short or with one jump
// moved) and looks at what the player meets: a stone that is only a picture, ghostly grass, a
// spring into the sky, ground that goes at a touch, a spring that throws over the flag, a hollow
// pipe, a teleport turned round, cracked ground and a block that punches. Then, through the same
// levels, the springs' branches, the belt and its switch, the path bar that carries the player
// and is recycled under him, the goal pipe that wants every coin, and the sounds of it all.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "core/character_movement.hpp"
#include "level_objects/grounds_and_movers.hpp"
#include "level_objects/pipes_and_exits.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/physics/collider_2d.hpp"
#include "level_objects/block_world.hpp"
#include "support/level_fixture.hpp"
#include "support/level_tricks.hpp"

namespace jf::test {
namespace {

using testing::LevelFixture;

using Trick = testing::LevelTrickCase;

GameObject* Object(LevelFixture& f, const char* name) { return f.scene->Find(name); }
bool Present(LevelFixture& f, const char* name) { return Object(f, name) != nullptr; }
bool Control(LevelFixture& f) { return f.player().playerHasControl; }
bool Fell(LevelFixture& f) { return f.feet().y < 1.0f; }
template <class T>
T& Part(LevelFixture& f, const char* name) {
    GameObject* go = Object(f, name);
    if (!go || !go->GetComponent<T>()) throw std::runtime_error(std::string("no ") + name + " with the expected component");
    return *go->GetComponent<T>();
}

// Level 10 up to the ride: the first pit in one jump, under the turning bar, onto the path bar.
#define LEVEL_10_ONTO_THE_BAR "0.20 down Right\n1.20 tap Space\n2.95 tap Space\n3.45 up Right\n"
// Level 11 over the first spring and into the belt's switch, then over the shy ground.
#define LEVEL_11_TO_THE_LEAP "0.20 down Right\n0.45 tap Space\n1.89 tap Space\n"
// Level 12 for the first two coins, up to the teleport.
#define LEVEL_12_TWO_COINS "0.20 down Right\n0.58 tap Space\n1.62 tap Space\n2.52 tap Space\n"

const Trick kTricks[] = {
    {"stone_in_the_first_pit_is_only_a_picture", 10,
     [](LevelFixture& f) { EXPECT_TRUE(Present(f, "FakeStone")); },
     "0.20 down Right\n0.75 tap Space",
     [](LevelFixture& f) { return !Present(f, "FakeStone") && f.feet().x > 16.0f && f.feet().x < 21.0f && Fell(f); },
     true},
    {"ghost_grass_lets_the_player_through", 10, nullptr, LEVEL_10_ONTO_THE_BAR "7.50 down Right",
     [](LevelFixture& f) {
         GameObject* grass = Object(f, "GhostGrass");
         return grass && grass->GetComponent<Collider2D>()->isTrigger && f.feet().x > 54.0f && Fell(f);
     },
     true},
    {"spring_at_rest_fires_the_player_into_the_sky", 11, nullptr, "0.20 down Right",
     [](LevelFixture& f) { return !Control(f) && f.feet().y > 10.0f; }, true},
    {"shy_ground_goes_at_a_touch", 11,
     [](LevelFixture& f) { EXPECT_TRUE(Present(f, "ShyGround")); },
     "0.20 down Right\n0.45 tap Space",
     [](LevelFixture& f) { return !Present(f, "ShyGround") && f.feet().x > 26.0f && f.feet().x < 28.0f && Fell(f); },
     true},
    {"last_spring_throws_the_player_over_the_flag", 11, nullptr, LEVEL_11_TO_THE_LEAP,
     [](LevelFixture& f) { return !Control(f) && f.feet().x > 61.0f; }, true},
    {"near_pipe_is_hollow", 12, nullptr, "0.20 down Right\n0.58 tap Space\n1.52 tap Space\n1.85 up Right",
     [](LevelFixture& f) {
         return !Part<Collider2D>(f, "HollowPipe").enabled() && f.feet().x > 18.0f && f.feet().x < 21.0f && Fell(f);
     },
     true},
    {"switch_turns_the_teleport_round_under_the_player", 12,
     [](LevelFixture& f) { EXPECT_EQ(Object(f, "Teleport")->transform().position().x, 37.5f); },
     LEVEL_12_TWO_COINS "3.58 up Right\n3.70 down Left\n3.85 up Left\n3.90 tap Space",
     [](LevelFixture& f) {
         const Transform& teleport = Object(f, "Teleport")->transform();
         return teleport.position().x == 34.0f && teleport.localScale().x == -1.0f && f.feet().x < 30.0f && Fell(f);
     },
     true},
    {"cracked_ground_drops_away", 12, nullptr, LEVEL_12_TWO_COINS,
     [](LevelFixture& f) {
         GameObject* ground = Object(f, "CrackedGround");
         return ground && ground->transform().position().y < 0.0f && f.feet().x > 46.0f && Fell(f);
     },
     true},
    {"block_punches_the_player_back_over_the_pit", 12, nullptr, LEVEL_12_TWO_COINS "4.90 tap Space\n5.82 tap Space",
     [](LevelFixture& f) {
         BoxForce& block = Part<BoxForce>(f, "PunchBlock");
         return !Control(f) && block.left->activeSelf() && !block.graphic->activeSelf() && f.body().velocity.x < 0.0f &&
                f.feet().x < 62.0f;
     },
     true},
};

class MoverLevelTrick : public ::testing::TestWithParam<Trick> {};

TEST_P(MoverLevelTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, MoverLevelTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

// The three springs of level 11 take three different branches: the one at rest with no flag
// fires straight up by its rotation and takes the control away, the leap jumps the player onto
// its landing point and leaves the control, the last one pushes up and forward without control.
TEST(MoverLevelSprings, EachSpringOfTheBeltLevelTakesItsOwnBranch) {
    struct Case {
        const char* spring;
        const char* script;
        bool isRight, isForce;
        bool control;
        std::function<bool(LevelFixture&)> thrown;
    };
    const Case cases[] = {
        {"RocketSpring", "0.20 down Right", false, false, false,
         [](LevelFixture& f) { return f.body().velocity.y > 20.0f && f.feet().x < 7.0f; }},
        {"LeapSpring", LEVEL_11_TO_THE_LEAP, true, false, true,
         [](LevelFixture& f) { return f.feet().x > 47.4f && std::abs(f.feet().y - 2.0f) < 0.01f; }},
        {"ThrowSpring", LEVEL_11_TO_THE_LEAP, false, true, false,
         [](LevelFixture& f) { return f.body().velocity.x > 15.0f && f.body().velocity.y > 10.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spring);
        LevelFixture f;
        f.StartLevel(11);
        Spring& spring = Part<Spring>(f, c.spring);
        EXPECT_EQ(spring.isRight, c.isRight);
        EXPECT_EQ(spring.isForce, c.isForce);
        EXPECT_FALSE(spring.isJump);
        EXPECT_EQ(spring.transform().rotation(), 0.0f);
        f.Play(c.script);
        ASSERT_TRUE(f.RunUntil([&] { return c.thrown(f); }, 3.0f))
            << "the player is at (" << f.feet().x << ", " << f.feet().y << ")";
        EXPECT_EQ(Control(f), c.control);
        f.Seconds(0.2f);
        EXPECT_EQ(spring.mid->transform().localScale().y, 0.5f) << "the coil stretched";
    }
}

// The first belt runs back faster than anyone walks, with its animation mirrored; the switch
// above it turns it forward, and the player rides it at walking speed plus the belt's.
TEST(MoverLevelBelts, TheSwitchTurnsTheFirstBeltForward) {
    LevelFixture f;
    f.StartLevel(11);
    Conveyor& belt = Part<Conveyor>(f, "BackBelt");
    EXPECT_EQ(belt.speed, -12.0f);
    EXPECT_TRUE(belt.skeletonAnimation->skeleton()->flipX) << "its arrows point the way it runs";
    f.Play("0.20 down Right\n0.45 tap Space");
    CharacterMovement& movement = *f.player().Movement();
    ASSERT_TRUE(f.RunUntil([&] { return movement.moveHorizontalAdd == 12.0f; }, 2.0f));
    EXPECT_EQ(belt.speed, 12.0f);
    EXPECT_FALSE(belt.skeletonAnimation->skeleton()->flipX);
    EXPECT_EQ(Object(f, "BeltSwitch")->transform().localScale().y, -1.0f);
    f.Step(1);
    EXPECT_NEAR(f.body().velocity.x, 22.0f, 1e-3f);
}

// The path bar of level 10 carries the player as its child over the wide pit; 2 s after its
// path ends it is recycled, and the player who stayed on it drops onto the ground and stands.
TEST(MoverLevelBar, ThePathBarCarriesThePlayerAndGoesLeavingHimStanding) {
    LevelFixture f;
    f.StartLevel(10);
    GameObject* bar = Object(f, "Bar");
    ASSERT_NE(bar, nullptr);
    f.Play(LEVEL_10_ONTO_THE_BAR);
    ASSERT_TRUE(f.RunUntil([&] { return f.player().transform().parent() == &bar->transform(); }, 1.0f));
    const float boarded = f.feet().x;
    f.Seconds(2.0f);
    EXPECT_GT(f.feet().x, boarded + 6.0f) << "carried along";
    EXPECT_EQ(f.player().transform().parent(), &bar->transform());
    ASSERT_TRUE(f.RunUntil([&] { return !Present(f, "Bar"); }, 5.0f)) << "the bar is recycled";
    f.Seconds(1.0f);
    EXPECT_TRUE(f.player().gameObject().activeInHierarchy());
    EXPECT_EQ(f.player().transform().parent(), nullptr);
    EXPECT_FALSE(f.player().dead());
    EXPECT_NEAR(f.feet().x, 49.1f, 0.2f);
    EXPECT_NEAR(f.feet().y, 2.0f, 0.01f) << "standing on the far ground";
    EXPECT_FALSE(f.lost());
    f.Play("0.00 down Right\n0.30 tap Space");
    EXPECT_TRUE(f.RunUntil([&] { return f.won(); }, 2.0f)) << "and the player goes on to the flag";
}

// The goal pipe of level 12 wants all three coins: the solution wins on it, the same run with
// the first coin left behind stands on the pipe and never wins.
TEST(MoverLevelGoalPipe, OneCoinShortDoesNotWin) {
    struct Case {
        const char* what;
        const char* script;
        int coins;
        bool wins;
    };
    const Case cases[] = {
        {"all three coins", LEVEL_12_TWO_COINS "4.90 tap Space\n5.82 tap Space\n6.85 tap Space\n7.84 tap Space\n8.20 up Right", 3, true},
        {"the first coin skipped",
         "0.20 down Right\n1.62 tap Space\n2.52 tap Space\n4.90 tap Space\n5.82 tap Space\n6.85 tap Space\n7.84 tap Space\n"
         "8.20 up Right",
         2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        f.StartLevel(12);
        GameObject* pipe = Object(f, "GoalPipe");
        ASSERT_NE(pipe, nullptr);
        ASSERT_TRUE(pipe->GetComponent<Pipeline>()->isGoal);
        f.Play(c.script);
        f.RunUntil([&] { return f.won(); }, 3.0f);
        EXPECT_EQ(f.won(), c.wins);
        EXPECT_EQ(f.player().coinCollected, c.coins);
        if (!c.wins) {
            EXPECT_NEAR(f.feet().y, 4.8f, 0.01f) << "standing on the goal pipe";
            EXPECT_NEAR(f.feet().x, pipe->transform().position().x, 1.0f);
            EXPECT_FALSE(f.lost());
        }
    }
}

// Every object of these levels that makes a sound is heard with a clip that the game has built.
TEST(MoverLevelSounds, EveryObjectThatSoundsIsHeard) {
    struct Case {
        const char* what;
        int level;
        const char* script;
        std::vector<std::string> heard;  // in this order, among the other sounds of the run
    };
    const Case cases[] = {
        {"the painted stone", 10, "0.20 down Right\n0.75 tap Space", {"enemyGetHit"}},
        {"the rocket spring", 11, "0.20 down Right", {"springActived"}},
        {"the belt's switch and the leap", 11, LEVEL_11_TO_THE_LEAP, {"blockSwitch", "springActived"}},
        {"the coins and the teleport", 12, LEVEL_12_TWO_COINS "4.90 tap Space", {"getCoin", "getCoin", "teleportActive", "getCoin"}},
        {"the cracked ground", 12, LEVEL_12_TWO_COINS, {"fall"}},
        {"the teleport's switch", 12, LEVEL_12_TWO_COINS "3.58 up Right\n3.70 down Left\n3.85 up Left\n3.90 tap Space",
         {"blockSwitch", "teleportActive"}},
        {"the punching block", 12, LEVEL_12_TWO_COINS "4.90 tap Space\n5.82 tap Space", {"springActived"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::BlockWorld w;
        w.StartLevel(c.level);
        w.Play(c.script);
        w.Seconds(3.0f);
        std::size_t next = 0;
        for (const std::string& line : w.log)
            if (next < c.heard.size() && line.substr(0, line.find(',')) == c.heard[next]) ++next;
        EXPECT_EQ(next, c.heard.size()) << "heard " << ::testing::PrintToString(w.log);
    }
}

}  // namespace
}  // namespace jf::test
