// The grounds, bars, belts, springs and pushing blocks in the game scene: what the player sees
// and feels when it lands on them, touches them or rides them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/character_movement.hpp"
#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "level_objects/block_world.hpp"
#include "level_objects/grounds_and_movers.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"

namespace jf {
namespace {

using testing::BlockWorld;
using testing::LevelFixture;
using testing::Lines;

// The names of the sounds in the log, in order.
Lines SoundsIn(const BlockWorld& w) {
    Lines out;
    for (const std::string& line : w.log) {
        // A log line's name is the text up to its first comma, or the whole line when there is no
        // comma, since substr then takes everything. A name with a space in it is left out, so
        // lines of plain words in the log are not counted as sounds.
        const std::string name = line.substr(0, line.find(','));
        if (name.find(' ') == std::string::npos) out.push_back(name);
    }
    return out;
}

// --- Grounds -------------------------------------------------------------------------------

TEST(Grounds, AFakeGroundIsGoneUnderTheFeetOfWhoeverLandsOnIt) {
    BlockWorld w;
    GameObject& ground = w.Spawn("ground_fake", {0, -1});  // its top at y = 0
    w.StartAt({0, 0.3f});
    w.Seconds(1.0f);
    EXPECT_FALSE(ground.activeSelf());
    const Lines sounds = SoundsIn(w);
    // Exactly one sound in the whole second: a ground that reacted again on later frames of the
    // same contact would raise the count.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "enemyGetHit"), 1);
    EXPECT_LT(w.feet().y, -2.0f) << "the player falls where the ground was";
}

// The drop and the destruction run on separate clocks, and the two cases put them in either order.
// With 0.6 s of drop and 2.0 s of life the ground reaches y = -5 and rests there; with 1.0 s of
// drop and 0.4 s of life it goes partway down.
TEST(Grounds, AFallingGroundDropsAndIsDestroyedAfterItsTime) {
    struct Case {
        const char* what;
        float duration;
        float timeDestroy;
        bool reachesTarget;
    };
    const Case cases[] = {
        // A landing on the falling ground restarts its drop from where it is.
        {"destroyed after the drop", 0.6f, 2.0f, true},
        {"destroyed on the way down", 1.0f, 0.4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        GameObject& ground = w.Spawn("ground_fall", {0, -1});
        auto& fall = *ground.GetComponent<GroundFall>();
        fall.targetY = -5.0f;
        fall.duration = c.duration;
        fall.TimeDestroy = c.timeDestroy;
        // The ground is destroyed during the test, so it is watched through a reference that turns
        // false then; the plain reference above must not be used after that.
        ObjectRef ref = ground.Self();
        w.StartAt({0, 0.05f});
        // The ground hangs at y = -1 until it is landed on, so the first position below that marks
        // the start of the drop and of the time measured next.
        ASSERT_TRUE(w.RunUntil([&] { return ref && ref->transform().position().y < -1.0f; }, 0.5f)) << "it drops";
        const double landed = w.scene->time().time;
        float lowest = 0.0f;
        // The limit of 3 s lies beyond the longer life of 2 s. A ground that is never destroyed
        // ends the loop there and fails the check after it, instead of hanging the test.
        while (ref && w.scene->time().time - landed < 3.0) {
            // Read before the step, because the step may destroy the ground. What remains in the
            // end is the last height it had while it still existed.
            lowest = ref->transform().position().y;
            w.Step(1);
        }
        EXPECT_FALSE(ref) << "destroyed";
        // The clock started at the first frame seen below y = -1, slightly after the touch itself,
        // hence the tolerance of a tenth of a second.
        EXPECT_NEAR(w.scene->time().time - landed, c.timeDestroy, 0.1);
        if (c.reachesTarget) EXPECT_NEAR(lowest, -5.0f, 1e-3f);
        else EXPECT_GT(lowest, -4.9f);
        EXPECT_EQ(SoundsIn(w).at(0), "fall");
    }
}

TEST(Grounds, AHiddenGroundTurnsGhostlyAndLetsThePlayerDropThrough) {
    LevelFixture f;
    GameObject& ground = f.Spawn("ground_hidden", {0, -0.5f});
    f.StartAt({0, 0.02f});
    f.Seconds(1.0f);
    // The sprite sits on the first child while the collider sits on the ground itself, so the fade
    // and the loss of solidity are checked on two objects.
    const SpriteRenderer& sprite = *ground.transform().GetChild(0).gameObject().GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite.color, (Color{1, 1, 1, 0.2f}));
    EXPECT_TRUE(ground.GetComponent<Collider2D>()->isTrigger);
    EXPECT_TRUE(ground.activeSelf()) << "a ghost for the rest of the level";
    EXPECT_LT(f.feet().y, -2.0f);
}

TEST(Grounds, ACantJumpGroundDisappearsOnTouch) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {12, 1});
    // Kept as a reference, as the touch destroys the object and the check afterwards asks whether
    // it still exists.
    ObjectRef ground = f.Spawn("ground_cant_jump", {1, 1}).Self();  // a wall of ground to the right
    f.StartAt({-1.5f, 0});
    f.Play("0.00 down Right\n0.60 up Right");
    EXPECT_FALSE(ground);
    EXPECT_GT(f.feet().x, -0.5f) << "nothing stopped the run";
}

