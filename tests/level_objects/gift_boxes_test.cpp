// Gift boxes in the game scene: which bump opens a box, what comes out where, the box that gives
// one gift per bump, the coins a box releases and the gifts placed hidden in the level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/character_movement.hpp"
#include "core/enemy_controller.hpp"
#include "level_objects/block_world.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace jf {
namespace {

using testing::BlockWorld;
using testing::Lines;

// The name of the picture the box shows.
std::string Picture(GameObject& box) {
    // Reads the renderer of the first child, so the box must have one. A missing renderer or
    // sprite gives "-", which fails a comparison with a picture name instead of crashing.
    auto* picture = box.transform().GetChild(0).gameObject().GetComponent<SpriteRenderer>();
    return picture && picture->sprite ? picture->sprite->name : std::string("-");
}

// The instance of template `name` with fields set: {"BoxGift.maxAmountActive": 3}.
GameObject& Placed(BlockWorld& w, const std::string& name, const std::string& overrides, Vec2 at) {
    // The overrides are pasted into the scene text as they are, so they must be a complete JSON
    // object, "{}" for none. Both the dotted form {"BoxGift.speed": 2} and the nested form
    // {"BoxGift": {"speed": 2}} are used in these tests.
    return w.SpawnJson(R"({"objects": [{"template": ")" + name + R"(", "overrides": )" + overrides + "}]}", at);
}

// Goes one bump past the opening one, to cover a box that is already open. With 3, bumps 1 and 2
// only bounce, bump 3 opens the box and releases the coin, and bump 4 only bounces again.
TEST(BoxGift, OnlyTheBumpNumberMaxAmountActiveOpensTheBox) {
    for (int opening : {1, 3}) {
        SCOPED_TRACE("maxAmountActive " + std::to_string(opening));
        BlockWorld w;
        GameObject& box = Placed(w, "box_gift", R"({"BoxGift.maxAmountActive": )" + std::to_string(opening) + "}", {2, 3});
        w.Step(1);
        auto& gift = *box.GetComponent<BoxGift>();
        for (int hit = 1; hit <= opening + 1; ++hit) {
            SCOPED_TRACE("hit " + std::to_string(hit));
            // Emptied for each hit, so the sounds compared below belong to this hit alone. The
            // released objects are not reset, which is why their count stays at 1 after the
            // opening hit.
            w.log.clear();
            gift.Activation();
            w.Step(1);
            EXPECT_NEAR(box.transform().position().y, 3.2f, 1e-4f) << "every hit bounces";
            // Lets the bounce finish, so that the next hit starts from y 3 again. The exact
            // position check after the loop would show any drift left by the bounces.
            w.Seconds(0.3f);
            const bool opens = hit == opening;
            EXPECT_EQ(w.Sounds(), opens ? (Lines{"stoneBreak", "getCoin"}) : Lines{});
            EXPECT_EQ(Picture(box), hit >= opening ? "world/box_gift_open" : "world/box_gift");
            EXPECT_EQ(w.Released().size(), hit >= opening ? 1u : 0u) << "one coin, on the opening hit";
        }
        EXPECT_EQ(box.transform().position(), (Vec3{2, 3, 0}));
    }
}

// Uses real jumps instead of calling Activation(), because the counting depends on the player's
// head rays. Three rays touch the box in one jump, yet hits() must read 1 and then 2, not 3 and 6.
TEST(BoxGift, OneBumpUnderAllThreeHeadRaysIsOneHit) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {20, 1});
    GameObject& box = w.Spawn("box_gift", {0, 2.6f});
    w.StartAt({0, 0});
    w.Seconds(0.2f);
    auto& gift = *box.GetComponent<BoxGift>();
    for (int bump = 1; bump <= 2; ++bump) {
        w.Play("0.00 down Space\n0.30 up Space");
        w.Seconds(1.0f);
        EXPECT_EQ(gift.hits(), bump);
    }
    EXPECT_EQ(w.Sounds(), (Lines{"stoneBreak", "getCoin"})) << "the second bump only bounces";
    EXPECT_EQ(Picture(box), "world/box_gift_open");
}

