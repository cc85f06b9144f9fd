// The falling blocks in the game scene: when each one drops, what it does to the player, and the
// column of boxes that falls, breaks on the floor and topples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/enemy_controller.hpp"
#include "level_objects/block_world.hpp"
#include "level_objects/grounds_and_movers.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "platform/physics/collider_2d.hpp"

namespace jf {
namespace {

using testing::BlockWorld;
using testing::LevelFixture;

// A log line reads "blockBreak, 1 effect", so only the text before the first comma is compared,
// and it must match whole. Lines such as "brick off, 0 effects" therefore never count as a sound.
int Count(const BlockWorld& w, const std::string& sound) {
    return static_cast<int>(std::count_if(w.log.begin(), w.log.end(), [&](const std::string& line) {
        return line.substr(0, line.find(',')) == sound;
    }));
}

float Y(const GameObject& go) { return go.transform().position().y; }

// Runs the same drop from y 6 to y 1 for each way the wait can end. The player is parked at x -30,
// well away from the block, so the single death at the end can only come from the direct
// Activation() call.
TEST(BoxFall, DropsOnceEveryListedEnemyIsDeadOrGoneAndKillsOnTouch) {
    struct Case {
        const char* what;
        int enemies;
        // Null means there is nothing to wait for: the waiting checks are skipped, and the block
        // must already have landed after the first half second.
        std::function<void(std::vector<GameObject*>&, LevelFixture&)> end;  // ends the wait
    };
    const Case cases[] = {
        {"no enemy listed: drops at once", 0, nullptr},
        {"both enemies die", 2, [](std::vector<GameObject*>& e, LevelFixture&) {
             for (GameObject* go : e) go->GetComponent<EnemyController>()->isDie = true;
         }},
        {"one dies, the other is removed", 2, [](std::vector<GameObject*>& e, LevelFixture& f) {
             e[0]->GetComponent<EnemyController>()->isDie = true;
             // The list entry stays in place while its enemy goes, so the box has to treat an
             // emptied reference like a dead enemy.
             f.scene->Destroy(*e[1]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        f.StartAt({-30, 0});
        GameObject& block = f.Spawn("box_fall", {0, 6});
        auto& box = *block.GetComponent<BoxFall>();
        box.targetY = 1.0f;
        std::vector<GameObject*> enemies;
        for (int i = 0; i < c.enemies; ++i) {
            GameObject& e = f.Spawn("enemy", {20.0f + 3 * i, 50});
            e.SetActive(false);  // out of the way: only its death counts
            enemies.push_back(&e);
            // The list is filled before any time is run. A frame run earlier would find it empty,
            // which is the case that drops at once.
            box.gameObjects.push_back(e.GetComponent<EnemyController>()->SelfRef(e.GetComponent<EnemyController>()));
        }
        f.Seconds(0.5f);
        if (c.end) {
            EXPECT_EQ(Y(block), 6.0f) << "waits while an enemy lives";
            EXPECT_TRUE(box.isCheck);
            c.end(enemies, f);
            f.Step(1);
            // The height is taken one frame after the wait ends, so the check does not depend on
            // how far that frame moved the block. From about 6 the halfway height is (6 + 1) / 2 =
            // 3.5, and the block must still be above it 0.1 s later. Another 0.2 s must bring it
            // to exactly 1.
            const float started = Y(block);
            f.Seconds(0.1f);
            EXPECT_GT(Y(block), (started + 1.0f) / 2.0f) << "eased in: slow at first";
            f.Seconds(0.2f);
        }
        EXPECT_FALSE(box.isCheck);
        EXPECT_EQ(Y(block), 1.0f);
        box.Activation();
        EXPECT_EQ(f.deaths(), 1);
    }
}

// Covers a drop set off by the player standing on the block, then two drops set off by hand on a
// second block that the player never reaches.
TEST(BoxFallTwo, DropsItsDelayAfterEveryLanding) {
    LevelFixture f;
    GameObject& block = f.Spawn("box_fall_two", {0, -0.5f});
    auto& box = *block.GetComponent<BoxFallTwo>();
    box.delay = 0.3f;
    box.duration = 0.4f;
    box.TargetY = -4.0f;
    f.StartAt({0, 0.02f});
    f.Seconds(0.26f);
    EXPECT_EQ(Y(block), -0.5f) << "holds for its delay";
    // The delay and the fall take 0.3 + 0.4 = 0.7 s, and 0.26 + 0.5 = 0.76 s have now run. The
    // spare 0.06 s covers the moment the player needs to settle on the block.
    f.Seconds(0.5f);
    EXPECT_EQ(Y(block), -4.0f);

    // Away from the player: two landings, two drops.
    GameObject& other = f.Spawn("box_fall_two", {10, 5});
    auto& second = *other.GetComponent<BoxFallTwo>();
    second.delay = 0.3f;
    second.duration = 0.4f;
    second.TargetY = 2.0f;
    f.Step(1);
    second.Activation();
    f.Seconds(0.4f);
    // This landing comes while the first drop, due from 0.3 to 0.7 s, is still under way. It must
    // be kept and not swallowed: its own drop is due at 0.4 + 0.3 = 0.7 s.
    second.Activation();
    f.Seconds(0.36f);
    EXPECT_EQ(Y(other), 2.0f);
    // At 0.76 s the first drop is over and the second has begun. Putting the block back at y 5
    // makes the second one visible, because without it the block would simply stay there.
    other.transform().SetPosition({10, 5, 0});
    f.Seconds(0.3f);
    EXPECT_LT(Y(other), 5.0f) << "the second landing drops it again";
}

TEST(PointObjFall, DropsItsDeadlyBricksOnThePlayerWhoEntersIt) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {20, 1});
    GameObject& point = f.Spawn("point_obj_fall", {3, 2});
    auto& trap = *point.GetComponent<PointObjFall>();
    trap.targetPositionY = -3.0f;
    trap.durationFall = 0.8f;
    // The falling group is a separate object that the trap refers to, so its height and its bricks
    // are read from there and not from the trap.
    GameObject& bricks = *trap.objFall.Get();
    f.StartAt({0, 0});
    f.Play("0.00 down Right\n0.30 up Right");
    for (Transform* brick : bricks.transform().children())
        EXPECT_TRUE(brick->gameObject().GetComponent<BoxBreak>()->canKillPlayer);
    // Entering the trap only arms and drops the bricks; the death has to come later from a brick
    // that reaches the player, hence the wait of up to 1 s.
    EXPECT_TRUE(f.RunUntil([&] { return f.deaths() == 1; }, 1.0f)) << "a brick lands on the player's head";
    // The 0.8 s fall must run to its end although the player is already dead.
    f.Seconds(1.0f);
    EXPECT_NEAR(Y(bricks), -3.0f, 1e-4f);
}

TEST(BoxMove, GlidesToItsTargetWhenTrolledAndIgnoresTheTouch) {
    LevelFixture f;
    GameObject& block = f.Spawn("box_move", {0, 3});
    auto& box = *block.GetComponent<BoxMove>();
    box.targetposition = {4, 1, 0};
    box.duration = 0.5f;
    f.Step(1);
    // The touch is given 0.2 s to show an effect. The exact comparison fails on even the slightest
    // movement, so Troll() is proved to be the only trigger here.
    box.Activation();
    f.Seconds(0.2f);
    EXPECT_EQ(block.transform().position(), (Vec3{0, 3, 0}));
    box.Troll();
    f.Seconds(0.1f);
    const float early = block.transform().position().x;
    EXPECT_GT(early, 0.0f);
    // At constant speed the box would be at 4 * 0.1 / 0.5 = 0.8 after 0.1 s. Staying under half of
    // that shows the slow start.
    EXPECT_LT(early, 0.4f) << "eased in";
    f.Seconds(0.42f);
    EXPECT_EQ(block.transform().position(), (Vec3{4, 1, 0}));
    EXPECT_EQ(f.deaths(), 0);
}

// Checks the box halfway through its 0.4 s fall and again at 0.42 s, since the collider and the
// linked objects must change at the landing and not when the fall begins.
TEST(BoxTroll, KillsOnTouchAndWhenTrolledDropsTurnsSolidAndSwitchesItsLinksOff) {
    LevelFixture f;
    f.StartAt({-30, 0});
    GameObject& block = f.Spawn("box_troll", {0, 5});
    GameObject& linked = f.Spawn("brick", {3, 3});
    auto& box = *block.GetComponent<BoxTroll>();
    box.targetY = 1.0f;
    box.duration = 0.4f;
    box.endActivations = {linked.Self()};
    f.Step(1);
    box.Troll();
    f.Seconds(0.2f);
    EXPECT_TRUE(block.GetComponent<BoxCollider2D>()->isTrigger) << "deadly while it falls";
    EXPECT_TRUE(linked.activeSelf());
    f.Seconds(0.22f);
    EXPECT_EQ(Y(block), 1.0f);
    EXPECT_FALSE(block.GetComponent<BoxCollider2D>()->isTrigger) << "solid where it landed";
    EXPECT_FALSE(linked.activeSelf());
    // Turning solid does not disarm the box: a touch after the landing still kills.
    box.Activation();
    EXPECT_EQ(f.deaths(), 1);
}

// --- The falling column ----------------------------------------------------------------------

// A column of three bricks at local y -1, 0 and 1 under a BoxGravity at (0, 5); the floor line
// at y = 0.
struct Column {
    // Declared first, so it is built before the pointers below are set. They point into its scene
    // and own nothing.
    BlockWorld w;
    GameObject* column = nullptr;
    BoxGravity* gravity = nullptr;
    GameObject* target = nullptr;

    Column(int amountBreak, int rotate, bool withTarget) {
        const char* json = R"({"objects": [{"name": "Column", "components": [{"type": "BoxGravity"}],
            "children": [{"template": "brick", "name": "Low", "position": [0, -1, 0]},
                         {"template": "brick", "name": "Mid", "position": [0, 0, 0]},
                         {"template": "brick", "name": "Top", "position": [0, 1, 0]}]}]})";
        column = &w.SpawnJson(json, {0, 5});
        gravity = column->GetComponent<BoxGravity>();
        // The root stops at y 0, which puts the unturned bricks at -1, 0 and 1. Low and Mid reach
        // the floor line, while Top stays one above it.
        gravity->targetPositionY = 0.0f;
        gravity->delay = 0.2f;
        gravity->duration = 0.16f;  // 5 down in 1 s
        gravity->amountBreak = amountBreak;
        gravity->rotate = rotate;
        // Without a target the column has nothing to wait for and starts its arming and delay by
        // itself.
        if (withTarget) {
            target = &w.Spawn("brick", {6, 3});
            gravity->target = target->Self();
        }
    }
    // Builds a new list on each call, in child order, so back() is Top. Call it again after time
    // has run, because broken boxes leave the column.
    std::vector<GameObject*> Boxes() const {
        std::vector<GameObject*> out;
        for (Transform* t : column->transform().children()) out.push_back(&t->gameObject());
        return out;
    }
    // Also true for a column with no boxes left, so where boxes may break, check their number as
    // well.
    bool AllArmed() const {
        for (GameObject* box : Boxes())
            if (!box->GetComponent<BoxBreak>()->canKillPlayer || !box->GetComponent<Collider2D>()->isTrigger) return false;
        return true;
    }
};

