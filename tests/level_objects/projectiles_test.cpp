// Bullets and the gun pick-up in the game scene: a player's shot takes a hit point and tells the
// boss bar, a level's bullet kills only the player, and a gun fires its shots one a second.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/enemy_controller.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "support/level_fixture.hpp"

namespace jf {
namespace {

using testing::LevelFixture;

// Members are built in this order and destroyed in reverse, so the scene and the list exist before
// the subscription starts and outlive it. The callback holds `this`, so a Range has to stay where
// it was built.
struct Range {
    LevelFixture f;
    std::vector<float> heard;
    Subscription watch = f.scene->System<EventBus>().Subscribe(
        "Update_Hp_Boss", [this](const EventValue& v) { heard.push_back(v.AsFloat()); });

    Range() {
        f.Ground({0, -0.5f}, {60, 1});
        f.StartAt({-20, 0});
    }
    /// A bullet from the pool at `at`, sent off at `speed`.
    Bullet& Shoot(Vec2 at, float speed, bool byPlayer) {
        PrefabRef bullet = f.content.library()->Get("bullet");
        GameObject& go = f.scene->System<ObjectPool>().Spawn(bullet, {at.x, at.y, 0}, 0.0f);
        Bullet& b = *go.GetComponent<Bullet>();
        // Speed and owner are handed over on every shot, because the pool may return a bullet that
        // still carries the last shot's state.
        b.OnStart(speed, byPlayer);
        return b;
    }
};

TEST(Bullet, APlayersShotsWearABossDownAndTheLastOneKillsIt) {
    Range r;
    auto* boss = r.f.Spawn("boss", {4, 0}).GetComponent<BossController>();
    r.f.Step(2);
    // The share of three hit points left after each shot, in step with an Hp of 2, 1 and 0.
    const float bar[] = {2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    for (int shot = 0; shot < 3; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot + 1));
        // The boss's place is read again for each shot, so the bullet always starts 2.5 to its
        // left. At 12 units a second it can fly 3.6 within the 0.3 s limit. A shot also vanishes
        // by itself after about a quarter second, so it is the Hp and boss bar checks that prove
        // the hit.
        Bullet& b = r.Shoot({boss->transform().position().x - 2.5f, 0.8f}, 12.0f, true);
        EXPECT_TRUE(r.f.RunUntil([&] { return !b.gameObject().activeSelf(); }, 0.3f)) << "the bullet flies on";
        EXPECT_EQ(boss->Hp, 2 - shot);
        // Stops the test here if no event came, since back() on an empty list is undefined. The
        // exact size also shows that a hit sends one event, not several.
        ASSERT_EQ(r.heard.size(), static_cast<std::size_t>(shot + 1));
        EXPECT_FLOAT_EQ(r.heard.back(), bar[shot]);
        EXPECT_EQ(boss->isDie, shot == 2) << "only the shot that finds no hit point left kills";
    }
    r.f.Seconds(2.05f);
    EXPECT_TRUE(r.f.won()) << "the boss's removal wins";
}

TEST(Bullet, APlayersShotThatHitsNothingIsGoneAQuarterSecondLater) {
    Range r;
    Bullet& b = r.Shoot({0, 3}, -12.0f, true);
    EXPECT_EQ(b.transform().GetChild(0).localScale().x, -1.0f) << "a shot to the left faces left";
    // At 12 units a second the shot has covered about 2.64 by now. The two waits add up to 0.28 s,
    // just past its lifetime.
    r.f.Seconds(0.22f);
    EXPECT_TRUE(b.gameObject().activeSelf());
    EXPECT_LT(b.transform().position().x, -2.0f);
    r.f.Seconds(0.06f);
    EXPECT_FALSE(b.gameObject().activeSelf());
    // The reused bullet was left facing left, so this fails if a new shot does not set its facing
    // again.
    Bullet& again = r.Shoot({0, 3}, 12.0f, true);
    ASSERT_EQ(&again, &b) << "the pool hands the same bullet out again";
    EXPECT_EQ(again.transform().GetChild(0).localScale().x, 1.0f) << "the next shot to the right faces right";
}

TEST(Bullet, ALevelsBulletPassesEnemiesAndKillsThePlayer) {
    Range r;
    EnemyController& walker = *r.f.Spawn("enemy", {-8, 0}).GetComponent<EnemyController>();
    walker.maxHp = 1;
    r.f.Step(2);
    // The walker at -8 stands between the muzzle at -4 and the player at -20. The bullet needs
    // about 1.33 s for those 16 units, far longer than a player's shot lasts.
    Bullet& b = r.Shoot({-4, 0.4f}, -12.0f, false);
    r.f.Seconds(1.6f);
    EXPECT_EQ(walker.Hp, 1);
    EXPECT_FALSE(walker.isDie);
    EXPECT_TRUE(r.heard.empty());
    EXPECT_TRUE(r.f.player().dead()) << "the bullet flew on into the player";
    EXPECT_FALSE(b.gameObject().activeSelf()) << "and stopped there";
}

TEST(Gun, ThePickUpFiresItsShotsOneASecondFacingTheWayThePlayerLooks) {
    Range r;
    // Held as an ObjectRef because the pick-up may destroy the gun, and a plain pointer would then
    // dangle.
    ObjectRef gun = r.f.SpawnJson(R"({"objects": [{"template": "gun", "overrides": {"Gun.numBullet": 3}}]})",
                                  {-20, 0.5f}).Self();
    std::vector<float> speeds;
    r.f.Step(1);
    EXPECT_FALSE(gun && gun->activeSelf()) << "picked up";
    for (float t : {0.0f, 1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(r.f.player().amount, static_cast<int>(t < 2.5f ? t + 1 : 3)) << "three shots, at 0, 1 and 2 s";
        // Samples are a second apart and a shot lasts about a quarter second, so each shot is
        // counted once. The fourth sample, at 3 s, must add nothing.
        for (Bullet* b : r.f.scene->FindObjectsOfType<Bullet>())
            if (b->firedByPlayer()) speeds.push_back(b->gameObject().GetComponent<Rigidbody2D>()->velocity.x);
        r.f.Seconds(1.0f);
    }
    ASSERT_EQ(speeds.size(), 3u);
    for (float v : speeds) EXPECT_FLOAT_EQ(v, r.f.player().speed) << "the player looks right";
}

TEST(Gun, AGiftBoxThatReleasesAGunUpwardsGivesItTheBoxsShots) {
    for (bool up : {true, false}) {
        SCOPED_TRACE(up ? "released upwards" : "released downwards");
        Range r;
        GameObject& box = r.f.SpawnJson(std::string(R"({"objects": [{"template": "box_gift", "overrides":
            {"BoxGift": {"gift": "gun", "numBullet": 4, "isSpawnUp": )") + (up ? "true" : "false") + "}}}]}",
                                        {0, 6});
        r.f.Step(1);
        box.GetComponent<BoxGift>()->Activation();
        // The box creates the gun itself, so the test has to look for it in the scene.
        auto guns = r.f.scene->FindObjectsOfType<Gun>();
        ASSERT_EQ(guns.size(), 1u);
        EXPECT_EQ(guns[0]->numBullet, up ? 4 : 0) << "only a gun released upwards is set up from the box";
    }
}

}  // namespace
}  // namespace jf
