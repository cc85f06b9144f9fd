// The hazards in the game scene: the bomb the player rides and its countdown, birds, rockets and
// their battery, the enemy spawner, the iron ball, anvils and the dumbbell, and the break block
// of the boss bar in a boss fight.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/enemy_controller.hpp"
#include "core/player_controller.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/transform.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/level_fixture.hpp"

namespace jf {
namespace {

using testing::LevelFixture;

// Runs the level's hazards in a live scene and checks how they time themselves, move, kill and get
// reused. Each test builds a Yard, which lays a floor, parks the player away from the middle and
// records the boss bar values sent over the event bus. Hazards are placed through the fixture or
// taken from the object pool; the pool matters where a reused object must not keep timers or flags
// from its last use. Tests then call entry points such as Activation, Troll or OnStart, or let
// physics make the contact, and step the clock to just before and just after a deadline. One Yard
// holds one scene, so a test that needs a fresh start builds another.
struct Yard {
    LevelFixture f;
    std::vector<float> heard;
    // Member order matters: the subscription needs the fixture's scene and writes into heard, so
    // both must be built before it and, as members die in reverse order, outlive it. The lambda
    // holds this, so a Yard must stay where it was built.
    Subscription watch = f.scene->System<EventBus>().Subscribe(
        "Update_Hp_Boss", [this](const EventValue& v) { heard.push_back(v.AsFloat()); });