TEST(BoxGift, ReleasesAboveOrBelowOrShowsTheGiftPlacedInTheLevel) {
    // A gift template switched off in its file: the released instance is shown, the template
    // itself stays as it is.
    BlockWorld w;
    // The template is added to this world's own library, and its object has no components, so
    // whatever switches an instance on must be the box.
    w.content.library()->AddTemplate("sleeping_gift", R"({"objects": [{"name": "Sleeping", "active": false}]})",
                                     "sleeping_gift.json", w.errors);
    struct Case {
        const char* what;
        const char* overrides;
        bool spawned;
        float dy;   // where the released object is, from the box
    };
    // The boxes stand at y 3, so the gifts are expected at 3 + 0.8 = 3.8, at 3 - 0.67 = 2.33 and,
    // for the hidden object that is shown where it already stands, at 3 + 2 = 5.
    const Case cases[] = {
        {"spawned upwards", R"({"BoxGift": {"gift": "sleeping_gift"}})", true, 0.8f},
        {"spawned downwards", R"({"BoxGift": {"gift": "sleeping_gift", "isSpawnUp": false}})", true, -0.67f},
        {"placed in the level", R"({"BoxGift": {"gift": {"ref": "../Hidden"}, "isSpawn": false}})", false, 2.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& root = w.SpawnJson(R"({"objects": [{"name": "Spot", "children": [
            {"template": "box_gift", "name": "Box", "overrides": )" + std::string(c.overrides) + R"(},
            {"name": "Hidden", "active": false, "position": [0, 2, 0]}]}]})", {x, 3});
        w.Step(1);
        GameObject& box = root.transform().GetChild(0).gameObject();
        GameObject& hidden = root.transform().GetChild(1).gameObject();
        // All cases share one world, so objects released by earlier cases are still counted. Only
        // the difference from these two numbers says what this box did.
        const std::size_t before = w.Released().size();
        const std::size_t built = w.scene->System<ObjectPool>().BuiltCount();
        box.GetComponent<BoxGift>()->Activation();
        w.Step(1);
        // A spawned gift is taken as the last child of the pool, the newest one. The placed gift
        // never goes there and is looked up in the level itself.
        GameObject* released = c.spawned ? w.Released().back() : &hidden;
        EXPECT_EQ(w.Released().size(), before + (c.spawned ? 1 : 0));
        // The second spawned case also has to build a new object, since the first one is still out
        // and cannot be used again. Showing a placed gift must build nothing.
        EXPECT_EQ(w.scene->System<ObjectPool>().BuiltCount(), built + (c.spawned ? 1 : 0));
        EXPECT_TRUE(released->activeSelf());
        EXPECT_NEAR(released->transform().position().x, x, 1e-4f);
        EXPECT_NEAR(released->transform().position().y, 3 + c.dy, 1e-4f);
        EXPECT_EQ(hidden.activeSelf(), !c.spawned);
        // Each case gets its own spot ten units further on, so the x check cannot be met by an
        // object from another case.
        x += 10.0f;
    }
    // Spawning the template once more still gives what its file says.
    GameObject& again = w.Spawn("sleeping_gift", {50, 0});
    EXPECT_FALSE(again.activeSelf());
}

TEST(BoxGift, AGiftThatCannotComeOutLeavesTheBoxOpenAndEmpty) {
    struct Case {
        const char* what;
        const char* overrides;
    };
    // The last case refers to an object of the scene while the box is still set to spawn, and such
    // an object is no template. In all three cases the bump is used up: the box sounds and shows
    // its open picture, but no coin chimes.
    const Case cases[] = {
        {"no gift", R"({"BoxGift": {"gift": null}})"},
        {"no gift placed in the level", R"({"BoxGift": {"gift": null, "isSpawn": false}})"},
        {"an object where a template is spawned", R"({"BoxGift": {"gift": {"ref": "."}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        GameObject& box = Placed(w, "box_gift", c.overrides, {0, 3});
        w.Step(1);
        box.GetComponent<BoxGift>()->Activation();
        w.Seconds(0.5f);
        EXPECT_TRUE(w.Released().empty());
        EXPECT_EQ(w.Sounds(), Lines{"stoneBreak"});
        EXPECT_EQ(Picture(box), "world/box_gift_open");
    }
}

TEST(BoxGift, AnEnemyReleasedUpwardsTakesTheBoxsSpeedDirectionAndStompRule) {
    BlockWorld w;
    GameObject& box = Placed(w, "box_gift", R"({"BoxGift": {"gift": "enemy", "eTypeGift": "Enemy", "speed": 1.5,
                                                "horizontalMove": true, "enemyCanDieByStomp": false}})", {0, 3});
    w.Step(1);
    box.GetComponent<BoxGift>()->Activation();
    // Checked before any frame is run, so the enemy and the values handed to it must be in place
    // when Activation() returns. Its walking direction is checked only after a step, since the
    // enemy sets that itself.
    ASSERT_EQ(w.Released().size(), 1u);
    GameObject& enemy = *w.Released()[0];
    auto* e = enemy.GetComponent<EnemyController>();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(enemy.GetComponent<CharacterMovement>()->runSpeed, 1.5f * 0.25f) << "the template's speed times 1.5";
    EXPECT_TRUE(e->horizontalSpeed);
    EXPECT_FALSE(e->canDieByStomp);
    w.Step(1);
    EXPECT_EQ(enemy.GetComponent<CharacterMovement>()->horizontalMove, 1.0f) << "it sets off to the right";
}