// --- Bars ----------------------------------------------------------------------------------

BarMove& Bar(LevelFixture& f, Vec2 at, eTypeBar type, std::vector<Vec3> path, float duration, bool loop = false) {
    // The fields are filled in after the spawn and before the caller's next step, so a bar that
    // moves on its own finds its path already set. The returned reference is good only as long as
    // the bar exists; a test that outlives its bar needs an ObjectRef as well.
    auto& bar = *f.Spawn("bar_move", at).GetComponent<BarMove>();
    bar.eTypeBar = type;
    bar.path = std::move(path);
    bar.duration = duration;
    bar.isLoop = loop;
    return bar;
}

float X(const Component& c) { return c.transform().position().x; }

TEST(BarMove, CarriesThePlayerAlongItsPathAndIsRecycledTwoSecondsAfterTheEndWithThePlayerLeftWhereItStood) {
    LevelFixture f;
    BarMove& bar = Bar(f, {0, 0}, eTypeBar::MoveOnCollision, {{4, 0, 0}}, 2.0f);
    ObjectRef barRef = bar.gameObject().Self();
    f.Seconds(0.2f);
    EXPECT_EQ(X(bar), 0.0f) << "waits for a landing";
    f.StartAt({0, 0.25f});
    // Becoming a child of the bar is the sign of the landing. The times that follow count from
    // here: the end of the path at 2.0 s and the recycling at about 4.0 s.
    ASSERT_TRUE(f.RunUntil([&] { return f.player().transform().parent() == &bar.transform(); }, 0.5f));
    f.Seconds(2.2f);
    EXPECT_NEAR(X(bar), 4.0f, 1e-3f);
    EXPECT_NEAR(f.feet().x, 4.0f, 0.05f) << "rode along";
    ASSERT_TRUE(barRef) << "still there at the end of its path";
    // This brings the time since the landing to 2.2 + 1.5 = 3.7 s, which is 1.7 s after the end of
    // the path and still short of the two seconds. The wait of up to 1 s below then spans the 4.0
    // s mark.
    f.Seconds(1.5f);
    ASSERT_TRUE(barRef) << "not before two seconds";
    // Taken while the bar rests at its end, so a jump in position during the recycling can come
    // only from letting the player go, not from the ride.
    const Vec2 before = f.feet();
    ASSERT_TRUE(f.RunUntil([&] { return !barRef; }, 1.0f)) << "recycled (destroyed, as it was placed in the level)";
    // The player is a child of the bar up to this moment and would be destroyed with it, so the
    // bar has to release it first. This is asserted before the player is used again below.
    ASSERT_NE(PlayerController::Registered(), nullptr) << "the player went with the bar";
    EXPECT_TRUE(f.player().gameObject().activeSelf());
    EXPECT_EQ(f.player().transform().parent(), nullptr);
    EXPECT_NEAR(f.feet().x, before.x, 0.05f);
    EXPECT_NEAR(f.feet().y, before.y, 0.05f);
}

