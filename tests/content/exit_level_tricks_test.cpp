// The tricks of the levels with falling blocks, switches, keys, pipes and the cave really fire:
// each case plays the start of a level the way a first-time player would (the solution replay,
// cut short or with one jump moved) and looks at what the player meets: bricks from the sky, a
// stone that sinks, a tower and an anvil that come down, the sign's hint, the swapped controls,
// the heavy block under the key and the same block dropping on whoever walks under it, the step
// that comes down into a runner's jump, the heavy wall past the hole and the crash that is only a
// picture. Then the troll pipe and its button, the key and its door and the camera's trip into
// the cave, each played through its real level.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/enemy_controller.hpp"
#include "core/map_manager.hpp"
#include "level_objects/grounds_and_movers.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "level_objects/pipes_and_exits.hpp"
#include "platform/render/virtual_camera.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/level_fixture.hpp"
#include "support/level_tricks.hpp"

namespace jf::test {
namespace {

using testing::LevelFixture;
using testing::LevelTrickCase;

using testing::Find;
float Y(GameObject& go) { return go.transform().position().y; }
/// The row of bricks that hangs over the first spot of level 13.
GameObject& SkyBricks(LevelFixture& f) { return Find(f, "SkyBricks").transform().children().front()->gameObject(); }
BoxGravity& Tower(LevelFixture& f) { return *Find(f, "Tower").GetComponentInChildren<BoxGravity>(); }
/// The message of the sign near the start of level 14, hidden until the player walks by.
GameObject& SignMessage(LevelFixture& f) { return Find(f, "Sign").transform().children().front()->gameObject(); }
bool Dead(LevelFixture& f) { return f.player().dead(); }
bool DeadBetween(LevelFixture& f, float left, float right) {
    return Dead(f) && f.feet().x > left && f.feet().x < right;
}
/// True when the object named `name` is no longer in the level (destroyed or recycled).
bool Gone(LevelFixture& f, const char* name) {
    GameObject* go = f.scene->Find(name);
    return !go || !go->activeInHierarchy();
}

// Level 13 up to the tower: over the spot under the bricks, onto the stone and off it.
#define LEVEL_13_TO_THE_TOWER "0.20 down Right\n0.95 tap Space\n2.05 tap Space\n2.72 tap Space\n"
// Level 14 up to the key: the pit, the swap block, up the ledge and the jump for the key.
#define LEVEL_14_TO_THE_KEY \
    "0.20 down Right\n0.90 tap Space\n1.80 tap Space\n2.74 tap Space\n3.00 up Right\n3.60 down Right\n3.80 tap Space\n"
// Then over the step onto the troll pipe, and a stop on it.
#define LEVEL_14_ON_THE_PIPE LEVEL_14_TO_THE_KEY "5.05 tap Space\n5.66 up Right\n"

const LevelTrickCase kTricks[] = {
    {"bricks_from_the_sky_crush_a_runner", 13,
     [](LevelFixture& f) { EXPECT_NEAR(Y(SkyBricks(f)), 8.0f, 0.01f); },
     "0.20 down Right\n1.40 up Right",
     [](LevelFixture& f) { return DeadBetween(f, 13.0f, 16.5f) && Y(SkyBricks(f)) < 4.0f; }, true},
    {"stone_sinks_under_a_player_who_waits_on_it", 13, nullptr,
     "0.20 down Right\n0.95 tap Space\n2.05 tap Space\n2.68 up Right",
     [](LevelFixture& f) { return Dead(f) && Y(Find(f, "Stone")) < 0.0f && f.feet().x > 27.0f && f.feet().x < 30.0f; },
     true},
    {"bumped_tower_falls_on_the_bumper", 13, [](LevelFixture& f) { EXPECT_FALSE(Tower(f).isFall); },
     LEVEL_13_TO_THE_TOWER "3.94 up Right\n4.30 tap Space",
     [](LevelFixture& f) { return DeadBetween(f, 39.5f, 41.5f) && Tower(f).isFall; }, true},
    {"stomped_walker_lets_the_anvil_drop", 13, nullptr, LEVEL_13_TO_THE_TOWER "3.90 tap Space",
     [](LevelFixture& f) {
         GameObject* walker = f.scene->Find("Walker");
         const bool walkerDead = !walker || walker->GetComponent<EnemyController>()->isDie;
         return walkerDead && Dead(f) && Y(Find(f, "Anvil")) < 2.6f && f.feet().x > 54.0f;
     },
     true},
    {"sign_by_the_start_tells_its_hint", 14, [](LevelFixture& f) { EXPECT_FALSE(SignMessage(f).activeSelf()); },
     "0.20 down Right\n0.80 up Right", [](LevelFixture& f) { return SignMessage(f).activeSelf() && !Dead(f); }, false},
    {"swap_block_runs_the_player_back_into_the_pit", 14, nullptr,
     "0.20 down Right\n1.00 tap Space\n1.75 tap Space\n2.40 up Right",
     [](LevelFixture& f) { return f.player().switchedControls() && DeadBetween(f, 12.5f, 17.5f); }, true},
    {"heavy_block_under_the_key_is_deadly", 14, nullptr,
     "0.20 down Right\n0.90 tap Space\n1.80 tap Space\n2.74 tap Space\n3.60 up Right",
     [](LevelFixture& f) { return DeadBetween(f, 31.0f, 33.5f) && !Gone(f, "Key"); }, true},
    {"heavy_block_drops_on_whoever_walks_under_it", 14,
     [](LevelFixture& f) { EXPECT_NEAR(Y(Find(f, "Heavy")), 4.5f, 0.01f); },
     // A jump for the key that falls short into the gap by the ledge, then on under the block.
     "0.20 down Right\n0.90 tap Space\n1.80 tap Space\n2.74 tap Space\n3.00 up Right\n3.50 down Right\n"
     "3.60 tap Space\n3.85 up Right\n4.60 down Right",
     [](LevelFixture& f) { return DeadBetween(f, 31.0f, 34.0f) && Y(Find(f, "Heavy")) < 4.0f && !Gone(f, "Key"); },
     true},
    {"step_comes_down_into_the_runners_jump", 14, [](LevelFixture& f) { EXPECT_NEAR(Y(Find(f, "Step")), 8.5f, 0.01f); },
     LEVEL_14_TO_THE_KEY "5.25 tap Space",
     [](LevelFixture& f) { return DeadBetween(f, 43.0f, 47.5f) && Y(Find(f, "Step")) < 4.0f; }, true},
    {"wall_past_the_hole_is_deadly_to_the_jumper", 15, nullptr, "0.20 down Right\n2.45 tap Space\n3.80 up Right",
     [](LevelFixture& f) { return DeadBetween(f, 36.5f, 38.5f) && f.feet().y > 13.5f; }, true},
    {"crash_scene_drops_over_the_screen_and_is_only_a_picture", 13,
     [](LevelFixture& f) { EXPECT_FALSE(Find(f, "Crash").GetComponent<MapError>()->activated()); },
     LEVEL_13_TO_THE_TOWER "4.40 tap Space\n5.90 up Right",
     [](LevelFixture& f) {
         MapError& crash = *Find(f, "Crash").GetComponent<MapError>();
         return crash.activated() && std::abs(crash.mapError->position().y - MapError::kMapErrorY) < 0.01f &&
                std::abs(crash.bg->position().y - MapError::kBgY) < 0.01f && !Dead(f);
     },
     false},
};

class ExitLevelTrick : public ::testing::TestWithParam<LevelTrickCase> {};

TEST_P(ExitLevelTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, ExitLevelTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

bool TrollButtonShown() {
    GameObject* button = UIManager::Instance()->ingameUI.Get()->trollBtn.Get();
    return button && button->activeSelf();
}

// Standing on the pipe of level 14 shows the troll button; pressing it takes the player into
// the pipe, flies the pipe away and ends the attempt.
TEST(ExitLevelTrollPipe, ItsButtonShowsOnThePipeAndFliesAwayWithThePlayer) {
    LevelFixture f;
    f.StartLevel(14);
    EXPECT_FALSE(TrollButtonShown());
    f.Play(LEVEL_14_ON_THE_PIPE);
    ASSERT_TRUE(f.RunUntil([&] { return TrollButtonShown(); }, 0.5f))
        << "at (" << f.feet().x << ", " << f.feet().y << ")";
    const float pipeY = Y(Find(f, "TrollPipe"));
    f.Play("0.10 click Canvas:InGameUI/BtnTroll");
    EXPECT_FALSE(f.player().gameObject().activeSelf()) << "the player went into the pipe";
    EXPECT_TRUE(f.RunUntil([&] { return !Gone(f, "TrollPipe") && Y(Find(f, "TrollPipe")) > pipeY + 1.0f; }, 2.5f))
        << "the pipe flies up";
    EXPECT_TRUE(f.RunUntil([&] { return f.lost(); }, 3.0f));
    EXPECT_TRUE(Gone(f, "TrollPipe"));
}

// Running on over the pipe hides the button again, and the level is won at the flag.
TEST(ExitLevelTrollPipe, RunningOnOverThePipeHidesTheButtonAgain) {
    LevelFixture f;
    f.StartLevel(14);
    f.Play(LEVEL_14_TO_THE_KEY "5.05 tap Space");
    ASSERT_TRUE(f.RunUntil([&] { return TrollButtonShown(); }, 1.0f));
    EXPECT_TRUE(f.RunUntil([&] { return !TrollButtonShown(); }, 1.0f)) << "the button stayed after the pipe";
    EXPECT_TRUE(f.RunUntil([&] { return f.won(); }, 3.0f));
}

// The key of level 14 takes the door away; without it the door stops the player.
TEST(ExitLevelKey, TheKeyRemovesItsDoor) {
    LevelFixture f;
    f.StartLevel(14);
    ASSERT_FALSE(Gone(f, "Door"));
    f.Play(LEVEL_14_TO_THE_KEY);
    EXPECT_TRUE(f.RunUntil([&] { return Gone(f, "Key") && Gone(f, "Door"); }, 1.0f));
    EXPECT_TRUE(f.RunUntil([&] { return f.feet().x > 38.0f; }, 1.0f)) << "the way is open";
}

TEST(ExitLevelKey, WithoutTheKeyTheDoorHolds) {
    LevelFixture f;
    f.StartLevel(14);
    // Along the ground past the heavy block, straight at the door.
    f.StartAt({34.0f, 2.0f});
    f.Play("0.00 down Right\n1.00 up Right");
    EXPECT_FALSE(Gone(f, "Door"));
    EXPECT_LT(f.feet().x, 36.0f);
    EXPECT_FALSE(Dead(f));
}

// The hole of level 15 leads into a cave: the camera, kept to the level's strip above it,
// follows into the cave's own area and keeps to it, and the way out gives it the strip back.
TEST(ExitLevelCave, TheCameraFollowsIntoTheCaveAndBackOut) {
    LevelFixture f;
    f.StartLevel(15);
    CameraConfiner& confiner = *MapManager::Instance()->camConfiner.Get();
    Transform& camera = Find(f, "Main Camera").transform();
    auto expectBounds = [&](Rect r, const char* where) {
        const Rect b = confiner.Bounds();
        EXPECT_NEAR(b.x, r.x, 1e-3f) << where;
        EXPECT_NEAR(b.y, r.y, 1e-3f) << where;
        EXPECT_NEAR(b.width, r.width, 1e-3f) << where;
        EXPECT_NEAR(b.height, r.height, 1e-3f) << where;
    };
    const Rect strip{0, 12, 70, 12}, cave{24, 2, 30, 12};
    expectBounds(strip, "at the start");
    f.Play("0.20 down Right\n4.40 up Right");
    EXPECT_LT(f.feet().y, 7.0f) << "the player is down in the cave";
    expectBounds(cave, "in the cave");
    EXPECT_LT(camera.position().y, 12.0f) << "the camera went down with the player";
    EXPECT_GE(camera.position().x, 24.0f);
    EXPECT_LE(camera.position().x, 54.0f);
    f.Play("0.00 down Right\n0.10 tap Space\n0.90 tap Space\n1.65 tap Space\n2.40 tap Space\n3.00 up Right");
    EXPECT_GT(f.feet().y, 13.9f) << "the player is back on the strip";
    expectBounds(strip, "out of the cave");
    EXPECT_TRUE(f.RunUntil([&] { return camera.position().y > 15.0f; }, 1.0f)) << "the camera came back up";
    EXPECT_FALSE(Dead(f));
}

}  // namespace
}  // namespace jf::test