// Only the type and the direction are overridden, so the box keeps the gift of its own template.
// The Enemy type must not stop the release, which is expected at 3 - 0.67 = 2.33.
TEST(BoxGift, AMushroomOrEnemyReleasedDownwardsComesOutAsItsTemplateMadeIt) {
    BlockWorld w;
    GameObject& box = Placed(w, "box_gift", R"({"BoxGift": {"eTypeGift": "Enemy", "isSpawnUp": false}})", {0, 3});
    w.Step(1);
    box.GetComponent<BoxGift>()->Activation();
    w.Step(1);
    ASSERT_EQ(w.Released().size(), 1u);
    EXPECT_NEAR(w.Released()[0]->transform().position().y, 3 - 0.67f, 1e-4f);
}

TEST(Coin, AReleasedCoinChimesGoesAfterTwoSecondsAndCountsForNothing) {
    BlockWorld w;
    GameObject& box = w.Spawn("box_gift", {0, 3});
    w.StartAt({-5, 0});
    // The small floor reaches from x -6.5 to -3.5 and keeps the player away from the coin at x 0,
    // so a collected coin could only come from the release itself.
    w.Ground({-5, -0.5f}, {3, 1});
    w.Step(1);
    box.GetComponent<BoxGift>()->Activation();
    w.Step(1);
    ASSERT_EQ(w.Released().size(), 1u);
    GameObject& coin = *w.Released()[0];
    EXPECT_EQ(w.Sounds(), (Lines{"stoneBreak", "getCoin"}));
    // The two waits bracket the lifetime: the coin is still out after 1.9 s and has gone back
    // after 2.1 s. The plain reference stays usable because the pool keeps the object instead of
    // destroying it.
    w.Seconds(1.9f);
    EXPECT_TRUE(coin.activeInHierarchy());
    w.Seconds(0.2f);
    EXPECT_TRUE(w.scene->System<ObjectPool>().IsWaiting(coin)) << "back in the pool";
    EXPECT_EQ(w.player().coinCollected, 0);
}

TEST(Coin, ACoinWhoseLevelIsTornDownBeforeItsTimeIsSimplyGone) {
    BlockWorld w;
    GameObject& box = w.Spawn("box_gift", {0, 3});
    w.Step(1);
    box.GetComponent<BoxGift>()->Activation();
    w.Step(1);
    ASSERT_EQ(w.Released().size(), 1u);
    // Held as a reference that empties, because the coin is destroyed together with the map and a
    // plain pointer could not be tested afterwards.
    ObjectRef coin = w.Released()[0]->Self();
    MapManager::Instance()->DestroyCurrentMap();
    // Runs past the coin's two seconds, so that a return to the pool still pending from the
    // release would come due while its object and its map are gone.
    w.Seconds(2.5f);
    EXPECT_FALSE(coin);
    EXPECT_TRUE(w.Released().empty());
}

// The box with one gift per bump: three coins at first, then what a case sets.
GameObject& ManyTimes(BlockWorld& w, const std::string& overrides) {
    GameObject& box = Placed(w, "box_gift_many", overrides, {0, 3});
    w.Step(1);
    return box;
}