TEST(BarMove, ARiddenBarLetsThePlayerGoWhenItsLevelIsRestartedOrLeft) {
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"the level restarts", [] { MapManager::Instance()->OnStart(0); }},
        {"the level is left", [] { MapManager::Instance()->DestroyCurrentMap(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        f.StartLevel(1);
        MapController* map = MapManager::Instance()->currentMap.Get();
        ASSERT_NE(map, nullptr);
        GameObject& barObject = f.Spawn("bar_move", {200, 200});
        // The player will hang under the bar and the bar under the map, so whatever removes the
        // map takes the player too unless the bar lets go in time.
        barObject.transform().SetParent(&map->transform(), true);
        f.StartAt({200, 0.2f + 200});
        // Called directly, the landing parents the player at once, without waiting for a contact
        // in the physics.
        barObject.GetComponent<BarMove>()->Activation();  // the landing
        ASSERT_EQ(f.player().transform().parent(), &barObject.transform());
        ObjectRef player = f.player().gameObject().Self();
        c.leave();
        f.Step(3);
        ASSERT_TRUE(player) << "the player went with the map";
        EXPECT_EQ(PlayerController::Registered(), &f.player());
        EXPECT_EQ(f.player().transform().parent(), nullptr);
        EXPECT_TRUE(f.player().gameObject().activeSelf());
    }
}

TEST(BarMove, SteppingOffPausesItAndLandingAgainResumesItFromThere) {
    LevelFixture f;
    // Six units in six seconds make about one unit per second, which the distances below rely on.
    BarMove& bar = Bar(f, {0, 0}, eTypeBar::MoveOnCollision, {{6, 0, 0}}, 6.0f);
    f.StartAt({0, 0.25f});
    f.Seconds(1.0f);
    const float moving = X(bar);
    EXPECT_GT(moving, 0.5f);
    f.Play("0.00 tap Space");
    ASSERT_TRUE(f.RunUntil([&] { return f.player().transform().parent() == nullptr; }, 0.5f)) << "jumped off";
    // Read only after the player has left the bar, as the bar moves on until then. The 0.2 s that
    // follow are spent in the air, so the position must stay exactly the same.
    const float paused = X(bar);
    f.Seconds(0.2f);
    EXPECT_EQ(X(bar), paused) << "paused while nobody stands on it";
    ASSERT_TRUE(f.RunUntil([&] { return f.player().transform().parent() == &bar.transform(); }, 3.0f)) << "landed again";
    f.Seconds(0.5f);
    // Half a second at one unit per second gives about 0.5. Less than 0.3 would mean the bar
    // stayed paused, and more than 0.7 that it jumped ahead to make up for the time it stood
    // still.
    EXPECT_GT(X(bar), paused + 0.3f) << "resumed";
    EXPECT_LT(X(bar), paused + 0.7f) << "from where it stopped";
}

// A bar that starts moving on its own, bumped from the side (the player's collision with it
// begins and ends without a landing), is paused; the very next landing sets it going again.
TEST(BarMove, AMovingBarBumpedFromTheSideGoesOnAtTheFirstLanding) {
    for (eTypeBar type : {eTypeBar::MoveOnStart, eTypeBar::MoveOnCollision}) {
        SCOPED_TRACE(static_cast<int>(type));
        LevelFixture f;
        BarMove& bar = Bar(f, {0, 5}, type, {{4, 5, 0}}, 4.0f, true);
        f.StartAt({-3, 0});
        // The bar that waits for a collision needs a landing to get moving, while the other starts
        // by itself. The landing also makes the player a child of the bar, which the next line
        // undoes so that both cases go on with a moving bar and nobody on it.
        if (type == eTypeBar::MoveOnCollision) bar.Activation();
        f.player().transform().SetParent(nullptr);
        f.Seconds(0.5f);
        // The end of the contact is handed straight to the player's handler, without a landing
        // before it. That is the state in question: the bar gets paused although nobody was riding
        // it.
        Collision2D bump;
        bump.gameObject = &bar.gameObject();
        bump.collider = bar.gameObject().GetComponent<Collider2D>();
        f.player().OnCollisionExit2D(bump);  // the side bump ends
        const float bumped = X(bar);
        f.Seconds(0.3f);
        EXPECT_EQ(X(bar), bumped) << "paused by the bump";
        // One call has to be enough. A bar that took this landing for the first half of a pair,
        // and moved only at the second, would still be at the same place 0.3 s later.
        bar.Activation();  // the first landing after the bump
        f.Seconds(0.3f);
        EXPECT_GT(X(bar), bumped + 0.2f) << "going again";
    }
}

TEST(BarMove, ASecondPathFollowsAfterItsDelayAndABarStartedByATrollAreaWaits) {
    LevelFixture f;
    BarMove& bar = Bar(f, {0, 0}, eTypeBar::MoveOnCollision, {{2, 0, 0}}, 1.0f);
    bar.path2 = {{2, 3, 0}};
    bar.duration2 = 1.0f;
    bar.delay = 0.5f;
    bar.useAreaTroll = true;
    BarMove& waiting = Bar(f, {10, 0}, eTypeBar::MoveOnAreaTroll, {{14, 0, 0}}, 1.0f);
    f.Step(1);
    bar.Activation();
    EXPECT_EQ(f.player().transform().parent(), nullptr) << "a bar with useAreaTroll carries nobody";
    waiting.useAreaTroll = true;
    waiting.Activation();
    // The activation is noted even though it does not move this bar: it is still at x = 10 when
    // the other one has finished both paths.
    EXPECT_TRUE(waiting.isActivation);
    f.Seconds(1.3f);
    EXPECT_EQ(bar.transform().position(), (Vec3{2, 0, 0})) << "waits its delay at the end of the first path";
    EXPECT_TRUE(f.RunUntil([&] { return bar.transform().position().y >= 3.0f - 1e-4f; }, 1.3f));
    EXPECT_EQ(X(bar), 2.0f);
    EXPECT_EQ(X(waiting), 10.0f) << "nothing here moves a troll-area bar";
}

TEST(SwingBar, TurnsAQuarterEvery075SecondsAndKillsOnTouch) {
    LevelFixture f;
    GameObject& bar = f.Spawn("swing_bar", {0, 3});
    f.Step(1);
    // Sampled every half turn (75 frames of 0.02 s), and once a quarter further.
    const std::vector<std::pair<int, float>> expected = {{75, 180}, {75, 0}, {75, 180}, {37, 90}};
    for (const auto& [frames, angle] : expected) {
        f.Step(frames);
        // Angles are compared around the circle, since the rotation may lie outside 0 to 360. A
        // rotation of 359 against an expected 0 gives d = 359, and the smaller of 359 and 1 is the
        // true distance of 1 degree.
        const float d = std::fmod(std::abs(bar.transform().rotation() - angle) + 3600.0f, 360.0f);
        EXPECT_LT(std::min(d, 360.0f - d), 2.5f) << "expected " << angle;
    }
    f.Ground({0.6f, 1.75f}, {0.6f, 0.5f});  // a perch beside the hub, in the bar's sweep
    f.StartAt({0.6f, 2.0f});
    // The top of the perch is at 1.75 + 0.25 = 2.0, where the player stands. The wait is a little
    // longer than one quarter turn, and the count must be exactly one, so a touch that lasts
    // several frames may not kill twice.
    f.Seconds(0.8f);
    EXPECT_EQ(f.deaths(), 1);
}

// --- Conveyors -----------------------------------------------------------------------------

TEST(Conveyor, AddsItsSpeedToWhoeverStandsOnItUntilTheyLeaveOrTheBeltGoes) {
    LevelFixture f;
    GameObject& belt = f.Spawn("conveyor", {0, -0.25f});  // its top at y = 0
    auto& conveyor = *belt.GetComponent<Conveyor>();
    conveyor.speed = -2.0f;
    f.StartAt({0, 0.02f});
    CharacterMovement& movement = *f.player().Movement();
    ASSERT_TRUE(f.RunUntil([&] { return movement.moveHorizontalAdd != 0.0f; }, 0.3f));
    EXPECT_EQ(movement.moveHorizontalAdd, -2.0f);
    f.Seconds(0.2f);
    EXPECT_NEAR(f.body().velocity.x, -2.0f, 1e-3f) << "standing still on the belt";
    Skeleton& skeleton = *belt.transform().GetChild(0).gameObject().GetComponent<SkeletonAnimation>()->skeleton();
    // Switch changes two things at different times. The mirroring flips inside the call, so the
    // old value has to be saved before it, while the player's added speed keeps its old value
    // until the contact's next step.
    const bool flipped = skeleton.flipX;
    conveyor.Switch();
    EXPECT_EQ(skeleton.flipX, !flipped) << "the belt's animation runs the other way";
    f.Step(1);
    EXPECT_EQ(movement.moveHorizontalAdd, 2.0f) << "set again at the next step of the contact";
    f.Play("0.00 tap Space");
    ASSERT_TRUE(f.RunUntil([&] { return f.feet().y > 0.3f; }, 0.5f));
    EXPECT_EQ(movement.moveHorizontalAdd, 0.0f) << "cleared when the contact ends";

    // Back on the belt, then the belt goes with its level: nothing pushes the player any more.
    ASSERT_TRUE(f.RunUntil([&] { return movement.moveHorizontalAdd == 2.0f; }, 2.0f));
    f.scene->Destroy(belt);
    f.Step(1);
    EXPECT_EQ(movement.moveHorizontalAdd, 0.0f);
    f.StartAt({0, 0});
    f.Seconds(0.2f);
    EXPECT_NEAR(f.body().velocity.x, 0.0f, 1e-3f) << "a new start does not drift";
}

TEST(Conveyor, LeavingOneOfTwoBeltsClearsTheSpeedUntilTheOtherSetsItAgain) {
    LevelFixture f;
    GameObject& left = f.Spawn("conveyor", {1.5f, -0.25f});
    GameObject& right = f.Spawn("conveyor", {4.5f, -0.25f});
    left.GetComponent<Conveyor>()->speed = -2.0f;
    right.GetComponent<Conveyor>()->speed = 3.0f;
    f.StartAt({3, 0.02f});  // across the seam
    CharacterMovement& movement = *f.player().Movement();
    ASSERT_TRUE(f.RunUntil([&] { return movement.moveHorizontalAdd != 0.0f; }, 0.3f));
    // Both belts write to the same field of the player, and a belt that goes clears it without
    // asking who set it last. The clearing happens inside SetActive, so it is checked before any
    // step; one step later the right belt's contact writes its 3.0.
    left.SetActive(false);  // the left belt goes
    EXPECT_EQ(movement.moveHorizontalAdd, 0.0f);
    f.Step(1);
    EXPECT_EQ(movement.moveHorizontalAdd, 3.0f) << "the belt still under the feet sets it at its next step";
}

// The belt's animation runs the way the belt pushes, from its first frame on.
TEST(Conveyor, ABeltLaidOutRunningLeftStartsMirrored) {
    for (const float speed : {-3.0f, 0.0f, 3.0f}) {
        BlockWorld w;
        // The speed is part of the object's description, so it is there before the first frame, as
        // in a laid-out level. A speed of zero counts as running right: not mirrored at first,
        // mirrored after one switch.
        GameObject& belt = w.SpawnJson(R"({"objects": [{"template": "conveyor", "overrides": {"Conveyor.speed": )" +
                                       std::to_string(speed) + "}}]}");
        w.Step(1);
        Skeleton& skeleton = *belt.transform().GetChild(0).gameObject().GetComponent<SkeletonAnimation>()->skeleton();
        EXPECT_EQ(skeleton.flipX, speed < 0.0f) << "speed " << speed;
        belt.GetComponent<Conveyor>()->Switch();
        EXPECT_EQ(skeleton.flipX, speed >= 0.0f) << "speed " << speed << ", switched";
    }
}

TEST(SwitchConveyor, EveryTouchReversesTheBeltAndTurnsTheSwitchOver) {
    BlockWorld w;
    auto& conveyor = *w.Spawn("conveyor", {0, -5}).GetComponent<Conveyor>();
    conveyor.speed = -2.0f;
    GameObject& switchObject = w.Spawn("switch_conveyor", {3, 3});
    auto& button = *switchObject.GetComponent<SwitchConveyor>();
    button.conveyor = conveyor.SelfRef(&conveyor);
    w.Step(1);
    // Each pair is the belt's speed and the switch's vertical scale after one touch. The third
    // equals the first, which shows that the touches toggle between two states and do not add up.
    const std::vector<std::pair<float, float>> expected = {{2.0f, -1.0f}, {-2.0f, 1.0f}, {2.0f, -1.0f}};
    for (const auto& [speed, scaleY] : expected) {
        button.BodyActivation();
        EXPECT_EQ(conveyor.speed, speed);
        EXPECT_EQ(switchObject.transform().localScale(), (Vec3{1, scaleY, 1}));
    }
    EXPECT_EQ(SoundsIn(w), (Lines{"blockSwitch", "blockSwitch", "blockSwitch"}));
}

// --- Springs -------------------------------------------------------------------------------

TEST(Spring, TheFirstMatchingBranchThrowsThePlayer) {
    // The cases fix the order in which the flags are looked at: isRight wins over isForce and
    // isJump, isForce wins over isJump, and the rotation counts only when no flag is set. The
    // pushes are a thousand times the speeds, so speedRight = 0.6 and speedUp = 1.4 queue (600,
    // 1400).
    struct Case {
        const char* what;
        float rotation;
        bool isRight, isForce, isJump;
        Vec2 force;          // the push queued on the player's body (force mode)
        bool control;        // the player keeps control
        bool jumpsToEnd;     // a jump tween to endValue
        float coilScale, plateY;  // where the spring rests afterwards
    };
    const Case cases[] = {
        {"flat, no flag: a forced jump of 2 up", 0, false, false, false, {0, 2000}, false, false, 0.5f, 1.0f},
        {"turned 90, no flag: a forced jump of 3 left", 90, false, false, false, {-3000, 0}, false, false, 0.5f, 1.0f},
        {"turned 45, no flag: stretches only", 45, false, false, false, {0, 0}, true, false, 0.5f, 1.0f},
        {"turned -270 is turned 90", -270, false, false, false, {-3000, 0}, false, false, 0.5f, 1.0f},
        {"isRight and isForce: only the jump to its end", 0, true, true, false, {0, 0}, true, true, 0.5f, 1.0f},
        {"isRight turned 90: only the jump", 90, true, false, true, {0, 0}, true, true, 0.5f, 1.0f},
        {"isForce: up, then right", 0, false, true, true, {600, 1400}, false, false, 0.5f, 1.0f},
        {"isJump: a spike jump with control", 90, false, false, true, {0, 900}, true, false, 0.2f, 0.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        w.Ground({0, -0.5f}, {20, 1});
        // The spring stands eight units from the player, so the direct call to Activation below is
        // what sets it off, not a touch.
        GameObject& go = w.Spawn("spring", {8, 0});
        go.transform().SetRotation(c.rotation);
        auto& spring = *go.GetComponent<Spring>();
        spring.isRight = c.isRight;
        spring.isForce = c.isForce;
        spring.isJump = c.isJump;
        spring.speedUp = 1.4f;
        spring.speedRight = 0.6f;
        spring.endValue = {4, 3, 0};
        w.StartAt({0, 0});
        w.Seconds(0.3f);
        spring.Activation();
        // The push is read before the next step, while it is still queued on the body and has not
        // yet been turned into movement.
        EXPECT_NEAR(w.body().pendingForce().x, c.force.x, 0.5f);
        EXPECT_NEAR(w.body().pendingForce().y, c.force.y, 0.5f);
        EXPECT_EQ(w.player().playerHasControl, c.control);
        EXPECT_EQ(SoundsIn(w), (Lines{"springActived"}));
        w.Seconds(0.3f);
        EXPECT_NEAR(spring.mid.Get()->transform().localScale().y, c.coilScale, 1e-4f);
        EXPECT_NEAR(spring.top.Get()->transform().localPosition().y, c.plateY, 1e-4f);
        if (c.jumpsToEnd) {
            w.Seconds(0.7f);
            // The end value is not an offset from the spring: from the spring at x = 8 an offset
            // of 4 would lead to 12, but the player ends at 4. The jump has had 0.3 + 0.7 = 1 s to
            // get there.
            EXPECT_NEAR(w.feet().x, 4.0f, 0.05f);
            EXPECT_NEAR(w.feet().y, 3.0f, 0.1f);
        }
    }
}

TEST(Spring, WalkingIntoAFlatSpringThrowsThePlayerUpWithoutControl) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {20, 1});
    f.Spawn("spring", {2, 0});
    f.StartAt({0, 0});
    f.Play("0.00 down Right\n0.40 up Right");
    float highest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        f.Step(1);
        // The peak over 40 frames is kept, because the height at a single frame depends on when
        // the run reached the spring.
        highest = std::max(highest, f.feet().y);
    }
    EXPECT_GT(highest, 2.0f);
    EXPECT_FALSE(f.player().playerHasControl) << "nothing gives control back";
}

