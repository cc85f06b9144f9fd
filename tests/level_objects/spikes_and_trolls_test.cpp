// The spikes, the sky trolls, the troll face, the troll area and the invisibility cloak in the
// game scene: who dies, what moves, what shows and what breaks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/character_view.hpp"
#include "core/map_manager.hpp"
#include "level_objects/block_world.hpp"
#include "level_objects/grounds_and_movers.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "level_objects/spikes_and_trolls.hpp"
#include "platform/anim/animation_state.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {
namespace {

using testing::BlockWorld;
using testing::Lines;

// Counts whole-string matches only. An entry that carries anything after the name is not counted,
// which is why some tests below compare the start of a log line instead.
int Count(const Lines& lines, const std::string& what) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), what));
}

// The problems the classes' own content checks find on `go` and below, as "Object.field".
std::vector<std::string> Problems(BlockWorld& w, GameObject& go) {
    std::vector<std::string> out;
    // A std::function rather than auto, because the lambda has to call itself for the children. It
    // captures itself by reference, which is fine while it runs inside this function.
    std::function<void(GameObject&)> visit = [&](GameObject& at) {
        for (const auto& owned : at.components()) {
            // The lookup uses the component's real type, not its base class. Components that are
            // not registered, or whose type has no check, are passed over without a report.
            const ComponentType* type = w.content.registry().FindComponent(std::type_index(typeid(*owned)));
            if (type && type->check)
                type->check(*owned, [&](std::string_view field, const std::string&) {
                    // A problem that belongs to no single field leaves the part after the dot
                    // empty, so it reads "B." for an object named B.
                    out.push_back(at.name + "." + std::string(field));
                });
        }
        // An object's own problems come before those of its children. The expected lists are
        // compared in order, so changing this walk would break them.
        for (Transform* child : at.transform().children()) visit(child->gameObject());
    };
    visit(go);
    return out;
}

// Looks at the first skeleton found on the object or below it. The fallback string is static
// because a reference is returned and must outlive the call.
const std::string& Track0(GameObject& figureOwner) {
    static const std::string none;
    auto* figure = figureOwner.GetComponentInChildren<SkeletonAnimation>();
    return figure ? figure->AnimationName() : none;
}

// --- Deadly on entry -----------------------------------------------------------------------

TEST(SpikesAndTrolls, EnteringADeadlyOneKillsThePlayerEveryTime) {
    struct Case {
        const char* prefab;
        Vec2 at;  // from the player's feet
    };
    const Case cases[] = {
        {"punji", {1.0f, 0.5f}},       {"funji_hidden", {1.0f, 0.5f}}, {"sun", {1.0f, 0.6f}},
        {"cloud_dark", {1.2f, 0.6f}},  {"flash", {1.0f, 0.6f}},        {"punji_move", {1.0f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        BlockWorld w;
        // Each case gets a world of its own, so a death in one case cannot count for the next.
        w.Ground({0, -0.5f}, {20, 1});
        GameObject& thing = w.Spawn(c.prefab, c.at);
        // A path whose two ends are the same holds the moving spike still in the player's way, so
        // the result does not depend on when the player arrives.
        if (auto* move = thing.GetComponent<PunjiMove>()) move->path = {{1.0f, 0.4f, 0.0f}, {1.0f, 0.4f, 0.0f}};
        w.StartAt({0, 0});
        w.Press(Key::Right);
        EXPECT_TRUE(w.RunUntil([&] { return PlayerController::Instance()->dead(); }, 2.0f));
    }
}

TEST(SpikesAndTrolls, AHiddenSpikeShowsItselfWhenEnteredAndBreaksWhenAnEnemySmashesIt) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {20, 1});
    GameObject& spike = w.Spawn("funji_hidden", {1.0f, 0.5f});
    // The first child is the part that can be seen. It is inactive until the spike is entered,
    // while the parent stays active to notice the player.
    GameObject& shown = spike.transform().GetChild(0).gameObject();
    EXPECT_FALSE(shown.activeSelf());
    w.StartAt({0, 0});
    w.Press(Key::Right);
    ASSERT_TRUE(w.RunUntil([&] { return PlayerController::Instance()->dead(); }, 2.0f));
    EXPECT_TRUE(shown.activeSelf());
    // Taken before the smash, because `spike` and `shown` must not be used once the object is
    // destroyed. The ref then tests false.
    ObjectRef ref = spike.Self();
    spike.GetComponent<FunjiHidden>()->EnemyActivation();
    w.Step(1);
    EXPECT_FALSE(ref) << "a spike placed in the level is destroyed";
    EXPECT_EQ(Count(w.Sounds(), "blockBreak"), 1);
}

