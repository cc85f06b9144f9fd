// The sky level and the king's den through the real game scene. The sky's tricks (a sun that
// turns its face and comes down on a runner, a smiling cloud at head height, a thunder cloud that
// strikes the landing past its pit) and the den's (ground that gives way under the health bar, a
// sun over the den's roof, the king in front of his flag), each played the way a first-time
// player would. Then the den's solution: every bump of the king's health bar from below takes one
// of his hit points, the bar's block gives way once they are gone, and the win follows his fall.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/enemy_controller.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "level_objects/spikes_and_trolls.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/render/camera.hpp"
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
using testing::LevelTrickCase;

constexpr int kSkyLevel = 18;
constexpr int kDenLevel = 19;

Vec2 At(GameObject& go) { return go.transform().position().xy(); }
bool Dead(LevelFixture& f) { return f.player().dead(); }
bool Gone(LevelFixture& f, const char* name) {
    GameObject* go = f.scene->Find(name);
    return !go || !go->activeInHierarchy();
}
// Dead with the player's middle within `reach` of the object named `name`.
bool DeadBy(LevelFixture& f, const char* name, float reach) {
    return Dead(f) && (At(Find(f, name)) - (f.feet() + Vec2{0.0f, 0.5f})).Length() < reach;
}
bool BoltNearThePlayer(LevelFixture& f) {
    for (Flash* bolt : f.scene->FindObjectsOfType<Flash>())
        if ((bolt->transform().position().xy() - f.feet()).Length() < 1.5f) return true;
    return false;
}

BossController* King(LevelFixture& f) { return testing::TheBoss(f); }

// The sky's solution up to the cloud at head height: stop when the sun turns, hop over it.
#define SKY_PAST_THE_SUN "0.20 down Right\n0.75 up Right\n2.00 down Right\n2.90 tap Space\n"
// The den's solution up to the near end of the platform under the bar.
#define DEN_ON_THE_PLATFORM "0.20 down Right\n0.40 tap Space\n0.66 up Right\n"
// From there over the ground that gives way to the platform's far end.
#define DEN_AT_THE_FAR_END DEN_ON_THE_PLATFORM "1.60 down Right\n1.62 tap Space\n2.02 up Right\n"

const LevelTrickCase kTricks[] = {
    {"sun_turns_and_comes_down_on_a_runner", kSkyLevel, [](LevelFixture& f) { EXPECT_GT(At(Find(f, "Sun")).y, 8.0f); },
     "0.20 down Right", [](LevelFixture& f) { return At(Find(f, "Sun")).y < 4.0f && DeadBy(f, "Sun", 1.3f); }, true},
    {"smiling_cloud_at_head_height_turns_dark", kSkyLevel, nullptr, SKY_PAST_THE_SUN,
     [](LevelFixture& f) { return DeadBy(f, "LowCloud", 1.8f); }, true},
    {"thunder_cloud_strikes_where_the_pit_jump_lands", kSkyLevel, nullptr, SKY_PAST_THE_SUN "3.92 tap Space\n5.15 tap Space",
     [](LevelFixture& f) {
         return Find(f, "StormCloud").GetComponent<CloudFlash>()->isActivation && Dead(f) && f.feet().x > 48.0f &&
                BoltNearThePlayer(f);
     },
     true},
    {"middle_of_the_platform_gives_way", kDenLevel, nullptr, DEN_ON_THE_PLATFORM "1.60 down Right",
     [](LevelFixture& f) { return Gone(f, "FakeGround") && Dead(f) && f.feet().y < 1.0f; }, true},
    {"sun_comes_down_on_the_dens_roof", kDenLevel, nullptr,
     DEN_AT_THE_FAR_END "2.80 down Right\n2.82 tap Space",
     [](LevelFixture& f) { return f.feet().x > 13.0f && DeadBy(f, "Sun", 1.3f); }, true},
    {"king_stands_in_front_of_his_flag", kDenLevel, nullptr, DEN_AT_THE_FAR_END "2.60 down Right\n2.66 up Right\n3.20 down Right",
     [](LevelFixture& f) {
         BossController* king = King(f);
         return king && !king->isDie && Dead(f) && f.feet().x < At(Find(f, "Goal")).x - 1.0f &&
                (At(king->gameObject()) - f.feet()).Length() < 1.6f;
     },
     true},
};

class SkyAndDenTrick : public ::testing::TestWithParam<LevelTrickCase> {};

