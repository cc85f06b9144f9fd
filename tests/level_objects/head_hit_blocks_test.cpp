// The head-hit blocks in the game scene: which ones bounce, the break sequence and its order,
// hidden blocks found from inside, fake, rising and splitting blocks, gravity switches and the
// coins of the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/character_interact.hpp"
#include "level_objects/block_world.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "core/vfx_manager.hpp"

namespace jf {
namespace {

using testing::BlockWorld;
using testing::Lines;

// Checks how blocks answer a bump from below, a touch, a landing, an enemy or a troll. Tests
// either call a block's entry point directly, to pin down one reaction, or steer the player with
// key presses and let physics find the block. BlockWorld supplies the scene and a log in which
// sounds and the switching off or destruction of watched objects appear in order, so the sequence
// can be compared as text. Only one world may exist at a time, because the managers are single
// instances; tests that compare several cases build a fresh one for each.
GameObject& Graphic(GameObject& block) { return block.transform().GetChild(0).gameObject(); }

// The highest and the last height of `go` over `frames` frames.
std::pair<float, float> Heights(BlockWorld& w, GameObject& go, int frames) {
    // Low enough for the first height measured to replace it.
    float highest = -1e9f;
    for (int i = 0; i < frames; ++i) {
        w.Step(1);
        highest = std::max(highest, go.transform().position().y);
    }
    return {highest, go.transform().position().y};
}

TEST(HeadHitBlocks, TheBlocksABumpBouncesAndTheOnesItDoesNot) {
    struct Case {
        const char* what;
        const char* json;   // placed with its origin at (0, 3)
        float rise;         // how far the bump lifts it
    };
    // The rising block's target is its own place, so a lift could come only from a bounce. The
    // deadly brick kills instead of bouncing.
    const Case cases[] = {
        {"a gift box", R"({"objects": [{"template": "box_gift"}]})", 0.2f},
        {"a box of many gifts", R"({"objects": [{"template": "box_gift_many"}]})", 0.2f},
        {"a hidden block", R"({"objects": [{"template": "box_hidden"}]})", 0.2f},
        {"an enemy block", R"({"objects": [{"template": "block_enemy_collision"}]})", 0.2f},
        {"a gravity block", R"({"objects": [{"template": "box_switch"}]})", 0.2f},
        {"a rising block going nowhere",
         R"({"objects": [{"template": "block_higher", "overrides": {"BoxHigher.positionTarget": [0, 3, 0]}}]})", 0.0f},
        {"a deadly brick", R"({"objects": [{"template": "brick", "overrides": {"BoxBreak.canKillPlayer": true}}]})", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps gravity, sounds and blocks of one case out of the next.
        BlockWorld w;
        GameObject& block = w.SpawnJson(c.json, {0, 3});
        w.Step(1);
        // Asked for by its base type, so one line can bump every kind of block in the table.
        block.GetComponent<HeadActivation>()->Activation();
        const auto [highest, last] = Heights(w, block, 10);
        // A bounce of 0.2 from height 3 peaks at 3.2; ten frames are enough for the way up and
        // back.
        EXPECT_NEAR(highest, 3 + c.rise, 1e-4f);
        // Compared exactly: a block that came back slightly off would drift a little with each
        // bump.
        EXPECT_EQ(last, 3.0f) << "back at rest";
    }
}

TEST(HeadHitBlocks, ABrokenBlockSoundsThenLeavesItsEffectThenHidesThenGoes) {
    struct Case {
        const char* what;
        const char* name;
        void (*hit)(GameObject&);
        bool fromPool;
        Lines log;
    };
    // The number in a line is how many effects existed at that moment. The sound comes with 0 and
    // the graphic goes off with 1, so the effect is made between the two.
    const Lines destroyed = {"blockBreak, 0 effects", "block/Graphic off, 1 effect", "block off, 1 effect",
                             "block/Graphic destroyed, 1 effect", "block destroyed, 1 effect"};
    // A pooled block is put away and not destroyed, so its log ends when it is switched off.
    const Lines recycled = {"blockBreak, 0 effects", "block/Graphic off, 1 effect", "block off, 1 effect"};
    const Case cases[] = {
        {"a brick bumped", "brick", [](GameObject& b) { b.GetComponent<BoxBreak>()->Activation(); }, false, destroyed},
        {"a brick from the pool bumped", "brick", [](GameObject& b) { b.GetComponent<BoxBreak>()->Activation(); }, true,
         recycled},
        {"a brick an enemy runs into", "brick", [](GameObject& b) { b.GetComponent<BoxBreak>()->EnemyActivation(); },
         false, destroyed},
        {"a gift box an enemy runs into", "box_gift", [](GameObject& b) { b.GetComponent<BoxGift>()->EnemyActivation(); },
         false, destroyed},
        {"a found hidden block an enemy runs into", "box_hidden_item",
         [](GameObject& b) {
             // The hidden block must be found first, which adds the stoneBreak line; only then
             // does the enemy's run break it.
             b.GetComponent<BoxHiddenItem>()->Activation();
             b.GetComponent<BoxHiddenItem>()->EnemyActivation();
         },
         false, Lines{"stoneBreak, 0 effects", "blockBreak, 0 effects", "block/Graphic off, 1 effect", "block off, 1 effect",
                      "block/Graphic destroyed, 1 effect", "block destroyed, 1 effect"}},
        {"a fake brick an enemy runs into", "brick_fake", [](GameObject& b) { b.GetComponent<BoxFake>()->EnemyActivation(); },
         false, destroyed},
        {"an enemy block bumped by a breaking player", "block_enemy_collision",
         [](GameObject& b) {
             // Without this flag the same bump only bounces the block, as the table of the first
             // test shows.
             b.GetComponent<BoxEnemyCollision>()->isCharacterBreak = true;
             b.GetComponent<BoxEnemyCollision>()->Activation();
         },
         false, destroyed},
        {"an enemy block an enemy runs into", "block_enemy_collision",
         [](GameObject& b) { b.GetComponent<BoxEnemyCollision>()->EnemyActivation(); }, false, destroyed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        GameObject& block = c.fromPool ? w.scene->System<ObjectPool>().Spawn(*w.content.library()->Get(c.name), Vec3{0, 3, 0}, 0)
                                       : w.Spawn(c.name, {0, 3});
        w.Step(1);
        // Watching starts after the first step, so that nothing from the start-up gets into the
        // log.
        w.Watch(block, "block");
        c.hit(block);
        // The log is read after a step, so that a destruction asked for by the hit has been
        // carried out.
        w.Step(1);
        EXPECT_EQ(w.log, c.log);
        EXPECT_EQ(w.Effects(), 1);
        auto* effect = w.scene->FindObjectOfType<FragmentShower>();
        ASSERT_NE(effect, nullptr);
        // The effect must not hang under the block, or it would vanish with it.
        EXPECT_EQ(effect->transform().parent(), &VFXManager::Instance()->transform()) << "kept by the effect manager";
        EXPECT_NEAR(effect->transform().position().x, 0.0f, 0.5f) << "where the block stood";
    }
}

TEST(HeadHitBlocks, ABlockBrokenTwiceInOneStepBreaksOnce) {
    for (bool fromPool : {false, true}) {
        SCOPED_TRACE(fromPool ? "from the pool" : "placed in the level");
        BlockWorld w;
        ObjectPool& pool = w.scene->System<ObjectPool>();
        // The template is kept because the pool counts its waiting objects by template.
        auto brickTemplate = w.content.library()->Get("brick");
        GameObject& block = fromPool ? pool.Spawn(*brickTemplate, Vec3{0, 3, 0}, 0) : w.Spawn("brick", {0, 3});
        w.Step(1);
        auto& brick = *block.GetComponent<BoxBreak>();
        brick.Activation();
        // The second hit comes in another way than the first and the third, so the guard against
        // breaking again must be shared by bumps and enemies.
        brick.EnemyActivation();
        brick.Activation();
        w.Step(1);
        EXPECT_EQ(w.Sounds(), Lines{"blockBreak"});
        EXPECT_EQ(w.Effects(), 1);
        if (fromPool) {
            // Recycled twice, the brick would wait twice in the pool and could be handed out to
            // two users at once.
            EXPECT_EQ(pool.WaitingCount(*brickTemplate), 1u) << "recycled once";
        }
    }
}

TEST(BoxAutoBreak, LandingOnItCrumblesItWithTheEffectLeftInTheLevel) {
    BlockWorld w;
    GameObject& block = w.Spawn("brick_crumbling", {0, -0.5f});
    // This ground ends at x = -2.5 and the block begins at -0.5, so nothing else holds the player
    // up once the block is gone.
    w.Ground({-4, -0.5f}, {3, 1});
    w.Watch(block, "block");
    w.StartAt({0, 1.5f});
    ASSERT_TRUE(w.RunUntil([&] { return !w.log.empty(); }, 1.5f));
    w.Step(1);
    // Only the first three entries are compared, since later ones may follow. The minimum keeps
    // the range valid when the log is shorter, and the comparison then fails instead of reading
    // past the end.
    const Lines first(w.log.begin(), w.log.begin() + std::min<std::ptrdiff_t>(3, std::ssize(w.log)));
    EXPECT_EQ(first, (Lines{"blockBreak, 0 effects", "block off, 1 effect", "block/Graphic off, 1 effect"}))
        << "the graphic is left alone: it goes with the block";
    auto* effect = w.scene->FindObjectOfType<FragmentShower>();
    ASSERT_NE(effect, nullptr);
    // Unlike the effect of a bumped block, this one hangs under the map's pool and not under the
    // effect manager.
    EXPECT_EQ(effect->transform().parent(), &MapManager::Instance()->mapPool->transform());
    w.Seconds(0.6f);
    EXPECT_LT(w.feet().y, -1.0f) << "and the player falls through";
}

// The highest the feet get in a jump from the ground, with a hidden block above the head or not.
// (One game scene at a time: its managers are the single instances.)
float HighestJump(BlockWorld& w, GameObject* block) {
    w.Ground({0, -0.5f}, {20, 1});
    if (block) block->transform().SetPosition({0, 2.1f, 0});
    w.StartAt({0, 0});
    // Time to settle on the ground, so that the jump starts from a standing player.
    w.Seconds(0.2f);
    float highestFeet = 0.0f;
    w.Press(Key::Space);
    // The key stays down for all 40 steps, so both jumps that are compared get the same input.
    for (int i = 0; i < 40; ++i) {
        w.Step(1);
        highestFeet = std::max(highestFeet, w.feet().y);
    }
    w.Release(Key::Space);
    w.Seconds(1.0f);
    return highestFeet;
}

TEST(BoxHidden, AJumpIntoTheHiddenBlockMakesItSolidAndStopsTheJump) {
    float free = 0.0f;
    {
        // The inner scope destroys this world before the next one is built, as two scenes would
        // share the single managers.
        BlockWorld w;
        free = HighestJump(w, nullptr);
    }
    BlockWorld w;
    GameObject& block = w.Spawn("box_hidden", {0, 2.1f});
    const float stopped = HighestJump(w, &block);
    EXPECT_TRUE(Graphic(block).activeSelf());
    EXPECT_FALSE(block.GetComponent<BoxCollider2D>()->isTrigger);
    const Lines sounds = w.Sounds();
    ASSERT_FALSE(sounds.empty());
    // The expected list is as long as the real one, so the number of bumps is left open while any
    // other sound fails.
    EXPECT_EQ(sounds, Lines(sounds.size(), "stoneBreak")) << "every probe that finds it bumps it";
    // The margin of 0.2 keeps a small difference between two free jumps from passing for a stopped
    // one.
    EXPECT_LT(stopped, free - 0.2f) << "the found block stops the jump";
}

TEST(BoxHidden, AHeadProbeStartingInsideTheHiddenBlockFindsIt) {
    // The head marker already inside the block's trigger, as when a rising player enters it.
    BlockWorld w;
    // One unit tall around y = 1.2, the block reaches from 0.7 to 1.7, which is where the head
    // marker of a player standing at 0 must lie.
    GameObject& block = w.Spawn("box_hidden", {0.3f, 1.2f});
    // A second hidden block far away serves as the counter-example: the ray must name the block it
    // hits, not report just any hit.
    GameObject& item = w.Spawn("box_hidden_item", {10, 10});
    w.StartAt({0, 0.0f});
    w.Step(1);
    const Vec3 head = w.player().Interact()->headCheck->transform().position();
    // These bounds guard the set-up: if the player's head marker moved, the test would stop here
    // and not pass for the wrong reason.
    ASSERT_GT(head.y, 1.2f - 0.5f);
    ASSERT_LT(head.y, 1.2f + 0.5f) << "the head is inside the block";
    EXPECT_TRUE(Graphic(block).activeSelf()) << "found by the probe of the trigger entry";
    EXPECT_FALSE(w.player().Interact()->HeadRaycast(&item));
    EXPECT_TRUE(w.player().Interact()->HeadRaycast(&block)) << "a ray from inside the block hits it";
}

TEST(BoxHiddenItem, WalkingIntoItShowsItSolidWithoutABounce) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {20, 1});
    GameObject& block = w.Spawn("box_hidden_item", {2, 0.5f});
    w.StartAt({0, 0});
    w.Press(Key::Right);
    float highest = 0.0f;
    // Right stays pressed for all 50 steps, so the player keeps pushing against the block after it
    // has turned solid.
    for (int i = 0; i < 50; ++i) {
        w.Step(1);
        highest = std::max(highest, block.transform().position().y);
    }
    EXPECT_TRUE(Graphic(block).activeSelf());
    EXPECT_FALSE(block.GetComponent<BoxCollider2D>()->isTrigger);
    EXPECT_EQ(w.Sounds(), Lines{"stoneBreak"});
    // The highest point over the whole walk is compared, since a bounce would already be over at
    // the end.
    EXPECT_EQ(highest, 0.5f) << "no bounce";
    // The block's left side is at 2 - 0.5 = 1.5, and the feet must not have got past it.
    EXPECT_LT(w.feet().x, 2.0f - 0.5f) << "the block now stands in the way";
}

TEST(BoxHiddenFoot, LandingOnItShowsItSilently) {
    BlockWorld w;
    // There is no other ground in this world, so feet resting at the block's top, y = 0, prove
    // that it holds the player.
    GameObject& block = w.Spawn("box_hidden_foot", {0, -0.5f});
    w.StartAt({0, 1});
    w.Seconds(1.0f);
    EXPECT_TRUE(Graphic(block).activeSelf());
    EXPECT_TRUE(w.Sounds().empty());
    EXPECT_NEAR(w.feet().y, 0.0f, 0.05f) << "standing on it";
}

TEST(BoxBreak, ADeadlyBrickKillsOnABumpOrATouchAndStays) {
    for (bool bump : {true, false}) {
        SCOPED_TRACE(bump ? "bumped" : "touched");
        BlockWorld w;
        GameObject& block = w.SpawnJson(R"({"objects": [{"template": "brick", "overrides": {"BoxBreak.canKillPlayer": true}}]})",
                                        {0, 3});
        w.Step(1);
        auto& brick = *block.GetComponent<BoxBreak>();
        // A bump and a touch are separate entry points, and both must kill while leaving the brick
        // whole.
        if (bump) brick.Activation();
        else brick.BodyActivation();
        w.Step(1);
        EXPECT_EQ(w.deaths(), 1);
        EXPECT_TRUE(block.activeInHierarchy());
        EXPECT_TRUE(w.Sounds().empty());
        // The log was empty up to here, so the one sound expected below belongs to the enemy's
        // hit.
        brick.EnemyActivation();
        w.Step(1);
        EXPECT_EQ(w.Sounds(), Lines{"blockBreak"}) << "an enemy still breaks it";
    }
}

TEST(BoxFake, ABrickThatVanishesUnderThePlayerWithoutASound) {
    BlockWorld w;
    // The real ground ends at x = -1 and the fake brick fills -1 to 0, level with it, so the
    // player walks straight onto it.
    w.Ground({-3, -0.5f}, {4, 1});
    GameObject& fake = w.Spawn("brick_fake", {-0.5f, -0.5f});
    // Stretched to 12 units, the deadly area catches the player wherever the fall ends.
    w.SpawnJson(R"({"objects": [{"template": "area_die", "scale": [12, 1, 1]}]})", {0, -4});
    ObjectRef ref = fake.Self();
    w.StartAt({-2, 0});
    w.Play("0.00 down Right\n0.40 up Right");
    w.Seconds(1.0f);
    EXPECT_FALSE(ref);
    // The brick is not watched, so the log could hold only sounds and effects here.
    EXPECT_TRUE(w.log.empty()) << "no sound, no effect";
    EXPECT_EQ(w.deaths(), 1) << "the player falls into the pit below";
}

TEST(BoxHigher, ABumpSendsItGlidingToItsTargetAgainEachTime) {
    BlockWorld w;
    GameObject& block = w.SpawnJson(
        R"({"objects": [{"template": "block_higher", "overrides": {"BoxHigher": {"positionTarget": [0, 5, 0], "duration": 0.5}}}]})",
        {0, 3});
    w.Step(1);
    auto& higher = *block.GetComponent<BoxHigher>();
    higher.Activation();
    // Just over half of the 0.5 s glide from 3 to 5: 0.26 / 0.5 of 2 units puts the block at about
    // 4.04.
    w.Seconds(0.26f);
    EXPECT_NEAR(block.transform().position().y, 4.0f, 0.1f) << "linear: half way at half time";
    higher.Activation();
    // Now 0.52 s after the first bump, when a glide that had not begun again would already be at
    // 5.
    w.Seconds(0.26f);
    EXPECT_LT(block.transform().position().y, 5.0f) << "the second bump starts the glide again";
    // The second glide is 0.56 s old after this and must have ended exactly on the target.
    w.Seconds(0.3f);
    EXPECT_EQ(block.transform().position(), (Vec3{0, 5, 0}));
    EXPECT_EQ(w.Sounds(), (Lines{"stoneBreak", "stoneBreak"}));
}

TEST(BoxSplit, EnteringItOrATrollSplitsItInTwoHalvesSlidingApart) {
    for (bool troll : {false, true}) {
        SCOPED_TRACE(troll ? "troll" : "entered");
        BlockWorld w;
        GameObject& block = w.Spawn("box_split", {4, 0.5f});
        w.Ground({0, -0.5f}, {20, 1});
        auto& split = *block.GetComponent<BoxSplit>();
        w.StartAt({0, 0});
        if (troll) {
            w.Step(1);
            // The troll acts while the player is still far away, so no contact can have caused the
            // split.
            split.Troll();
        } else {
            w.Press(Key::Right);
            // The centre piece disappearing is the sign of the split, whatever step the player
            // enters on.
            ASSERT_TRUE(w.RunUntil([&] { return !split.boxCenter->activeSelf(); }, 2.0f));
            w.Release(Key::Right);
        }
        // The block's own collider goes off, as the two halves have taken its place.
        EXPECT_FALSE(block.GetComponent<BoxCollider2D>()->enabled());
        EXPECT_TRUE(split.boxSplitLeft->activeSelf());
        EXPECT_TRUE(split.boxSplitRight->activeSelf());
        w.Seconds(0.3f);
        // Each half slides 0.8 from the centre at x = 4, to 3.2 and 4.8.
        EXPECT_NEAR(split.boxSplitLeft->transform().position().x, 3.2f, 1e-4f);
        EXPECT_NEAR(split.boxSplitRight->transform().position().x, 4.8f, 1e-4f);
    }
}

// Only the direction matters to these tests, so the strength of gravity is dropped.
float GravitySign(BlockWorld& w) { return w.body().gravityScale < 0 ? -1.0f : 1.0f; }

TEST(BoxSwitch, ABumpFlipsGravityOnceAndTurnsTheBlockUpsideDown) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {20, 1});
    GameObject& block = w.Spawn("box_switch", {0, 2.6f});
    // A second switch out of reach: if it answered as well, there would be another sound or a
    // second flip.
    w.Spawn("box_switch", {30, 2.6f});
    w.StartAt({0, 0});
    w.Seconds(0.2f);
    w.Press(Key::Space);
    ASSERT_TRUE(w.RunUntil([&] { return GravitySign(w) < 0; }, 1.0f));
    w.Release(Key::Space);
    EXPECT_EQ(block.transform().localScale(), (Vec3{1, -1, 1}));
    // The collider rests after a switch, so a player still touching the block cannot flip gravity
    // straight back.
    EXPECT_FALSE(block.GetComponent<BoxSwitch>()->collider->enabled());
    // The rest is bracketed: still off after 0.9 s, on again after 1.02 s.
    w.Seconds(0.9f);
    EXPECT_FALSE(block.GetComponent<BoxSwitch>()->collider->enabled());
    w.Seconds(0.12f);
    EXPECT_TRUE(block.GetComponent<BoxSwitch>()->collider->enabled()) << "back after a second";
    EXPECT_EQ(w.Sounds(), Lines{"blockSwitch"});
}

