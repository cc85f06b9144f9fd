// The boss level played through the real game scene: its solution wears the boss down shot by
// shot, the boss bar follows every hit, and the level is won two seconds after the boss falls.
// Then its tricks, each played the way a first-time player would.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/enemy_controller.hpp"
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

using testing::LevelFixture;
constexpr int kBossLevel = 9;

using testing::Hud;
using Hit = testing::BossHit;
BossController* Boss(LevelFixture& f) { return testing::TheBoss(f); }

TEST(BossLevel, TheSolutionShootsTheBossDownTheBarFollowsEachHitAndTheWinComesTwoSecondsAfterItsFall) {
    LevelFixture f;
    std::vector<Hit> hits;
    int frame = 0;
    Subscription watch = f.scene->System<EventBus>().Subscribe(
        "Update_Hp_Boss", [&](const EventValue& v) { hits.push_back({frame, v.AsFloat()}); });
    f.StartLevel(kBossLevel);
    BossController* boss = Boss(f);
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->maxHp, 3);
    ASSERT_TRUE(Hud().bossUI->activeSelf()) << "the boss shows its bar when it starts";

    ReplayPlayer replay(ReplayScript::Load(JF_SOURCE_CONTENT_DIR "/levels/level_09.replay"));
    // Each hit's fill is looked at once the bar's 0.2 s slide is over, before the next hit.
    constexpr int kSlideFrames = 11;
    std::vector<float> fills;
    int deathFrame = -1, winFrame = -1;
    for (; frame < LevelFixture::Frames(30.0f) && winFrame < 0; ++frame) {
        replay.Advance(frame * static_cast<double>(LevelFixture::kFrame), *f.scene);
        f.scene->Frame(LevelFixture::kFrame);
        if (!hits.empty() && frame == hits.back().frame + kSlideFrames) fills.push_back(Hud().hpBoss->fillAmount);
        if (deathFrame < 0 && Boss(f) && Boss(f)->isDie) deathFrame = frame;
        if (f.won()) winFrame = frame;
        ASSERT_FALSE(f.lost()) << "the solution died at " << f.feet().x << ", " << f.feet().y;
    }
    ASSERT_EQ(hits.size(), 3u) << "three shots take the boss's three hit points";
    const float expected[] = {2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    ASSERT_EQ(fills.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(hits[i].value, expected[i]) << "hit " << i + 1;
        EXPECT_FLOAT_EQ(fills[i], expected[i]) << "the bar after hit " << i + 1;
        if (i > 0) {
            EXPECT_GE(hits[i].frame - hits[i - 1].frame, kSlideFrames) << "hits too close to see each fill";
        }
    }
    testing::ExpectTheWinTwoSecondsAfterTheBossFell(f, hits, deathFrame, winFrame);
}

using Trick = testing::LevelTrickCase;

// A plain enemy (not the boss) within `reach` of the player's feet.
bool CritterNear(LevelFixture& f, float reach) {
    for (EnemyController* e : f.scene->FindObjectsOfType<EnemyController>())
        if (!dynamic_cast<BossController*>(e) && (e->transform().position().xy() - f.feet()).Length() < reach)
            return true;
    return false;
}

const Trick kTricks[] = {
    // The first gift box drops a critter straight onto the head that bumped it.
    {"first_gift_box_drops_a_critter_on_the_head", kBossLevel, nullptr, "0.20 down Right\n0.70 up Right\n0.80 tap Space",
     [](LevelFixture& f) { return f.player().dead() && f.feet().x < 9.0f && CritterNear(f, 1.5f); }, true},
    // Landing on the boss is the player's death, not the boss's.
    {"stomping_the_boss_kills_the_player", kBossLevel, nullptr,
     "0.20 down Right\n0.98 up Right\n7.40 down Right\n7.42 tap Space\n7.88 up Right",
     [](LevelFixture& f) {
         BossController* boss = Boss(f);
         return f.player().dead() && boss && !boss->isDie && boss->Hp == boss->maxHp &&
                f.feet().y > boss->transform().position().y + 1.5f;
     },
     true},
};

class BossLevelTrick : public ::testing::TestWithParam<Trick> {};

TEST_P(BossLevelTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, BossLevelTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

}  // namespace
}  // namespace jf::test