// --- Gifts ---------------------------------------------------------------------------------

TEST(SpikesAndTrolls, AGiftBoxThatHidesASpikeKillsThePlayerWhoOpensIt) {
    BlockWorld w;
    // "../Spike" names the box's sibling under the same parent. With isSpawn false the box
    // switches on that very object, which is why the test finds the second child active
    // afterwards. The whole trick stands at x = 30, far from the player at 0, so touching the
    // spike cannot be what kills.
    GameObject& root = w.SpawnJson(R"({"objects": [{"name": "Trick", "children": [
        {"template": "box_gift", "name": "Box", "position": [0, 3, 0],
         "overrides": {"BoxGift": {"gift": {"ref": "../Spike"}, "isSpawn": false}}},
        {"template": "punji", "name": "Spike", "active": false, "position": [0, 4, 0]}]}]})",
                                   {30, 0});
    w.Ground({0, -0.5f}, {20, 1});
    w.StartAt({0, 0});
    w.Step(2);
    // Rules out an earlier death, so that the one found below can only come from opening the box.
    ASSERT_FALSE(PlayerController::Instance()->dead());
    root.transform().GetChild(0).gameObject().GetComponent<BoxGift>()->Activation();
    // No step runs between the call and this check, so the death has to happen inside Activation()
    // and not in a later physics contact.
    EXPECT_TRUE(PlayerController::Instance()->dead()) << "at the moment the box opens";
    EXPECT_TRUE(root.transform().GetChild(1).gameObject().activeSelf());
}

TEST(SpikesAndTrolls, ASunHiddenInABoxShowsAndComesDownWhenTheBoxOpens) {
    BlockWorld w;
    GameObject& root = w.SpawnJson(R"({"objects": [{"name": "Trick", "children": [
        {"template": "box_gift", "name": "Box", "position": [0, 3, 0],
         "overrides": {"BoxGift": {"gift": {"ref": "../Sun"}, "isSpawn": false}}},
        {"template": "sun", "name": "Sun", "active": false, "position": [0, 8, 0],
         "overrides": {"Sun": {"targetposition": [2, 1, 0], "duration": 0.5}}}]}]})");
    w.Step(1);
    GameObject& sun = root.transform().GetChild(1).gameObject();
    // Opening the box must do two things to the sun: switch it on and start its move. The
    // animation is checked after one step and the arrival after 0.6 s more, past the 0.5 s the
    // move takes.
    root.transform().GetChild(0).gameObject().GetComponent<BoxGift>()->Activation();
    w.Step(1);
    EXPECT_TRUE(sun.activeInHierarchy()) << "the sun shows";
    EXPECT_EQ(Track0(sun), "troll 1");
    w.Seconds(0.6f);
    EXPECT_NEAR(sun.transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(sun.transform().position().y, 1.0f, 1e-3f);
}

// --- The spike board -----------------------------------------------------------------------

TEST(PunjiAnim, LandingBouncesThePlayerUnharmedAndRestartsTheBoard) {
    BlockWorld w;
    GameObject& board = w.Spawn("punji_anim", {0, 0});  // its top at y = 0
    w.StartAt({0, 1.0f});
    // There is no ground in this world, so the board is the only thing the player can land on.
    ASSERT_TRUE(w.RunUntil([&] { return Track0(board) == "animation"; }, 1.0f)) << "the landing sets the board off";
    // The speed is read shortly after the landing, while the player is still rising. A much longer
    // wait would let gravity turn the bounce into a fall.
    w.Seconds(0.1f);
    EXPECT_GT(w.body().velocity.y, 0.5f) << "the player bounces up";
    EXPECT_FALSE(PlayerController::Instance()->dead());
}