TEST(BoxGravity, WaitsForItsTargetToGoThenArmsAndFallsAfterItsDelay) {
    Column c(2, 0, true);
    c.w.Seconds(0.5f);
    EXPECT_FALSE(c.gravity->isFall);
    for (GameObject* box : c.Boxes()) {
        EXPECT_FALSE(box->GetComponent<BoxBreak>()->canKillPlayer);
        EXPECT_FALSE(box->GetComponent<Collider2D>()->isTrigger);
    }
    c.w.scene->Destroy(*c.target);
    c.w.Step(2);
    EXPECT_TRUE(c.gravity->isFall);
    EXPECT_TRUE(c.AllArmed()) << "deadly pass-through boxes";
    c.w.Seconds(0.16f);
    EXPECT_EQ(Y(*c.column), 5.0f) << "holds for its delay";
    // The exact frame of the start is left open. Measuring from the first height below 5 keeps the
    // speed check free of it: 0.2 s at 5 per second is 1.
    ASSERT_TRUE(c.w.RunUntil([&] { return Y(*c.column) < 5.0f; }, 0.1f));
    const float first = Y(*c.column);
    c.w.Seconds(0.2f);
    EXPECT_NEAR(first - Y(*c.column), 1.0f, 1e-3f) << "5 down in 1 s, linear";
}