TEST(BoxSwitch, BothHeadProbesOfOneRisingTriggerEntryFlipGravityOnce) {
    // A gravity block whose trigger reaches down around the head of a player standing still
    // (which counts as rising): the first probe flips gravity and switches the block's solid box
    // off; the second one, now cast downwards, starts inside the trigger that is left.
    BlockWorld w;
    w.Ground({0, -0.5f}, {4, 1});
    w.StartAt({0, 0});
    w.Seconds(0.2f);
    // Measured after the player has settled, because the block is placed relative to the head.
    const float head = w.player().Interact()->headCheck->transform().position().y;
    // With its centre 0.53 above the head, the solid box starts 0.03 over the head, and the
    // trigger, 1.6 tall and shifted down by 0.3, reaches from 0.57 below the head to 1.03 above
    // it.
    GameObject& block = w.SpawnJson(R"({"objects": [{"name": "SwitchBoxGravity", "layer": "ObjectInteract",
        "components": [{"type": "BoxSwitch", "collider": {"ref": "."}},
                       {"type": "BoxCollider2D", "size": [1, 1]},
                       {"type": "BoxCollider2D", "size": [1, 1.6], "offset": [0, -0.3], "isTrigger": true}],
        "children": [{"name": "Graphic"}]}]})", {0, head + 0.53f});
    (void)block;
    w.Step(1);  // the player standing still enters the trigger: the two probes of a rise
    // A second flip in the same step would have brought the sign back to 1.
    EXPECT_EQ(GravitySign(w), -1.0f);
    EXPECT_EQ(w.Sounds(), Lines{"blockSwitch"});
}