TEST(PunjiAnim, ASecondLandingMovesTheStopItsTimeAhead) {
    BlockWorld w;
    // At x = 50 the board is out of the player's reach, so only the two calls below set it off.
    GameObject& board = w.Spawn("punji_anim", {50, 0});
    auto& anim = *board.GetComponent<PunjiAnim>();
    // The board stops this long after the latest landing. Landings at 0 and 0.6 s move the stop
    // from 1.0 to 1.6 s, so the board still runs at 1.3 s and has stopped at 1.7 s.
    anim.resertTimeAnim = 1.0f;
    w.Step(1);
    anim.Activation();
    w.Seconds(0.6f);
    TrackEntry* first = board.GetComponentInChildren<SkeletonAnimation>()->state()->GetCurrent(0);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->trackTime(), 0.5f);
    anim.Activation();
    // The entry is asked for again, because the restart may have put a new one on the track and
    // `first` may no longer be current.
    TrackEntry* again = board.GetComponentInChildren<SkeletonAnimation>()->state()->GetCurrent(0);
    ASSERT_NE(again, nullptr);
    EXPECT_LT(again->trackTime(), 1e-4f) << "the animation starts again from its beginning";
    w.Seconds(0.7f);  // 1.3 s after the first landing
    EXPECT_EQ(Track0(board), "animation");
    w.Seconds(0.4f);  // 1.1 s after the second
    EXPECT_EQ(Track0(board), "");
}

// --- Moving spikes and the machine ---------------------------------------------------------