TEST_P(SkyAndDenTrick, Fires) { testing::PlayLevelTrick(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Shipped, SkyAndDenTrick, ::testing::ValuesIn(kTricks), testing::LevelTrickName);

// The troll face that shows with the sun is gone again a moment later, out of the way.
TEST(SkyLevel, TheGrinShowsWithTheSunAndLeavesAfterItsTime) {
    LevelFixture f;
    f.StartLevel(kSkyLevel);
    auto grins = [&] { return f.scene->FindObjectsOfType<FaceTroll>(true); };
    ASSERT_EQ(grins().size(), 1u);
    GameObject& grin = grins().front()->gameObject();
    EXPECT_FALSE(grin.activeSelf()) << "the grin hides until the sun turns";
    f.Play("0.20 down Right\n0.75 up Right");
    ASSERT_TRUE(f.RunUntil([&] { return grin.activeSelf(); }, 2.0f));
    int frames = 0;
    EXPECT_TRUE(f.RunUntil([&] { return ++frames, At(Find(f, "Sun")).y < 3.0f; }, 1.3f)) << "the grin came without the sun";
    ASSERT_TRUE(f.RunUntil([&] { return ++frames, grins().empty(); }, 3.0f));
    EXPECT_NEAR(static_cast<float>(frames) * LevelFixture::kFrame, 1.5f, 3 * LevelFixture::kFrame);
    EXPECT_FALSE(Dead(f));
}

using Hit = testing::BossHit;

struct BarAfterHit {
    float fill;
    float trail;
    int markers;
    bool blockIsTrigger;
};

TEST(DenLevel, EachBumpTakesOneHitTheBlockGivesWayAtZeroAndTheWinFollowsTheKingsFall) {
    LevelFixture f;
    std::vector<Hit> hits;
    int frame = 0;
    Subscription watch = f.scene->System<EventBus>().Subscribe(
        "Update_Hp_Boss", [&](const EventValue& v) { hits.push_back({frame, v.AsFloat()}); });
    f.StartLevel(kDenLevel);
    BossController* king = King(f);
    ASSERT_NE(king, nullptr);
    ASSERT_TRUE(king->isBreakHp);
    ASSERT_EQ(king->maxHp, 4);
    InGameUI& hud = *UIManager::Instance()->ingameUI.Get();
    ASSERT_TRUE(hud.bossUI->activeSelf());
    Collider2D* block = hud.BreakBlock();
    ASSERT_NE(block, nullptr);
    Transform& bar = hud.hpBoss->transform();
    EXPECT_FALSE(block->isTrigger) << "the king makes the bar's block solid";
    EXPECT_EQ(bar.childCount(), 3) << "four hit points show three markers";
    const Vec3 camera = Camera::Main(*f.scene)->transform().position();

    ReplayPlayer replay(ReplayScript::Load(JF_SOURCE_CONTENT_DIR "/levels/level_19.replay"));
    // Each hit is looked at once the bar's 0.2 s slide is over, before the next bump.
    constexpr int kSlideFrames = 11;
    std::vector<BarAfterHit> bars;
    int deathFrame = -1, winFrame = -1;
    for (; frame < LevelFixture::Frames(20.0f) && winFrame < 0; ++frame) {
        replay.Advance(frame * static_cast<double>(LevelFixture::kFrame), *f.scene);
        f.scene->Frame(LevelFixture::kFrame);
        if (!hits.empty() && frame == hits.back().frame + kSlideFrames) {
            bars.push_back({hud.hpBoss->fillAmount, hud.HpBossPr->fillAmount, bar.childCount(), block->isTrigger});
            EXPECT_EQ(Camera::Main(*f.scene)->transform().position(), camera) << "the camera moved under the bar";
        }
        if (deathFrame < 0 && King(f) && King(f)->isDie) deathFrame = frame;
        if (f.won()) winFrame = frame;
        ASSERT_FALSE(f.lost()) << "the solution died at " << f.feet().x << ", " << f.feet().y;
    }
    ASSERT_EQ(hits.size(), 4u) << "four bumps take the king's four hit points";
    const BarAfterHit expected[] = {{0.75f, 0.75f, 2, false}, {0.5f, 0.5f, 1, false}, {0.25f, 0.25f, 0, false}, {0.0f, 0.0f, 0, true}};
    ASSERT_EQ(bars.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(hits[i].value, expected[i].fill) << "hit " << i + 1;
        EXPECT_FLOAT_EQ(bars[i].fill, expected[i].fill) << "the bar after hit " << i + 1;
        EXPECT_FLOAT_EQ(bars[i].trail, expected[i].trail) << "the bar's trail after hit " << i + 1;
        EXPECT_EQ(bars[i].markers, expected[i].markers) << "markers after hit " << i + 1;
        EXPECT_EQ(bars[i].blockIsTrigger, expected[i].blockIsTrigger) << "the block after hit " << i + 1;
        if (i > 0) {
            EXPECT_GE(hits[i].frame - hits[i - 1].frame, kSlideFrames) << "bumps too close to see each fill";
        }
    }
    testing::ExpectTheWinTwoSecondsAfterTheBossFell(f, hits, deathFrame, winFrame, "king");
}

}  // namespace
}  // namespace jf::test