TEST(BoxSwitch, ThePlayerAndThenAnEnemyFlipGravityBackAndTheBlockEndsUpright) {
    struct Case {
        const char* what;
        Vec3 scale;
        std::vector<Vec3> scales;   // after each switch
    };
    const Case cases[] = {
        {"upright", {1, 1, 1}, {{1, -1, 1}, {1, 1, 1}}},
        {"twice as tall", {1, 2, 1}, {{1, 1, 1}, {1, -1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        GameObject& block = w.Spawn("box_switch", {0, 3});
        block.transform().SetLocalScale(c.scale);
        // The player stands off to the side, so only the direct calls below switch the block.
        w.StartAt({-5, 0});
        w.Step(1);
        std::vector<Vec3> scales;
        std::vector<float> signs;
        for (int i = 0; i < 2; ++i) {
            block.GetComponent<BoxSwitch>()->Activation();
            scales.push_back(block.transform().localScale());
            // Read in the same step as the call: the flip must not wait for the next frame.
            signs.push_back(GravitySign(w));
            // Longer than the block's one-second rest, so the second switch is not swallowed by
            // it.
            w.Seconds(1.1f);
        }
        EXPECT_EQ(scales, c.scales);
        EXPECT_EQ(signs, (std::vector<float>{-1, 1}));
    }
}

// A second collider on the player, as a foot collider would be, entering triggers with the first.
void SecondCollider(BlockWorld& w) {
    auto& second = w.player().gameObject().AddComponent<CapsuleCollider2D>();
    second.size = {0.6f, 0.95f};
    // The capsule reaches from about 0.005 to 0.955 above the player's origin, so it covers nearly
    // the whole body and meets the same triggers as the first collider.
    second.offset = {0, 0.48f};
}

TEST(BoxSwitchItem, EnteringItFlipsGravityOnceWithoutABounceAndRestsASecond) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {20, 1});
    // Added before the player starts to move, so both colliders are there when the item is
    // entered.
    SecondCollider(w);
    GameObject& item = w.Spawn("box_switch_item", {1.5f, 0.5f});
    auto& flip = *item.GetComponent<BoxSwitchItem>();
    w.StartAt({0, 0});
    w.Press(Key::Right);
    ASSERT_TRUE(w.RunUntil([&] { return !flip.collider->enabled(); }, 1.0f));
    w.Release(Key::Right);
    // One more step gives the other collider a chance to enter too; a second flip would then show
    // as a sign of 1.
    w.Step(1);
    EXPECT_EQ(GravitySign(w), -1.0f) << "both colliders of the player entered: one flip";
    EXPECT_EQ(item.transform().position().y, 0.5f) << "no bounce";
    EXPECT_EQ(item.transform().localScale(), (Vec3{1, -1, 1}));
    w.Seconds(1.0f);
    EXPECT_TRUE(flip.collider->enabled());
    // After the rest the item works again, and this call turns gravity back to normal.
    flip.Activation();
    EXPECT_EQ(GravitySign(w), 1.0f);
    // The sign alone cannot tell one flip from three; two sounds for the two uses settle the
    // count.
    EXPECT_EQ(w.Sounds(), (Lines{"blockSwitch", "blockSwitch"}));
}

TEST(CoinMap, ACoinOfTheLevelCountsOnceEvenForTwoCollidersOfThePlayer) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {20, 1});
    SecondCollider(w);
    GameObject& coin = w.Spawn("coin_map", {2, 0.5f});
    ObjectRef ref = coin.Self();
    w.StartAt({0, 0});
    w.Play("0.00 down Right\n0.60 up Right");
    // An empty reference means that the coin was destroyed, not just hidden.
    EXPECT_FALSE(ref);
    // The two colliders may both report the coin, yet it must add 1 and sound once.
    EXPECT_EQ(w.player().coinCollected, 1);
    EXPECT_EQ(w.Sounds(), Lines{"getCoin"});
}