TEST(PunjiMove, RunsItsPathOnceOrBackAndForthAfterItsDelay) {
    struct Case {
        const char* what;
        bool loop;
        float delay;
        float at;  // seconds after the start
        float y;   // where the spike is then
    };
    // The looping rows share one timetable: wait until 0.5 s, rise 2 units until 1.5 s, come back
    // down by 2.5 s. At 1.0 s the spike is therefore halfway, at y = 1.
    const Case cases[] = {
        {"once, at the end", false, 0.5f, 1.5f, 2.0f},       // no delay when it plays once
        {"once, stays at the end", false, 0.0f, 3.0f, 2.0f},
        {"looping, still waiting", true, 0.5f, 0.4f, 0.0f},
        {"looping, halfway up", true, 0.5f, 1.0f, 1.0f},
        {"looping, back down", true, 0.5f, 2.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        GameObject& spike = w.Spawn("punji_move", {100, 0});
        auto& move = *spike.GetComponent<PunjiMove>();
        // Path, times and loop flag are all set before the first step, so the spike starts with
        // them and not with its template's values.
        move.path = {{100, 0, 0}, {100, 2, 0}};
        move.duration = 1.0f;
        move.isLoop = c.loop;
        move.delay = c.delay;
        w.Seconds(c.at);
        // At about 2 units a second, 0.05 is some 0.025 s of travel, which leaves room for the
        // move ending on a frame slightly off the exact time.
        EXPECT_NEAR(spike.transform().position().y, c.y, 0.05f);
    }
}

TEST(PunjiMachine, DrivesToItsTargetSmashingBlocksAndHiddenSpikesButNotTheGround) {
    struct Case {
        const char* what;
        const char* json;
    };
    // Neither the machine nor what it meets is dynamic, so no contact of the physics engine's
    // own reports these meetings.
    const Case cases[] = {
        {"the shipped machine, on a kinematic body", R"({"objects": [{"template": "punji_machine"}]})"},
        {"a machine with no body of its own",
         R"({"objects": [{"name": "Machine", "layer": "ObjectInteract", "components": [{"type": "PunjiMachine"},
             {"type": "BoxCollider2D", "size": [3.1, 2], "isTrigger": true}]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        GameObject& machine = w.SpawnJson(c.json, {0, 1});
        auto& drive = *machine.GetComponent<PunjiMachine>();
        // The 10 units to the target lead through both bricks, the hidden spike and the wall at
        // 8.5, so arriving also shows that the wall does not stop the machine.
        drive.targetX = 10.0f;
        drive.duration = 2.0f;
        GameObject& brick = w.Spawn("brick", {4, 0.5f});
        GameObject& brick2 = w.Spawn("brick", {5, 1.5f});
        GameObject& spike = w.Spawn("funji_hidden", {7, 0.5f});
        GameObject& wall = w.Ground({8.5f, 1}, {0.5f, 2});
        // Refs are taken before the drive, because the objects may be destroyed during it and the
        // plain references would then dangle.
        ObjectRef b1 = brick.Self(), b2 = brick2.Self(), s = spike.Self(), g = wall.Self();
        w.Seconds(0.2f);
        EXPECT_TRUE(b1 && b2 && s) << "nothing breaks before the machine moves";
        drive.Troll();
        // A little more than the 2 s drive, so the machine has come to rest at its target.
        w.Seconds(2.2f);
        EXPECT_NEAR(machine.transform().position().x, 10.0f, 1e-3f);
        // A broken brick may be either destroyed or only switched off, and both count. The hidden
        // spike must really be destroyed, and the wall must stay active.
        EXPECT_TRUE(!b1 || !b1->activeInHierarchy());
        EXPECT_TRUE(!b2 || !b2->activeInHierarchy());
        EXPECT_FALSE(s);
        EXPECT_TRUE(g && g->activeInHierarchy());
        // One sound for each of the two bricks and one for the spike. A fourth would mean that
        // something broke twice or that the wall counted as a block.
        EXPECT_EQ(Count(w.Sounds(), "blockBreak"), 3);
    }
}

// --- Clouds and bolts ----------------------------------------------------------------------

TEST(CloudFlash, TheFirstEntrySendsItsBoltsDownAroundItsSpawnPoint) {
    struct Case {
        int amount;
        std::vector<float> offsets;
    };
    // Bolt i starts at -0.7 + 0.6 * i from the spawn point, so the fifth is at 1.7. The row always
    // begins at the left, so a smaller amount drops bolts from the right end and does not centre
    // the rest. With an amount of 0 the cloud still plays its animation and sound.
    const Case cases[] = {
        {5, {-0.7f, -0.1f, 0.5f, 1.1f, 1.7f}},
        {3, {-0.7f, -0.1f, 0.5f}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        BlockWorld w;
        GameObject& cloud = w.Spawn("cloud_flash", {0, 6});
        auto& flash = *cloud.GetComponent<CloudFlash>();
        flash.amount = c.amount;
        flash.posSpawn = {3, 5, 0};
        w.Step(1);
        flash.Activation();
        // If this second call released bolts too, the count below would be twice the amount.
        flash.Activation();  // once only
        EXPECT_EQ(Track0(cloud), "troll 2");
        // rfind with position 0 tests how the line begins, since a log line may carry more after
        // the sound's name. The size is checked first because front() on an empty log is
        // undefined.
        EXPECT_EQ(w.log.size() > 0 && w.log.front().rfind("thunderAppear", 0) == 0, true);
        // Read before any step, while the bolts are still at their starting points. For a spawn x
        // of 3 the five stand at 2.3, 2.9, 3.5, 4.1 and 4.7.
        std::vector<GameObject*> bolts = w.Released();
        ASSERT_EQ(bolts.size(), c.offsets.size());
        for (std::size_t i = 0; i < bolts.size(); ++i) {
            EXPECT_NEAR(bolts[i]->transform().position().x, 3 + c.offsets[i], 1e-4f);
            EXPECT_NEAR(bolts[i]->transform().position().y, 5, 1e-4f);
        }
        w.Seconds(0.6f);
        // Each bolt ends 10 units below its start at y = 5. The pointers from before the fall are
        // still used, so the bolts must not have been destroyed by then.
        for (GameObject* bolt : bolts) EXPECT_NEAR(bolt->transform().position().y, -5, 1e-3f) << "struck down";
    }
}

TEST(CloudDark, EveryEntryTurnsItDark) {
    BlockWorld w;
    GameObject& cloud = w.Spawn("cloud_dark", {0, 6});
    w.Step(1);
    EXPECT_EQ(Track0(cloud), "idle");
    // The test calls this itself and runs no step afterwards, so both the new animation and the
    // player's death must come from within the call.
    cloud.GetComponent<CloudDark>()->Activation();
    EXPECT_EQ(Track0(cloud), "troll 2");
    EXPECT_TRUE(PlayerController::Instance()->dead());
}

// --- The troll area ------------------------------------------------------------------------

// A troll area at the origin naming the objects "A" and "B" beside it.
std::string Area(const std::string& first, const std::string& second, const std::string& a, const std::string& b) {
    // Turns a name into a JSON reference to a sibling: "A" becomes {"ref": "../A"}. An empty name
    // becomes null, which leaves the field without a target.
    auto ref = [](const std::string& name) { return name.empty() ? std::string("null") : R"({"ref": "../)" + name + R"("})"; };
    std::string json = R"({"objects": [{"name": "Trick", "children": [
        {"template": "area_troll", "name": "Area", "overrides": {"AreaTroll": {"itemActivation": )" +
                       ref(first) + R"(, "itemActivation2": )" + ref(second) + "}}}";
    // The comma is added together with the object, so leaving out either one still gives valid
    // JSON. The objects passed in must carry the names used in `first` and `second`, or the
    // references find nothing.
    if (!a.empty()) json += ", " + a;
    if (!b.empty()) json += ", " + b;
    return json + "]}]}";
}

TEST(AreaTroll, FiresWhatItNamesOnceAndSkipsAnEmptyReference) {
    struct Case {
        const char* what;
        std::string json;
        // Judges the outcome half a second after the area fires. The moves in the table last 0.2
        // or 0.3 s, so they are over by then.
        std::function<bool(GameObject& trick)> fired;
    };
    // The return type is spelled out because a lambda would otherwise drop the reference and try
    // to copy the object.
    auto child = [](GameObject& trick, const char* name) -> GameObject& { return trick.transform().Find(name)->gameObject(); };
    const Case cases[] = {
        {"a gliding block", Area("A", "", R"({"template": "box_move", "name": "A", "position": [3, 3, 0],
            "overrides": {"BoxMove": {"targetposition": [3, 6, 0], "duration": 0.2}}})", ""),
         [&](GameObject& t) { return std::abs(child(t, "A").transform().position().y - 6) < 1e-3f; }},
        {"a dropping block", Area("A", "", R"({"template": "box_troll", "name": "A", "position": [3, 6, 0],
            "overrides": {"BoxTroll": {"targetY": 3, "duration": 0.2}}})", ""),
         [&](GameObject& t) { return std::abs(child(t, "A").transform().position().y - 3) < 1e-3f; }},
        {"a splitting block", Area("A", "", R"({"template": "box_split", "name": "A", "position": [3, 3, 0]})", ""),
         [&](GameObject& t) { return !child(t, "A").GetComponent<BoxCollider2D>()->enabled(); }},
        {"a sun and a troll face at once",
         Area("A", "B", R"({"template": "sun", "name": "A", "position": [3, 9, 0],
            "overrides": {"Sun": {"targetposition": [3, 4, 0], "duration": 0.3}}})",
              R"({"template": "face_troll", "name": "B", "position": [6, 4, 0]})"),
         [&](GameObject& t) {
             // All three must hold at once: the sun has arrived, it plays its troll animation, and
             // the face is switched on. This shows that one firing reaches both references.
             return std::abs(child(t, "A").transform().position().y - 4) < 1e-3f && Track0(child(t, "A")) == "troll 1" &&
                    child(t, "B").activeSelf();
         }},
        {"a spike machine", Area("A", "", R"({"template": "punji_machine", "name": "A", "position": [3, 3, 0],
            "overrides": {"PunjiMachine": {"targetX": 6, "duration": 0.3}}})", ""),
         [&](GameObject& t) { return std::abs(child(t, "A").transform().position().x - 6) < 1e-3f; }},
        {"an iron ball", Area("A", "", R"({"template": "iron_ball", "name": "A", "position": [3, 1, 0],
            "overrides": {"IronBall": {"targetX": 7, "duration": 0.3}}})", ""),
         [&](GameObject& t) {
             GameObject& ball = child(t, "A");
             // Arriving is not enough: the ball must also have become deadly to the player.
             return std::abs(ball.transform().position().x - 7) < 1e-3f && ball.GetComponent<IronBall>()->canKillPlayer;
         }},
        {"an apple", Area("A", "", R"({"template": "apple", "name": "A", "position": [3, 6, 0],
            "overrides": {"Apple": {"targetposition": [3, 1, 0], "duration": 0.3}}})", ""),
         [&](GameObject& t) {
             GameObject& apple = child(t, "A");
             // The apple must end at its target with its collider turned into a trigger, so
             // position alone does not pass.
             return std::abs(apple.transform().position().y - 1) < 1e-3f && apple.GetComponent<Collider2D>()->isTrigger;
         }},
        {"an empty first reference, a face second",
         Area("", "B", "", R"({"template": "face_troll", "name": "B", "position": [6, 4, 0]})"),
         [&](GameObject& t) { return child(t, "B").activeSelf(); }},
        {"a block with no trick of its own",
         Area("A", "", R"({"template": "brick_fake", "name": "A", "position": [3, 3, 0]})", ""),
         [&](GameObject& t) { return child(t, "A").activeSelf() && std::abs(child(t, "A").transform().position().y - 3) < 1e-4f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        GameObject& trick = w.SpawnJson(c.json, {0, 0});
        w.Step(1);
        auto& area = *trick.transform().Find("Area")->gameObject().GetComponent<AreaTroll>();
        // Fired by a direct call, so these cases do not depend on a player walking in. The next
        // test covers that way.
        area.Activation();
        // This holds for every row, even the block that has no trick to play and the area whose
        // first reference is empty.
        EXPECT_TRUE(area.isTroll) << "the area is used up";
        w.Seconds(0.5f);
        EXPECT_TRUE(c.fired(trick));
    }
}

