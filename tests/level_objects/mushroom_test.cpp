// Walking mushrooms: what gift boxes release, what the player and enemies get from one, and a
// mushroom handed out again by the pool.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/character_input.hpp"
#include "core/character_movement.hpp"
#include "core/enemy_controller.hpp"
#include "core/mushroom.hpp"
#include "level_objects/block_world.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {
namespace {

using testing::BlockWorld;

// Puts mushrooms into a small world by three routes: placed from the template, released by a gift
// box, or spawned from the pool. A test then steps or runs that world and reads the mushroom's
// fields, the player, an enemy or the sound log. A pickup shows in two places: an ObjectRef taken
// beforehand turns false, and a getItem line joins the log.
int Count(const BlockWorld& w, const std::string& sound) {
    // rfind with position 0 can match only at the start of a line, so this is a prefix test. The
    // comma ends the name: "getItem" does not count a line that starts with "getItemBig,".
    return static_cast<int>(std::count_if(w.log.begin(), w.log.end(),
                                          [&](const std::string& l) { return l.rfind(sound + ",", 0) == 0; }));
}

// A gift box with fields set over the shipped one: {"BoxGift.eTypeGift": "Mushroom"}.
GameObject& Box(BlockWorld& w, const std::string& overrides, Vec2 at) {
    // `overrides` is pasted in as raw JSON, so it must be a complete object with its own braces.
    return w.SpawnJson(R"({"objects": [{"template": "box_gift", "overrides": )" + overrides + "}]}", at);
}

GameObject& PlacedMushroom(BlockWorld& w, Vec2 at, const std::string& feature, bool right) {
    // horizontalSpeed is a direction flag here, not a speed: true walks right, false walks left.
    return w.SpawnJson(R"({"objects": [{"template": "mushroom", "overrides": {"Mushroom.eFeatureMushroom": ")" + feature +
                           R"(", "Mushroom.horizontalSpeed": )" + (right ? "true" : "false") + "}}]}",
                       at);
}

TEST(Mushroom, ABoxReleasesItUpwardsSetUpFromTheBoxAndItWalksThatWay) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        BlockWorld w;
        w.Ground({0, -0.5f}, {30, 1});
        w.StartAt({-10, 0});
        GameObject& box = Box(w, std::string(R"({"BoxGift.gift": "mushroom", "BoxGift.eTypeGift": "Mushroom",
                                 "BoxGift.scalePlayer": 2.5, "BoxGift.scaleEnemy": 3, "BoxGift.eFeatureMushroom": "DisableJump",
                                 "BoxGift.horizontalMove": )") + (right ? "true" : "false") + "}",
                              {0, 1.5f});
        w.Step(1);
        box.GetComponent<BoxGift>()->Activation();
        ASSERT_EQ(w.Released().size(), 1u);
        auto* m = w.Released()[0]->GetComponent<Mushroom>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->horizontalSpeed, right);
        EXPECT_FLOAT_EQ(m->scalePlayer, 2.5f);
        EXPECT_FLOAT_EQ(m->scaleEnemy, 3.0f);
        EXPECT_EQ(m->eFeatureMushroom, eFeatureMushroom::DisableJump);
        const float x = m->transform().position().x;
        w.Seconds(1.0f);
        // The factor turns a walk in the expected direction into a positive number: going left
        // from 0 to -0.8 gives 0.8, which passes, while 0.8 to the right gives -0.8.
        EXPECT_GT((m->transform().position().x - x) * (right ? 1.0f : -1.0f), 0.5f);
    }
}

TEST(Mushroom, ThePlayerWhoTouchesItGrowsOrLosesTheJumpAndItIsConsumedOnce) {
    for (std::string feature : {"Scale", "DisableJump"}) {
        SCOPED_TRACE(feature);
        BlockWorld w;
        w.Ground({0, -0.5f}, {30, 1});
        GameObject& go = PlacedMushroom(w, {3, 0}, feature, false);
        go.GetComponent<Mushroom>()->scalePlayer = 2.0f;
        // Taken before the pickup, because `go` must not be used once the mushroom is gone; the
        // reference then tests false.
        ObjectRef keep = go.Self();
        w.StartAt({0, 0});
        ASSERT_TRUE(w.RunUntil([&] { return !keep; }, 3.0f)) << "never taken";
        // Two more steps give a second pickup the chance to show up in the count below.
        w.Step(2);
        EXPECT_EQ(Count(w, "getItem"), 1);
        const bool grows = feature == "Scale";
        EXPECT_FLOAT_EQ(w.player().transform().localScale().x, grows ? 2.0f : 1.0f);
        EXPECT_EQ(w.player().Controls()->canJump, grows);
        EXPECT_FALSE(w.player().dead());
    }
}

TEST(Mushroom, AnEnemyThatMeetsAGrowingMushroomGrowsAndTakesIt) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {30, 1});
    // Far from the mushroom, which walks right from x = 0 towards the enemy at x = 3, so the enemy
    // meets it first.
    w.StartAt({-12, 0});
    GameObject& m = PlacedMushroom(w, {0, 0}, "Scale", true);
    m.GetComponent<Mushroom>()->scaleEnemy = 2.0f;
    auto* enemy = w.Spawn("enemy", {3, 0}).GetComponent<EnemyController>();
    ObjectRef keep = m.Self();
    ASSERT_TRUE(w.RunUntil([&] { return !keep; }, 3.0f)) << "never taken";
    EXPECT_FLOAT_EQ(enemy->transform().localScale().x, 2.0f);
    EXPECT_EQ(Count(w, "getItem"), 1);
}

TEST(Mushroom, OneFromThePoolTakesItsDirectionAfresh) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {30, 1});
    w.StartAt({-12, 0});
    std::vector<ContentError> problems;
    PrefabRef t = w.content.library()->Get("mushroom", &problems);
    ObjectPool& pool = w.scene->System<ObjectPool>();
    GameObject& first = pool.Spawn(t, {0, 0, 0}, 0.0f);
    auto* m = first.GetComponent<Mushroom>();
    m->horizontalSpeed = true;
    w.Step(2);
    m->BodyActivation();
    ASSERT_TRUE(pool.IsWaiting(first));
    GameObject& again = pool.Spawn(t, {0, 0, 0}, 0.0f);
    // The pool hands back the same object, which is why `m` can still be used below.
    ASSERT_EQ(&again, &first);
    // Set after the spawn and before the step, so the step has to pick up the new direction
    // instead of keeping the earlier one.
    m->horizontalSpeed = false;
    w.Step(1);
    EXPECT_EQ(m->Movement()->horizontalMove, -1.0f);
    m->BodyActivation();
    EXPECT_EQ(Count(w, "getItem"), 2) << "taken again after its new release";
}

}  // namespace
}  // namespace jf