    Yard() {
        // The floor is centred half a unit down and one unit thick, so its top is at y = 0, and it
        // runs from x = -40 to 40. The player at -30 stands clear of hazards placed near the
        // origin.
        f.Ground({0, -0.5f}, {80, 1});
        f.StartAt({-30, 0});
    }
    GameObject& FromPool(std::string_view name, Vec2 at) {
        // Going through the pool rather than the fixture's Spawn lets a test get back an object
        // that was recycled earlier, with whatever state its reset left.
        return f.scene->System<ObjectPool>().Spawn(f.content.library()->Get(name), {at.x, at.y, 0}, 0.0f);
    }
    template <class T>
    std::vector<T*> Live() {
        std::vector<T*> live;
        // Recycled objects are inactive but still exist, so the filter on the hierarchy keeps them
        // out of the counts.
        for (T* t : f.scene->FindObjectsOfType<T>())
            if (t->gameObject().activeInHierarchy()) live.push_back(t);
        return live;
    }
};

// --- The bomb --------------------------------------------------------------------------------

struct CountdownCase {
    // In seconds; the tests multiply by 10 to get the countdown's ticks, so 3.0 is 30 ticks.
    float duration;
    int ridden;  // tenths ridden before the player steps off
};

TEST(Bomb, AfterAPauseTheCountdownGoesOnInTenthsAndEndsAtZeroOnTime) {
    // The time left after the pause is 30 - 13 = 17, 20 - 7 = 13 and 10 - 1 = 9 tenths.
    for (CountdownCase c : {CountdownCase{3.0f, 13}, CountdownCase{2.0f, 7}, CountdownCase{1.0f, 1}}) {
        SCOPED_TRACE(std::to_string(c.duration) + " s, off after " + std::to_string(c.ridden) + " tenths");
        Yard y;
        GameObject& go = y.FromPool("bomb", {0, 0});
        Bomb& bomb = *go.GetComponent<Bomb>();
        bomb.duration = c.duration;
        Text& text = *bomb.timeTxt.Get();
        y.f.Step(1);
        bomb.Activation();
        EXPECT_EQ(text.text, Bomb::TimeText(static_cast<int>(c.duration * 10)));
        // The extra 0.02 s puts the pause clearly between two ticks: after 1.32 s the 13th tick
        // has fallen and the 14th has not, whatever the frame rounding.
        y.f.Seconds(c.ridden * 0.1f + 0.02f);
        bomb.Pause();
        const int left = static_cast<int>(c.duration * 10) - c.ridden;
        EXPECT_EQ(bomb.TicksLeft(), left);
        EXPECT_FALSE(text.gameObject().activeSelf()) << "the countdown hides while nobody rides";
        const float x = go.transform().position().x;
        // A full second is ten ticks long, so a countdown or ride that kept running while paused
        // could not go unnoticed.
        y.f.Seconds(1.0f);
        EXPECT_EQ(bomb.TicksLeft(), left) << "paused";
        EXPECT_FLOAT_EQ(go.transform().position().x, x) << "the ride stands still too";
        ObjectRef ref = go.Self();
        bomb.Activation();
        EXPECT_EQ(text.text, Bomb::TimeText(left)) << "the time left shows again";
        std::vector<std::string> shown{text.text};
        int frames = 0;
        // The bomb may be gone after any step, so the reference is tested before it is used. The
        // cap of 600 frames ends the loop if the bomb never explodes.
        while (ref && ref->activeInHierarchy() && frames < 600) {
            y.f.Step(1);
            ++frames;
            // Only changes are stored, so the length of the list is the number of different texts
            // shown in a row.
            if (text.text != shown.back()) shown.push_back(text.text);
        }
        EXPECT_NEAR(frames, LevelFixture::Frames(left * 0.1f), 1) << "it explodes when the time left has run";
        // Both ends count: 17 tenths left gives 1.7 down to 0, which is 18 texts, the first being
        // the one stored before the loop.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(left + 1)) << "one text a tenth";
        EXPECT_EQ(shown.back(), "0") << "the count ends at 0, never below";
    }
}

TEST(Bomb, TheTimeLeftReadsAsAPlainNumber) {
    // Ticks are tenths of a second. Whole seconds drop the fraction, so 30 reads 3 and not 3.0,
    // while 1 keeps its leading zero as 0.1.
    const std::pair<int, const char*> cases[] = {{30, "3"}, {25, "2.5"}, {17, "1.7"}, {1, "0.1"}, {0, "0"}};
    for (auto [ticks, text] : cases) EXPECT_EQ(Bomb::TimeText(ticks), text);
}

TEST(Bomb, ThePlayerRidesItAndIsLeftStandingInTheSceneWhenItExplodes) {
    Yard y;
    GameObject& go = y.f.Spawn("bomb", {0, 0});
    Bomb& bomb = *go.GetComponent<Bomb>();
    bomb.duration = 1.0f;
    bomb.targetX = 3.0f;
    ObjectRef ref = go.Self();
    // Starting 1.2 above the floor makes the player fall onto the bomb, so the ride begins by a
    // real landing and not by a direct call.
    y.f.StartAt({0, 1.2f});
    ASSERT_TRUE(y.f.RunUntil([&] { return bomb.isActive; }, 1.0f)) << "landing on the bomb starts it";
    EXPECT_EQ(y.f.player().transform().parent(), &go.transform()) << "the player rides it";
    ASSERT_TRUE(y.f.RunUntil([&] { return !ref || !ref->activeInHierarchy(); }, 1.5f));
    EXPECT_TRUE(y.f.player().gameObject().activeInHierarchy()) << "the player stays in the scene";
    // The player is a child of the bomb during the ride and would be switched off or destroyed
    // along with it if it were not let go first.
    EXPECT_EQ(y.f.player().transform().parent(), nullptr) << "and holds on to nothing";
    EXPECT_NEAR(y.f.feet().x, 3.0f, 0.3f) << "where the ride ended";
    // The explosion is a separate object spawned at the end of the ride; two steps give physics
    // time to report its contact with the player.
    y.f.Step(2);
    EXPECT_TRUE(y.f.player().dead()) << "the explosion spawned there kills a player who stayed on";
}

// --- Bullets, rockets and birds ----------------------------------------------------------------

TEST(Bullet, ABulletAHitRecycledEarlyFliesItsNextShotInFull) {
    Yard y;
    y.f.Ground({4, 3}, {0.5f, 4});
    Bullet& b = *y.FromPool("bullet", {2.5f, 3}).GetComponent<Bullet>();
    // The wall's near face is at 4 - 0.25 = 3.75, so at speed 12 the bullet covers the 1.25 units
    // in about a tenth of a second.
    b.OnStart(12.0f, true);
    ASSERT_TRUE(y.f.RunUntil([&] { return !b.gameObject().activeSelf(); }, 0.2f)) << "the wall stops it";
    Bullet& again = *y.FromPool("bullet", {-2, 6}).GetComponent<Bullet>();
    // The rest of the test means something only if the pool hands back the very same bullet.
    ASSERT_EQ(&again, &b);
    EXPECT_FALSE(again.firedByPlayer()) << "a bullet handed out again starts as a level's bullet";
    again.OnStart(-12.0f, true);
    // A bullet lives between 0.2 and 0.28 s. The first shot used up about 0.1 s, so a recycle
    // timer left over from it would fire before this check.
    y.f.Seconds(0.2f);
    EXPECT_TRUE(again.gameObject().activeSelf()) << "the first shot's timed recycle went with it";
    y.f.Seconds(0.08f);
    EXPECT_FALSE(again.gameObject().activeSelf());
}

TEST(Bullet, OnlyABossHitTellsTheBossBarAndNeverBelowEmpty) {
    Yard y;
    EnemyController& walker = *y.f.Spawn("enemy", {6, 0}).GetComponent<EnemyController>();
    // Set before the first step, so that the walker starts with 2 points and one hit leaves 1.
    walker.maxHp = 2;
    y.f.Step(2);
    // The walker may have moved during the two steps, so the bullet is placed from its present
    // position. Two units at speed 12 take about 0.17 s, inside the 0.25 s waited.
    Bullet& b = *y.FromPool("bullet", {walker.transform().position().x - 2.0f, 0.4f}).GetComponent<Bullet>();
    b.OnStart(12.0f, true);
    y.f.Seconds(0.25f);
    EXPECT_EQ(walker.Hp, 1);
    EXPECT_TRUE(y.heard.empty()) << "a walker has no bar";

    auto* boss = y.f.Spawn("boss", {-12, 0}).GetComponent<BossController>();
    y.f.Step(2);
    // Emptying the boss by hand makes the next hit the one that goes past zero.
    boss->Hp = 0;
    Bullet& late = *y.FromPool("bullet", {boss->transform().position().x + 2.5f, 0.8f}).GetComponent<Bullet>();
    late.OnStart(-12.0f, true);
    y.f.Seconds(0.25f);
    EXPECT_EQ(boss->Hp, -1) << "a hit past 0 still counts";
    // Any number of messages is accepted here, none included; only a negative value fails.
    for (float v : y.heard) EXPECT_GE(v, 0.0f) << "but the bar is told no value below empty";
}

TEST(Rocket, ARocketThatHitThePlayerFliesItsNextFlightInFull) {
    Yard y;
    Rocket& r = *y.FromPool("rocket", {0, 5}).GetComponent<Rocket>();
    r.duration = 1.0f;
    r.OnStart({-6, 5, 0});
    y.f.Seconds(0.3f);
    // Called directly, this stands for the contact with the player, who is really far off at x =
    // -30. It ends the flight 0.3 s into its 1.0 s.
    r.Activation();
    EXPECT_FALSE(r.gameObject().activeSelf());
    EXPECT_TRUE(y.f.player().dead());
    Rocket& again = *y.FromPool("rocket", {20, 5}).GetComponent<Rocket>();
    ASSERT_EQ(&again, &r);
    again.OnStart({10, 5, 0});
    // The first flight had 0.7 s left to run, so a recycle still pending from it would have hidden
    // the rocket by now.
    y.f.Seconds(0.9f);
    EXPECT_TRUE(again.gameObject().activeSelf()) << "the old flight does not end the new one";
    EXPECT_GT(again.transform().position().x, 10.5f);
    // The new flight is now 1.05 s old, just past its duration of 1.0 s.
    y.f.Seconds(0.15f);
    EXPECT_FALSE(again.gameObject().activeSelf()) << "recycled at its own target";
}

TEST(AreaSpawnBullet, ThreeRocketsFlyAsAColumnAndTheAreaFiresOnce) {
    Yard y;
    GameObject& area = y.f.Spawn("area_spawn_bullet", {0, 10});
    auto& battery = *area.GetComponent<AreaSpawnBullet>();
    // The column hangs down from this point, one unit between rockets: with y = 4 and three
    // rockets the heights are 4, 3 and 2.
    battery.posSpawn = {10, 4};
    battery.posTarget = {-4, 6};
    battery.amountBullet = 3;
    y.f.Step(1);
    battery.Activation();
    battery.Activation();
    auto rockets = y.Live<Rocket>();
    ASSERT_EQ(rockets.size(), 3u) << "entering again does nothing";
    std::vector<float> ys;
    for (Rocket* r : rockets) ys.push_back(r->transform().position().y);
    // The search promises no order, so the heights are sorted before they are compared.
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<float>{2, 3, 4}));
    // Checked just before arrival, when every rocket must be close to the target's x of -4; a
    // tenth of a second later they must all be gone.
    y.f.Seconds(battery.duration - 0.05f);
    for (Rocket* r : rockets) EXPECT_LT(r->transform().position().x, -3.0f);
    y.f.Seconds(0.1f);
    EXPECT_TRUE(y.Live<Rocket>().empty()) << "each rocket goes at its target";
}

