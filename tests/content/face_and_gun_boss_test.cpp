// Levels 20 and 21 played through the real game scene. Level 20's tricks (a cloak that makes the
// hero vanish, planks that are spike boards, a grinning face over a falling block) and level
// 21's (a gift box that hides a spike, the boss's rocket salvo) each fire the way a first-time
// player meets them. Then the gun boss fight of level 21: the solution's bullets wear the boss
// down hit by hit, the boss bar steps down with each and only with the boss's hits, never below
// empty, and the level is won when the fallen boss is removed.

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "core/character_view.hpp"
#include "core/enemy_controller.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "level_objects/spikes_and_trolls.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/replay_player.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/boss_fight.hpp"
#include "support/level_fixture.hpp"
#include "support/level_tricks.hpp"

namespace jf::test {
namespace {

using testing::Find;
using testing::LevelFixture;
using Trick = testing::LevelTrickCase;

constexpr int kFaceLevel = 20;
constexpr int kGunBossLevel = 21;

float Y(GameObject& go) { return go.transform().position().y; }
bool Gone(LevelFixture& f, const char* name) {
    GameObject* go = f.scene->Find(name);
    return !go || !go->activeInHierarchy();
}
bool DeadBetween(LevelFixture& f, float left, float right) {
    return f.player().dead() && f.feet().x > left && f.feet().x < right;
}
// Whether the hero's picture shows: the cloak hides it, the body plays on.
bool HeroShows(LevelFixture& f) {
    CharacterView* view = f.player().View();
    return view && view->transform().childCount() > 0 && view->transform().GetChild(0).gameObject().activeSelf();
}
bool BoardSprang(LevelFixture& f, const char* name) {
    SkeletonAnimation* board = Find(f, name).GetComponent<PunjiAnim>()->skeletonAnimation.Get();
    return board && board->AnimationName() == "animation";
}
// The troll face hides (switched off) until its troll area calls it.
bool FaceShows(LevelFixture& f) {
    auto faces = f.scene->FindObjectsOfType<FaceTroll>(true);
    if (faces.size() != 1) throw std::runtime_error("level 20 has no single troll face");
    return faces.front()->gameObject().activeSelf();
}
using testing::Hud;
BossController* Boss(LevelFixture& f) { return testing::TheBoss(f); }

std::size_t Rockets(LevelFixture& f) { return f.scene->FindObjectsOfType<Rocket>().size(); }

// The solution of level 20 over both pits: the cloak box, the late leap over the spike boards and
// the hop over the second pit; the hero runs on into the heavy block's spot.
#define LEVEL_20_OVER_THE_PITS "0.20 down Right\n0.80 tap Space\n1.45 tap Space\n2.45 tap Space\n"
// The solution of level 21 up to the pillar in the middle of the arena: the gun from the second
// box, a stop while the critter walks into the shots, then the hop onto the pillar.
#define LEVEL_21_ONTO_THE_PILLAR \
    "0.20 down Right\n0.80 tap Space\n1.10 up Right\n2.60 down Right\n3.60 tap Space\n3.82 up Right\n"

const Trick kTricks[] = {
    {"cloak_box_drops_a_cloak_that_hides_the_hero", kFaceLevel, [](LevelFixture& f) { EXPECT_TRUE(HeroShows(f)); },
     "0.20 down Right\n0.80 tap Space",
     [](LevelFixture& f) { return !HeroShows(f) && Gone(f, "InvisibleCoat") && f.feet().x < 13.0f; }, false},
    {"planks_are_spike_boards_that_fling_the_hero_into_the_next_pit", kFaceLevel,
     [](LevelFixture& f) { EXPECT_FALSE(BoardSprang(f, "SpikeBoard")); }, "0.20 down Right\n1.00 tap Space",
     [](LevelFixture& f) { return BoardSprang(f, "SpikeBoard") && DeadBetween(f, 27.0f, 31.0f); }, true},
    {"heavy_block_drops_under_a_grinning_face", kFaceLevel,
     [](LevelFixture& f) { EXPECT_FALSE(FaceShows(f)); }, LEVEL_20_OVER_THE_PITS,
     [](LevelFixture& f) {
         return FaceShows(f) && Y(Find(f, "HeavyBlock")) < 4.0f && DeadBetween(f, 43.0f, 46.0f);
     },
     true},
    {"first_gift_box_hides_a_spike", kGunBossLevel, nullptr, "0.20 down Right\n0.50 tap Space",
     // Killed in the air, the moment the box opens.
     [](LevelFixture& f) {
         return DeadBetween(f, 5.5f, 9.0f) && f.feet().y > 2.5f && !f.scene->FindObjectsOfType<Punji>().empty();
     },
     true},
    {"boss_fires_a_salvo_at_the_hero_on_the_pillar", kGunBossLevel, [](LevelFixture& f) { EXPECT_EQ(Rockets(f), 0u); },
     LEVEL_21_ONTO_THE_PILLAR,
     [](LevelFixture& f) { return DeadBetween(f, 23.5f, 26.5f) && f.feet().y > 2.9f && Rockets(f) >= 1u; }, true},
};

class FaceAndGunBossTrick : public ::testing::TestWithParam<Trick> {};

TEST_P(FaceAndGunBossTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, FaceAndGunBossTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

using Hit = testing::BossHit;

// The solution of level 21 through the real game scene: the critter on guard falls to a bullet
// without a word to the boss bar; then each bullet that finds the boss takes one hit point and
// steps the bar down by one share, which it shows once its 0.2 s slide is over, never below
// empty; the hit that takes the last point kills the boss, whose removal 2 s later wins.
TEST(GunBossLevel, BulletsStepTheBossBarDownHitByHitAndTheWinFollowsTheBossRemoval) {
    LevelFixture f;
    std::vector<Hit> hits;
    std::vector<int> hpAtHit;
    int frame = 0;
    BossController* boss = nullptr;
    Subscription watch = f.scene->System<EventBus>().Subscribe("Update_Hp_Boss", [&](const EventValue& v) {
        hits.push_back({frame, v.AsFloat()});
        hpAtHit.push_back(boss ? boss->Hp : -100);
    });
    f.StartLevel(kGunBossLevel);
    boss = Boss(f);
    ASSERT_NE(boss, nullptr);
    const int maxHp = boss->maxHp;
    ASSERT_GE(maxHp, 3);
    EnemyController* critter = Find(f, "Critter").GetComponent<EnemyController>();
    ASSERT_NE(critter, nullptr);
    ASSERT_EQ(critter->maxHp, 1);

    ReplayPlayer replay(ReplayScript::Load(JF_SOURCE_CONTENT_DIR "/levels/level_21.replay"));
    constexpr int kSlideFrames = 11;
    std::vector<float> fills;
    int critterDeath = -1, critterHp = -100, deathFrame = -1, winFrame = -1;
    std::size_t bulletsInFlight = 0;
    for (; frame < LevelFixture::Frames(40.0f) && winFrame < 0; ++frame) {
        replay.Advance(frame * static_cast<double>(LevelFixture::kFrame), *f.scene);
        const std::size_t hitsBefore = hits.size();
        const std::size_t flying = f.scene->FindObjectsOfType<Bullet>().size();
        f.scene->Frame(LevelFixture::kFrame);
        if (hits.size() > hitsBefore) bulletsInFlight += flying;
        if (!hits.empty() && frame == hits.back().frame + kSlideFrames) fills.push_back(Hud().hpBoss->fillAmount);
        ASSERT_GE(Hud().hpBoss->fillAmount, 0.0f) << "the bar went below empty";
        // The fallen critter is removed 2 s after its death.
        if (critterDeath < 0 && critter->isDie) {
            critterDeath = frame;
            critterHp = critter->Hp;
        }
        if (deathFrame < 0 && Boss(f) && Boss(f)->isDie) deathFrame = frame;
        if (f.won()) winFrame = frame;
        ASSERT_FALSE(f.lost()) << "the solution died at " << f.feet().x << ", " << f.feet().y;
    }
    ASSERT_GE(critterDeath, 0) << "the critter on guard never fell";
    ASSERT_FALSE(hits.empty()) << "no bullet found the boss";
    EXPECT_LT(critterDeath, hits.front().frame) << "the critter falls before the boss is hit";
    EXPECT_EQ(critterHp, 0) << "a bullet, not a fall, took the critter";

    ASSERT_EQ(hits.size(), static_cast<std::size_t>(maxHp)) << "one event per hit on the boss, none for the critter";
    ASSERT_EQ(fills.size(), hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const float expected = static_cast<float>(maxHp - 1 - static_cast<int>(i)) / static_cast<float>(maxHp);
        EXPECT_FLOAT_EQ(hits[i].value, expected) << "hit " << i + 1;
        EXPECT_EQ(hpAtHit[i], maxHp - 1 - static_cast<int>(i)) << "the event tells the boss's hit points after hit " << i + 1;
        EXPECT_FLOAT_EQ(fills[i], expected) << "the bar after hit " << i + 1;
        if (i > 0) {
            EXPECT_GE(hits[i].frame - hits[i - 1].frame, kSlideFrames) << "hits too close to see each step";
        }
    }
    EXPECT_GE(bulletsInFlight, hits.size()) << "a hit came without a bullet in the air";
    testing::ExpectTheWinTwoSecondsAfterTheBossFell(f, hits, deathFrame, winFrame);
}

}  // namespace
}  // namespace jf::test