TEST(AreaTroll, ThePlayerWalkingInFiresItOnceOnly) {
    BlockWorld w;
    w.Ground({0, -0.5f}, {30, 1});
    // Child positions are relative to the trick at (2, 0.5), so the block starts at (7, 3.5). The
    // target is a world position: the block is expected at y = 4, not 4.5.
    GameObject& trick = w.SpawnJson(Area("A", "", R"({"template": "box_move", "name": "A", "position": [5, 3, 0],
            "overrides": {"BoxMove": {"targetposition": [5, 4, 0], "duration": 0.2}}})", ""), {2, 0.5f});
    GameObject& block = trick.transform().Find("A")->gameObject();
    w.StartAt({0, 0});
    w.Press(Key::Right);
    ASSERT_TRUE(w.RunUntil([&] { return std::abs(block.transform().position().y - 4) < 1e-3f; }, 3.0f));
    w.Seconds(0.3f);
    // Put back and walked through again: nothing moves any more.
    block.transform().SetPosition({7, 3, 0});
    // The key is let go and the player put back at the start, so the second walk enters the area
    // anew.
    w.Release(Key::Right);
    w.StartAt({0, 0});
    w.Press(Key::Right);
    // This has to be long enough for the player to reach the area at x = 2 again, or an unmoved
    // block would prove nothing.
    w.Seconds(1.5f);
    // Compared with the height the block was put back to, not with the 3.5 it had at first.
    EXPECT_NEAR(block.transform().position().y, 3.0f, 1e-4f);
}