TEST(Bird, ItFacesEachWayForALegAndAPlayersBulletBringsItDown) {
    Yard y;
    GameObject& go = y.f.Spawn("bird", {0, 4});
    Bird& bird = *go.GetComponent<Bird>();
    y.f.Step(1);
    Skeleton* pose = bird.skeletonAnimation->skeleton();
    ASSERT_NE(pose, nullptr);
    for (int leg = 0; leg < 4; ++leg) {
        SCOPED_TRACE("leg " + std::to_string(leg));
        // Even legs go out to local x = 5 with the skeleton flipped, odd legs come back to 0
        // unflipped.
        EXPECT_EQ(pose->flipX, leg % 2 == 0);
        // A leg takes 2 s. The position is read 0.1 s before its end, and the remaining 0.1 s
        // brings the loop to the start of the next leg.
        y.f.Seconds(1.9f);
        EXPECT_NEAR(go.transform().localPosition().x, leg % 2 == 0 ? 5.0f : 0.0f, 0.3f);
        y.f.Seconds(0.1f);
    }
    const float high = go.transform().position().y;
    // Four legs bring the bird back to where it began; the bullet starts 1.5 units to its left at
    // the same height and flies right into it.
    Bullet& b = *y.FromPool("bullet", {go.transform().position().x - 1.5f, high}).GetComponent<Bullet>();
    b.OnStart(12.0f, true);
    y.f.Seconds(1.1f);
    EXPECT_TRUE(bird.dead());
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_NEAR(go.transform().position().y, high - 7.5f, 0.05f);
    EXPECT_FALSE(go.GetComponent<Collider2D>()->enabled()) << "it harms nobody any more";
}