// Two seconds cover the 0.2 s delay, the 1 s fall, the breaks and the turn. With two broken, Top
// is left at local (0, 1); a turn by 90 moves it to (-1, 0) and one by -90 to (1, 0), both on the
// floor line. Without a turn it stays at y 1 and remains a trigger.
TEST(BoxGravity, BreaksItsBoxesOnTheFloorLineOneAFrameThenTurnsAndWhatLiesOnTheFloorTurnsSolid) {
    struct Case {
        const char* what;
        int amountBreak, rotate;
        int left;        // boxes left in the column
        float turned;    // the column's rotation at the end
        bool topSolid;   // the top box lies on the floor line after the turn and is solid
    };
    const Case cases[] = {
        {"two break, then a turn to the left", 2, 1, 1, 90, true},
        {"two break, then a turn to the right", 2, 2, 1, -90, true},
        {"one breaks, no turn", 1, 0, 2, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Column c(k.amountBreak, k.rotate, false);
        // A reference that empties if the object goes, so the later ASSERT_TRUE can tell that Top
        // itself survived the breaks.
        ObjectRef top = c.Boxes().back()->Self();
        c.w.Seconds(2.0f);
        EXPECT_EQ(Y(*c.column), 0.0f);
        EXPECT_EQ(static_cast<int>(c.Boxes().size()), k.left);
        EXPECT_EQ(Count(c.w, "blockBreak"), k.amountBreak);
        // The counter ends one past the number of broken boxes: 3 after two breaks, 2 after one.
        EXPECT_EQ(c.gravity->count, k.amountBreak + 1);
        EXPECT_NEAR(c.column->transform().rotation(), k.turned, 1e-3f);
        ASSERT_TRUE(top);
        EXPECT_EQ(!top->GetComponent<Collider2D>()->isTrigger, k.topSolid);
        EXPECT_TRUE(top->GetComponent<BoxBreak>()->canKillPlayer) << "stays deadly";
    }
}

TEST(BoxGravity, WithNothingToBreakTurnsInTheAirRightAfterArming) {
    Column c(0, 2, false);
    c.w.Step(2);
    EXPECT_TRUE(c.gravity->isFall);
    c.w.Seconds(0.5f);
    EXPECT_NEAR(c.column->transform().rotation(), -90.0f, 1e-3f) << "turned before it fell";
    // Even falling at 5 per second since the end of the 0.2 s delay, the column would have covered
    // only about 1.5 and be near 3.5.
    EXPECT_GT(Y(*c.column), 3.0f);
    c.w.Seconds(2.0f);
    EXPECT_EQ(static_cast<int>(c.Boxes().size()), 3) << "nothing breaks";
    // The turn lays all three boxes level with the root, so they come down together. They still
    // stay triggers, because what turns solid is settled when the turn ends and not at the later
    // landing.
    EXPECT_TRUE(c.AllArmed()) << "the boxes were in the air when the turn ended";
}

}  // namespace
}  // namespace jf