// --- Pushing block -------------------------------------------------------------------------

TEST(BoxForce, PushesThePlayerAwayFromTheSideItWasTouchedOn) {
    // A landing gives the look Above whatever the player's x is, while a body contact compares the
    // player's x with the block's. Only a player to the right gets forceRight; above and left
    // share force, and an equal x counts as left.
    struct Case {
        const char* what;
        Vec2 player;       // the player's position; the block stands at (0, 3)
        bool body;         // a body contact, else a landing
        Vec2 push;
        const char* look;  // the look shown
    };
    const Case cases[] = {
        {"from above", {0.3f, 3.6f}, false, {-300, 800}, "Above"},
        {"from the right", {0.8f, 3.0f}, true, {300, 900}, "Right"},
        {"from the left", {-0.8f, 3.0f}, true, {-300, 800}, "Left"},
        {"from exactly below its centre", {0.0f, 2.0f}, true, {-300, 800}, "Left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        GameObject& block = w.Spawn("box_force", {0, 3});
        auto& box = *block.GetComponent<BoxForce>();
        box.force = {-300, 800};
        box.forceRight = {300, 900};
        w.StartAt({-6, 0});
        w.Step(1);
        // The player is moved by hand and no step follows, so the side is judged from this
        // position alone and the queued push is still untouched when it is read.
        w.player().transform().SetPosition({c.player.x, c.player.y, 0});
        if (c.body) box.BodyActivation();
        else box.Activation();
        EXPECT_EQ(w.body().pendingForce(), c.push);
        EXPECT_FALSE(w.player().playerHasControl);
        EXPECT_FALSE(box.graphic.Get()->activeSelf());
        for (const char* look : {"Above", "Left", "Right"})
            EXPECT_EQ(block.transform().Find(look)->gameObject().activeSelf(), std::string(look) == c.look) << look;
        EXPECT_EQ(SoundsIn(w), (Lines{"springActived"}));
        // The first push took the player's control away, and that is what blocks this one. The
        // sound log shows it: a second push would add a second entry.
        box.BodyActivation();
        EXPECT_EQ(SoundsIn(w).size(), 1u) << "no second push while the player has no control";
    }
}

// --- Screen -------------------------------------------------------------------------------

TEST(MoveMobile, MatchesTheHeightOnlyOnScreensWiderThanSixteenByNine) {
    struct Case {
        Vec2 screen;
        float match;
    };
    // The limit itself belongs to the narrow side. 1280 / 720 is exactly 16:9, about 1.778, and
    // gives 0, while one more pixel of width gives about 1.779 and the match becomes 1.
    const Case cases[] = {
        {{1280, 720}, 0}, {{1920, 1080}, 0}, {{1281, 720}, 1}, {{2340, 1080}, 1}, {{1024, 768}, 0}, {{720, 1280}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + " x " + std::to_string(c.screen.y));
        Scene scene;
        scene.System<RenderSystem>().SetScreenSize(c.screen);
        GameObject& canvas = scene.CreateObject("Canvas");
        auto& scaler = canvas.AddComponent<CanvasScaler>();
        // Starting from a value that is neither 0 nor 1 makes the cases that expect 0 meaningful:
        // the component has to write the result, not just leave it alone.
        scaler.matchWidthOrHeight = 0.5f;
        // The matching is done while the component is being added, as no frame runs before the
        // checks. The screen size and the scaler on the same object therefore have to be in place
        // before this line.
        auto& mobile = canvas.AddComponent<MoveMobile>();
        EXPECT_EQ(scaler.matchWidthOrHeight, c.match);
        EXPECT_EQ(mobile.width, c.screen.x);
        EXPECT_EQ(mobile.canvasScaler.Get(), &scaler);
    }
}

// A window made wider than 16:9 after the start (full screen on a wide monitor) keeps the
// height from the next frame, and back at 16:9 the width again.
TEST(MoveMobile, MatchesAgainWhenTheWindowChangesItsSize) {
    Scene scene;
    scene.System<RenderSystem>().SetScreenSize({1280, 720});
    GameObject& canvas = scene.CreateObject("Canvas");
    auto& scaler = canvas.AddComponent<CanvasScaler>();
    canvas.AddComponent<MoveMobile>();
    scene.Frame(0.02f);
    EXPECT_EQ(scaler.matchWidthOrHeight, 0.0f);
    // Changing the size alone is not expected to alter the match; the frame after it is where the
    // component picks up the new size. Here 2340 / 1080 is about 2.17, well over the limit, and
    // the later 1920 / 1080 is exactly on it.
    scene.System<RenderSystem>().SetScreenSize({2340, 1080});
    scene.Frame(0.02f);
    EXPECT_EQ(scaler.matchWidthOrHeight, 1.0f);
    scene.System<RenderSystem>().SetScreenSize({1920, 1080});
    scene.Frame(0.02f);
    EXPECT_EQ(scaler.matchWidthOrHeight, 0.0f);
}

}  // namespace
}  // namespace jf