// --- Spawner, iron ball, anvils --------------------------------------------------------------

TEST(PointSpawnEnemy, EnemiesComeOutAtTheEntryAndThenEveryDuration) {
    Yard y;
    auto& point = *y.f.Spawn("point_spawn_enemy", {10, 1}).GetComponent<PointSpawnEnemy>();
    point.amountSpawn = 3;
    point.duration = 1.5f;
    y.f.Step(1);
    point.Activation();
    // The second call must not start a second series, or the first sample would already count two
    // enemies.
    point.Activation();
    std::vector<std::size_t> seen;
    // These are gaps, not times: the samples fall at 0, 1.4, 1.6, 2.8, 3.2 and 5.2 s. Enemies come
    // at 0, 1.5 and 3.0 s, and the last sample shows that amountSpawn = 3 ends the series.
    for (float t : {0.0f, 1.4f, 0.2f, 1.2f, 0.4f, 2.0f}) {
        y.f.Seconds(t);
        seen.push_back(y.Live<EnemyController>().size());
    }
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 1, 2, 2, 3, 3}));
}

TEST(IronBall, HarmlessUntilTrolledThenEveryMoveStopsWithTheFirstToEnd) {
    Yard y;
    GameObject& go = y.f.Spawn("iron_ball", {0, 3});
    IronBall& ball = *go.GetComponent<IronBall>();
    ball.targetX = -4;
    ball.targetY = 1;
    ball.duration = 1.0f;
    // With this set the ball travels in height as well, so both targets must be reached together.
    ball.isMoveY = true;
    y.f.Step(1);
    ball.BodyActivation();
    EXPECT_FALSE(y.f.player().dead()) << "at rest it is harmless";
    ball.Troll();
    y.f.Seconds(0.5f);
    EXPECT_NE(go.transform().rotation(), 0.0f) << "it spins as it rolls";
    // Now 1.1 s into a move of 1.0 s, so both coordinates must rest on their targets.
    y.f.Seconds(0.6f);
    EXPECT_NEAR(go.transform().position().x, -4.0f, 0.01f);
    EXPECT_NEAR(go.transform().position().y, 1.0f, 0.01f);
    const float turned = go.transform().rotation();
    y.f.Seconds(0.5f);
    EXPECT_FLOAT_EQ(go.transform().rotation(), turned) << "the spin stopped with the move";
    ball.BodyActivation();
    EXPECT_TRUE(y.f.player().dead()) << "stopped, it is still deadly";
}