// --- The cloak -----------------------------------------------------------------------------

TEST(InvisibleCoat, TouchingItFromAboveOrTheSideHidesThePlayerAndUsesItUp) {
    struct Case {
        const char* what;
        Vec2 coat;  // its centre
        Vec2 start;
        bool run;
    };
    // The first row drops the player straight onto the cloak without a key pressed. The second
    // starts 1.5 to its left on the ground and runs.
    const Case cases[] = {
        {"landing on it", {0, 0.35f}, {0, 1.5f}, false},
        {"running into it", {1.5f, 0.35f}, {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        w.Ground({0, -0.5f}, {20, 1});
        GameObject& coat = w.Spawn("invisible_coat", c.coat);
        // The cloak is destroyed when it is used, so the wait below watches this ref and never
        // touches `coat` again.
        ObjectRef ref = coat.Self();
        w.StartAt(c.start);
        if (c.run) w.Press(Key::Right);
        ASSERT_TRUE(w.RunUntil([&] { return !ref; }, 2.0f)) << "the cloak is used up";
        EXPECT_EQ(Count(w.Sounds(), "getItem"), 0);  // not a block sound: looked for in the log
        // Counts log lines that begin with the name, and wants exactly one, so a touch that was
        // handled twice would fail.
        EXPECT_EQ(std::count_if(w.log.begin(), w.log.end(), [](const std::string& l) { return l.rfind("getItem", 0) == 0; }), 1);
        // Only the player's first child is switched off. The player itself stays in the game and
        // must not be dead.
        EXPECT_FALSE(PlayerController::Instance()->transform().GetChild(0).gameObject().activeSelf()) << "hidden";
        EXPECT_FALSE(PlayerController::Instance()->dead());
    }
}

// --- Content checks ------------------------------------------------------------------------

TEST(SpikesAndTrolls, TheContentCheckFindsWhatADesignerCanGetWrong) {
    struct Case {
        const char* what;
        const char* json;
        // The complete list, in the order Problems() finds them, so an unexpected extra report
        // fails the case as much as a lacking one.
        std::vector<std::string> problems;
    };
    // The valid rows guard against checks that are too strict. A troll area naming nothing is a
    // problem only below a MapController, and its bare template passes. The board needs more than
    // the ground layer or the enemy layer alone.
    const Case cases[] = {
        {"the shipped board", R"({"objects": [{"template": "punji_anim", "name": "B"}]})", {}},
        {"a board on the ground layer only", R"({"objects": [{"template": "punji_anim", "name": "B", "layer": "Ground"}]})",
         {"B."}},
        {"a board on the enemy layer only", R"({"objects": [{"template": "punji_anim", "name": "B", "layer": "Enemy"}]})",
         {"B."}},
        {"a troll area of a level naming nothing",
         R"({"objects": [{"name": "L", "components": [{"type": "MapController"}],
                          "children": [{"template": "area_troll", "name": "A"}]}]})",
         {"A.itemActivation"}},
        {"a troll area of a level naming its target",
         R"({"objects": [{"name": "L", "components": [{"type": "MapController"}],
                          "children": [{"template": "area_troll", "name": "A", "overrides": {"itemActivation": {"ref": "../F"}}},
                                       {"template": "face_troll", "name": "F"}]}]})",
         {}},
        {"the troll area's template, whose targets a level names", R"({"objects": [{"template": "area_troll", "name": "A"}]})", {}},
        {"a hidden spike showing at rest",
         R"({"objects": [{"name": "F", "components": [{"type": "FunjiHidden"},
             {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true}], "children": [{"name": "Spike"}]}]})",
         {"F."}},
        {"a cloak without its tag", R"({"objects": [{"template": "invisible_coat", "name": "C", "tag": "Untagged"}]})",
         {"C."}},
        {"a troll face showing at rest", R"({"objects": [{"template": "face_troll", "name": "T", "active": true}]})",
         {"T."}},
        {"a spike without a trigger", R"({"objects": [{"name": "P", "components": [{"type": "Punji"}]}]})", {"P."}},
        {"a moving spike without a path",
         R"({"objects": [{"template": "punji_move", "name": "M", "overrides": {"PunjiMove.path": []}}]})", {"M.path"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        // No step runs before the check, so it sees the objects as loaded. That matters for the
        // rows about what shows at rest, which the game could change once it runs.
        GameObject& root = w.SpawnJson(c.json, {1000, -1000});
        EXPECT_EQ(Problems(w, root), c.problems);
    }
}

}  // namespace
}  // namespace jf