TEST(CoinMap, CollectingItHidesTheStillCoinAndSpinsTheOther) {
    BlockWorld w;
    GameObject& coin = w.Spawn("coin_map", {0, 3});
    w.Step(1);
    auto& map = *coin.GetComponent<CoinMap>();
    map.Activation();
    EXPECT_FALSE(map.sprite->activeSelf());
    ASSERT_TRUE(map.skeletonAnimation->gameObject().activeSelf());
    // Track 0 carries the spin; it must not loop, as it is played once for a collected coin.
    const TrackEntry* spin = map.skeletonAnimation->state()->GetCurrent(0);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->name(), "coin");
    EXPECT_FALSE(spin->loop);
    // Collecting again before the coin is gone must not count a second time.
    map.Activation();
    EXPECT_EQ(w.player().coinCollected, 1);
    // Copied while the coin still exists, because map may not be used once the coin is destroyed.
    const ComponentRef<SkeletonAnimation> spinning = map.skeletonAnimation;
    ObjectRef coinRef = coin.Self();
    w.Seconds(0.3f);
    EXPECT_FALSE(coinRef);
    ASSERT_TRUE(spinning) << "the spin plays on after the coin is gone";
    EXPECT_TRUE(spinning->gameObject().activeInHierarchy());
    // The spin has outlived its coin, so the level has to take it along when it is torn down.
    MapManager::Instance()->DestroyCurrentMap();
    w.Step(1);
    EXPECT_TRUE(w.Released().empty()) << "and goes with the level";
}

}  // namespace
}  // namespace jf