// The rumble plays while the ball rolls and falls silent when the roll ends, and when a ball
// still rolling is put back in the pool.
TEST(IronBall, RumblesWhileItRollsAndFallsSilentWhenItStopsOrIsPutAway) {
    Yard y;
    ObjectPool& pool = y.f.scene->System<ObjectPool>();
    const PrefabRef prefab = y.f.content.library()->Get("iron_ball");
    ASSERT_TRUE(prefab);
    // The ball from the first round is recycled before the second begins, so the check for silence
    // at rest also covers a reused ball.
    for (bool putAway : {false, true}) {
        SCOPED_TRACE(putAway ? "put away while rolling" : "rolls to its end");
        GameObject& go = pool.Spawn(prefab, {0, 3, 0}, 0.0f);
        IronBall& ball = *go.GetComponent<IronBall>();
        AudioSource& rumble = *ball.audioSource.Get();
        ball.targetX = -4;
        ball.duration = 1.0f;
        y.f.Step(1);
        EXPECT_FALSE(rumble.isPlaying()) << "silent at rest";
        ball.Troll();
        y.f.Seconds(0.5f);
        ASSERT_TRUE(rumble.GetClip());
        EXPECT_EQ(rumble.GetClip()->name(), "ballRun");
        EXPECT_TRUE(rumble.isPlaying()) << "it rumbles as it rolls";
        if (putAway) pool.Recycle(go);
        else y.f.Seconds(0.6f);
        // There is no step between the recycle and this check: putting the ball away must silence
        // it at once.
        EXPECT_FALSE(rumble.isPlaying());
        if (!putAway) pool.Recycle(go);
        y.f.Step(1);
    }
}

TEST(Dumbbell, EachDumbbellDropsAnAnvilThatKillsAsItsOwnFlagSays) {
    Yard y;
    // The deadly case runs first, so the anvil reused in the second round still carries true
    // unless the dumbbell overwrites it.
    for (bool kills : {true, false}) {
        SCOPED_TRACE(kills ? "deadly" : "harmless");
        auto& dumbbell = *y.f.Spawn("dumbbell", {4, 0.3f}).GetComponent<Dumbbell>();
        dumbbell.dumbellKillPlayer = kills;
        y.f.Step(1);
        dumbbell.Activation();
        auto anvils = y.Live<Anvil>();
        ASSERT_EQ(anvils.size(), 1u);
        EXPECT_EQ(anvils[0]->killPlayer, kills) << "an anvil handed out again takes this dumbbell's flag";
        // The drop height is measured in the world, not added to the dumbbell's own height of 0.3.
        EXPECT_FLOAT_EQ(anvils[0]->transform().position().y, Dumbbell::kDropHeight);
        EXPECT_FLOAT_EQ(anvils[0]->transform().position().x, 4.0f);
        // Put back by hand, so that the next round finds one live anvil and can get this one
        // again.
        y.f.scene->System<ObjectPool>().Recycle(anvils[0]->gameObject());
        y.f.Step(1);
    }
    // A new anvil from the template is as the designer made it.
    EXPECT_TRUE(y.f.Spawn("anvil", {40, 20}).GetComponent<Anvil>()->killPlayer);
}

TEST(Anvil, ItSmashesThroughGroundsAndKillsOnTheWayWhenDeadly) {
    Yard y;
    // The plank hangs between the anvil at 7 and the player at 0, so the anvil can reach the
    // player only by passing through it.
    GameObject& plank = y.f.Ground({0, 4}, {3, 0.3f});
    auto& anvil = *y.f.Spawn("anvil", {0, 7}).GetComponent<Anvil>();
    anvil.killPlayer = true;
    y.f.StartAt({0, 0});
    y.f.Seconds(1.5f);
    EXPECT_FALSE(plank.activeSelf()) << "the ground it passed is gone";
    EXPECT_TRUE(y.f.player().dead());
}