// The bumps are 0.3 s apart, outside the 0.2 s in which a further bump is not counted. The third
// gift empties the list and opens the box in the same bump; the fourth raises the count but brings
// neither a gift nor a sound.
TEST(BoxGiftManyTIme, EachCountedBumpReleasesTheNextGiftAndTheLastOneOpensTheBox) {
    BlockWorld w;
    GameObject& box = ManyTimes(w, "{}");
    auto& gifts = *box.GetComponent<BoxGiftManyTIme>();
    std::vector<std::string> pictures;
    std::vector<std::size_t> released;
    for (int hit = 1; hit <= 4; ++hit) {
        gifts.Activation();
        w.Seconds(0.3f);
        pictures.push_back(Picture(box));
        released.push_back(w.Released().size());
    }
    EXPECT_EQ(released, (std::vector<std::size_t>{1, 2, 3, 3}));
    EXPECT_EQ(pictures, (std::vector<std::string>{"world/box_gift", "world/box_gift", "world/box_gift_open",
                                                  "world/box_gift_open"}));
    EXPECT_EQ(gifts.amount, 4) << "the fourth bump still counts";
    EXPECT_EQ(w.Sounds(), (Lines{"stoneBreak", "getCoin", "stoneBreak", "getCoin", "stoneBreak", "getCoin"}));
}

// Three bumps: one counted, one 0.1 s later that is ignored, and one that counts again.
TEST(BoxGiftManyTIme, ABumpWithinAFifthOfASecondOfACountedOneOnlyBounces) {
    BlockWorld w;
    GameObject& box = ManyTimes(w, "{}");
    auto& gifts = *box.GetComponent<BoxGiftManyTIme>();
    gifts.Activation();
    w.Seconds(0.1f);
    gifts.Activation();
    w.Step(1);
    EXPECT_NEAR(box.transform().localPosition().y, 3.2f, 1e-4f) << "it bounces all the same";
    w.Seconds(0.06f);
    EXPECT_EQ(gifts.amount, 1);
    EXPECT_EQ(w.Released().size(), 1u);
    w.Seconds(0.1f);  // 0.2 s after the counted bump
    // The counted bump is now 0.1 + 0.06 + 0.1 s and a frame ago, but the ignored one only 0.16 s
    // and a frame. That this bump counts shows that an ignored bump does not start the waiting
    // time anew.
    gifts.Activation();
    w.Step(1);
    EXPECT_EQ(gifts.amount, 2);
    EXPECT_EQ(w.Released().size(), 2u);
}