TEST(Apple, ATrollDropsItOntoItsTargetAndItsTouchKills) {
    Yard y;
    GameObject& go = y.f.Spawn("apple", {-30, 5});
    Apple& apple = *go.GetComponent<Apple>();
    // The target lies straight below the apple, at 0.3 above the floor where the player stands.
    apple.targetposition = {-30, 0.3f, 0};
    apple.duration = 0.5f;
    y.f.Step(1);
    apple.Troll();
    y.f.Seconds(0.6f);
    EXPECT_NEAR(go.transform().position().y, 0.3f, 0.01f);
    EXPECT_TRUE(y.f.player().dead()) << "it fell onto the player standing there";
}

TEST(AutoDestroy, TheObjectGoesAfterItsTime) {
    Yard y;
    // The reference turns empty only when the object is destroyed; an object merely switched off
    // would leave it valid, which is what the last check tells apart.
    ObjectRef blast = y.f.Spawn("bomb_explosion", {20, 1}).Self();
    const float life = blast->GetComponent<AutoDestroy>()->timeDestroy;
    y.f.Seconds(life - 0.05f);
    EXPECT_TRUE(blast);
    y.f.Seconds(0.1f);
    EXPECT_FALSE(blast) << "destroyed, not kept for reuse";
}

// --- The break block of the boss bar -----------------------------------------------------------

TEST(BreakHp, EachBumpOfTheBarTakesAMarkerAndTheLastOpensTheBlock) {
    Yard y;
    InGameUI& hud = *UIManager::Instance()->ingameUI.Get();
    hud.OnStart();  // in play, as a level start shows it
    // The overrides are part of the spawned data, so the boss already has them when it starts and
    // arms the block.
    GameObject& bossGo = y.f.SpawnJson(
        R"({"objects": [{"template": "boss", "overrides": {"BossController.isBreakHp": true, "BossController.maxHp": 4}}]})",
        {12, 0});
    auto& boss = *bossGo.GetComponent<BossController>();
    y.f.Step(2);
    // The breaker sits on the parent of the boss bar, while the markers counted below are children
    // of the bar itself.
    BreakHp& breaker = *hud.hpBoss->transform().parent()->gameObject().GetComponent<BreakHp>();
    Collider2D& block = breaker.BlockCollider();
    ASSERT_TRUE(breaker.isBreak) << "the boss armed the block";
    ASSERT_FALSE(block.isTrigger);
    auto markers = [&] { return hud.hpBoss->transform().childCount(); };
    const std::size_t before = markers();
    EXPECT_GT(before, 0u);
    // The view holds still, as a boss arena's camera bounds hold it; the block stands in the
    // world where the bar shows, at the top of the view.
    for (VirtualCamera* follow : y.f.scene->FindObjectsOfType<VirtualCamera>()) follow->SetEnabled(false);
    y.f.Step(1);
    const Vec3 at = block.transform().position();
    for (int hit = 1; hit <= 4; ++hit) {
        SCOPED_TRACE("hit " + std::to_string(hit));
        // Each round puts the player back 1.4 units under the block and sends it up at speed 12,
        // so the bump comes from a real head hit.
        y.f.player().transform().SetPosition({at.x, at.y - 1.4f, 0});
        y.f.body().velocity = {0, 12};
        y.f.Seconds(0.3f);
        EXPECT_EQ(boss.Hp, 4 - hit);
        // The expected count stops at zero because the subtraction is unsigned and there may be
        // fewer markers than hits.
        EXPECT_EQ(markers(), before > static_cast<std::size_t>(hit) ? before - hit : 0u) << "a marker goes with each hit";
        EXPECT_EQ(block.isTrigger, hit == 4) << "the hit that empties the bar opens the block";
    }
    EXPECT_TRUE(boss.isDie);
    // One message a hit, each the points left over 4. Quarters are exact in a float, so the list
    // can be compared for equality.
    EXPECT_EQ(y.heard, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
}

}  // namespace
}  // namespace jf