// The count is also the position in the list of the next gift. From -2, the bumps ask for entries
// -2, -1, 0 and 1, so the first two give nothing: 0, 0, 1, 2. From 2, only the first bump finds an
// entry, the last of the three.
TEST(BoxGiftManyTIme, EmptyEntriesAndCountsBeforeTheListCountButReleaseNothing) {
    struct Case {
        const char* what;
        const char* overrides;
        std::vector<std::size_t> released;   // after each of four bumps
    };
    const Case cases[] = {
        {"an empty second entry", R"({"BoxGiftManyTIme.gift": ["coin", null, "coin"]})", {1, 1, 2, 2}},
        {"a count that starts at -2", R"({"BoxGiftManyTIme.amount": -2})", {0, 0, 1, 2}},
        {"a count that starts at 2", R"({"BoxGiftManyTIme.amount": 2})", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        auto& gifts = *ManyTimes(w, c.overrides).GetComponent<BoxGiftManyTIme>();
        std::vector<std::size_t> released;
        // Four rounds take 1.2 s, less than the two seconds a coin lasts, so no coin goes back to
        // the pool while they are being counted.
        for (int hit = 0; hit < 4; ++hit) {
            gifts.Activation();
            w.Seconds(0.3f);
            released.push_back(w.Released().size());
        }
        EXPECT_EQ(released, c.released);
    }
}

TEST(BoxGiftManyTIme, TheBoxSoundsAfterTheGiftIsOutAndBeforeItsOwnCall) {
    BlockWorld w;
    GameObject& box = ManyTimes(w, "{}");
    std::size_t outAtSound = 0;
    auto& source = *w.scene->FindObjectOfType<testing::LoggedSource>();
    // Replaces the world's own logging, so it must pass each sound on to Note() or Sounds() would
    // stay empty. The number of released objects is taken inside the call, as only that moment
    // shows whether the gift came out before the sound.
    source.note = [&](const std::string& clip) {
        if (clip == "stoneBreak") outAtSound = w.Released().size();
        w.Note(clip);
    };
    box.GetComponent<BoxGiftManyTIme>()->Activation();
    // No frame is run in between: the release and both sounds must happen within Activation().
    EXPECT_EQ(outAtSound, 1u);
    EXPECT_EQ(w.Sounds(), (Lines{"stoneBreak", "getCoin"}));
}

// The gift is the floor the player stands on, placed in the level and already switched on. Opening
// the box must therefore end with it switched off, the opposite of what happens to a hidden gift.
TEST(GroundGiftFake, ABoxWhoseGiftIsTheGroundTakesTheGroundAway) {
    BlockWorld w;
    GameObject& root = w.SpawnJson(R"({"objects": [{"name": "Trick", "children": [
        {"template": "box_gift", "name": "Box", "position": [0, 3, 0],
         "overrides": {"BoxGift": {"gift": {"ref": "../Floor"}, "isSpawn": false}}},
        {"template": "ground_gift_fake", "name": "Floor", "position": [0, -0.5, 0]}]}]})");
    w.StartAt({0, 0});
    w.Seconds(0.3f);
    // The resting height is measured and not assumed, so the fall is judged from where the player
    // really stood.
    const float rested = w.feet().y;
    root.transform().GetChild(0).gameObject().GetComponent<BoxGift>()->Activation();
    w.Seconds(0.5f);
    EXPECT_FALSE(root.transform().GetChild(1).gameObject().activeSelf());
    EXPECT_LT(w.feet().y, rested - 0.5f) << "the player falls where the ground was";
}

// Follows a chain through the level: the box shows the bag, the player walks into it, and the bag
// shows the prize and removes the floor. The children are fetched by position, so the order in the
// JSON matters.
TEST(MoneyBag, ABagFromABoxShowsUpAndGrabbingItTakesTheFloorAway) {
    BlockWorld w;
    GameObject& root = w.SpawnJson(R"({"objects": [{"name": "Trick", "children": [
        {"template": "box_gift", "name": "Box", "position": [0, 2.6, 0],
         "overrides": {"BoxGift": {"gift": {"ref": "../Bag"}, "isSpawn": false}}},
        {"template": "money_bag", "name": "Bag", "active": false, "position": [0, 1.2, 0],
         "overrides": {"MoneyBag": {"groundHidden": {"ref": "../Floor"}, "coin": {"ref": "../Prize"}}}},
        {"name": "Prize", "active": false, "position": [0, 3.4, 0]},
        {"template": "ground_gift_fake", "name": "Floor", "position": [0, -0.5, 0], "scale": [8, 1, 1]}]}]})");
    GameObject& bag = root.transform().GetChild(1).gameObject();
    GameObject& prize = root.transform().GetChild(2).gameObject();
    GameObject& floor = root.transform().GetChild(3).gameObject();
    ObjectRef bagRef = bag.Self();
    // The player starts to the right of the bag, on a floor widened by its scale, so showing the
    // bag does not grab it at once and the walk to the left does.
    w.StartAt({3, 0});
    w.Seconds(0.3f);
    root.transform().GetChild(0).gameObject().GetComponent<BoxGift>()->Activation();
    w.Step(1);
    EXPECT_TRUE(bag.activeSelf()) << "the box shows the bag";
    w.Play("0.00 down Left\n0.45 up Left");
    EXPECT_TRUE(w.RunUntil([&] { return !floor.activeSelf(); }, 1.0f));
    // Checked in the very frame in which the floor is found gone, so the prize has to appear
    // together with it.
    EXPECT_TRUE(prize.activeSelf());
    // The bag is given one more frame to be destroyed. Its reference was taken at the start for
    // this check, since the plain reference must not be used after that.
    w.Step(1);
    EXPECT_FALSE(bagRef) << "the bag goes once grabbed";
    w.Seconds(0.5f);
    EXPECT_LT(w.feet().y, -0.5f) << "and the player falls";
}

}  // namespace
}  // namespace jf
