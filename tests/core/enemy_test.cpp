// Plain enemies in the game scene: the stomp, the deadly touch, the patrol limits, the bounce
// off a dying enemy, and an enemy handed out again by the object pool.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "core/character_movement.hpp"
#include "core/character_view.hpp"
#include "core/enemy_controller.hpp"
#include "platform/pool/object_pool.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/level_fixture.hpp"

namespace jf {
namespace {

using testing::LevelFixture;

// The shipped enemy template with fields set: {"EnemyController.isRestrict": true}.
EnemyController& Enemy(LevelFixture& f, Vec2 at, const std::string& overrides = "{}") {
    // The overrides are spliced into the text unquoted, so they must be a complete JSON object;
    // the default "{}" leaves the template's values.
    GameObject& go =
        f.SpawnJson(R"({"objects": [{"template": "enemy", "overrides": )" + overrides + "}]}", at);
    auto* enemy = go.GetComponentInChildren<EnemyController>();
    // Throwing ends the test with a readable message instead of a null dereference in the caller.
    if (!enemy) throw std::runtime_error("the enemy template has no EnemyController");
    return *enemy;
}

// The sign is the walking direction: 1 to the right, -1 to the left, 0 at rest.
float Move(EnemyController& e) { return e.Movement()->horizontalMove; }

TEST(Enemy, AStompKillsAStompableEnemyAndBouncesThePlayerAndElseKillsThePlayer) {
    for (bool stompable : {true, false}) {
        SCOPED_TRACE(stompable ? "stompable" : "not stompable");
        LevelFixture f;
        f.Ground({0, -0.5f}, {30, 1});
        EnemyController& e = Enemy(f, {3, 0}, std::string(R"({"EnemyController.canDieByStomp": )") +
                                                     (stompable ? "true" : "false") + "}");
        f.StartAt({-6, 0});
        f.Seconds(0.3f);
        // Just above the walker's head, where it is about to walk.
        f.StartAt({e.transform().position().x - 0.3f, 1.0f});
        // The bounce is latched because the upward speed lasts only briefly. It counts only once
        // the enemy is dead, so another upward movement is not mistaken for a stomp.
        bool bounced = false;
        f.RunUntil([&] {
            bounced = bounced || (e.isDie && f.body().velocity.y > 1.0f);
            return f.player().dead() || bounced;
        }, 2.0f);
        // The result of the run is not checked itself, as these three expectations tell the
        // outcomes apart: a stompable enemy dies and the player bounces alive, while the other
        // kind survives, gives no bounce and kills the player.
        EXPECT_EQ(e.isDie, stompable);
        EXPECT_EQ(bounced, stompable) << "the player bounces off a stomped enemy";
        EXPECT_EQ(f.player().dead(), !stompable);
    }
}

TEST(Enemy, TouchingALiveEnemyKillsThePlayerAndADeadOneIsHarmless) {
    for (bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead enemy" : "live enemy");
        LevelFixture f;
        f.Ground({0, -0.5f}, {30, 1});
        EnemyController& e = Enemy(f, {2, 0});
        f.StartAt({0, 0});
        f.Seconds(0.1f);
        if (dead) e.OnDieNoJump();
        // Calling the contact handler directly leaves the collision system out, so the two cases
        // differ only in whether the enemy is dead.
        e.BodyActivation();
        EXPECT_EQ(f.player().dead(), !dead);
    }
}

TEST(Enemy, WalksIntoThePlayerAndKillsIt) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {30, 1});
    Enemy(f, {3, 0});
    f.StartAt({0, 0});
    // The player never moves here; the enemy walks left from x = 3 by itself and real contact does
    // the killing.
    EXPECT_TRUE(f.RunUntil([&] { return f.player().dead(); }, 3.0f));
    // Contact may be reported more than once, yet it must count as a single death.
    EXPECT_EQ(f.deaths(), 1);
}

TEST(Enemy, TurnsAtItsPatrolLimitAndDoesNotLookAgainForSixSteps) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {30, 1});
    // With horizontalSpeed set the enemy sets off to the right from x = 3, so it meets the limit
    // at 5 first and the one at 1 after turning.
    EnemyController& e = Enemy(f, {3, 0}, R"({"EnemyController.horizontalSpeed": true, "EnemyController.isRestrict": true,
                                              "EnemyController.minRestrictX": 1, "EnemyController.maxRestrictX": 5})");
    f.StartAt({-10, 0});
    ASSERT_TRUE(f.RunUntil([&] { return Move(e) < 0.0f; }, 3.0f)) << "never turned";
    // The turn comes on reaching or passing the limit, so the position may lie slightly beyond 5
    // but not short of it.
    EXPECT_GE(e.transform().position().x, 5.0f);
    // isReset marks the pause after a turn, during which the limits are not looked at. It holds
    // for five further steps and clears on the sixth, so a change in step counting shows up here.
    for (int step = 1; step <= 5; ++step) {
        f.Step(1);
        EXPECT_TRUE(e.isReset) << "step " << step;
    }
    f.Step(1);
    EXPECT_FALSE(e.isReset) << "the cool-down ends on the sixth step";
    EXPECT_TRUE(f.RunUntil([&] { return Move(e) > 0.0f; }, 5.0f)) << "turns back at the left limit";
    EXPECT_LE(e.transform().position().x, 1.0f);
}

TEST(Enemy, AnEnemyThatStartsWithAJumpJumpsOnceAndHighAsBothPushesComeInOneStep) {
    for (bool jumps : {false, true}) {
        SCOPED_TRACE(jumps ? "starts with a jump" : "starts walking");
        LevelFixture f;
        f.Ground({0, -0.5f}, {30, 1});
        f.StartAt({-10, 0});
        EnemyController& e = Enemy(f, {3, 0}, std::string(R"({"EnemyController.verticalSpeed": )") +
                                                     (jumps ? "true" : "false") + "}");
        // Height grows with the square of the take-off speed, so two pushes in one step reach
        // about four times the height of one: 1.7 becomes roughly 6.8. The limit of 5 therefore
        // tells a double push from a single one, and 0.05 tolerates only contact jitter for a
        // walker.
        float highest = 0.0f;
        for (int i = 0; i < LevelFixture::Frames(1.6f); ++i) {
            f.Step(1);
            highest = std::max(highest, e.transform().position().y);
        }
        // One push of the jump force lifts a walker about 1.7; the start jump pushes twice.
        if (jumps) EXPECT_GT(highest, 5.0f);
        else EXPECT_LT(highest, 0.05f);
        // The window of 1.6 seconds has to hold the whole flight, landing included, or the second
        // measurement would start in the air.
        EXPECT_LT(e.transform().position().y, 0.05f) << "back on the ground";
        // Cleared so that the second window measures only what happens after the landing.
        highest = 0.0f;
        for (int i = 0; i < LevelFixture::Frames(1.0f); ++i) {
            f.Step(1);
            highest = std::max(highest, e.transform().position().y);
        }
        EXPECT_LT(highest, 0.05f) << "only one jump";
    }
}

// What an enemy drops into: a death zone kills it (and the player bounces up wherever it is);
// the gravity switch block, met as a trigger, flips the player's gravity as a bump would. (A
// walker never walks into the block: its face check sees the block and turns it first.)
struct TriggerCase {
    // Also serves as the test's name, so it may hold only letters, digits and underscores.
    const char* title;
    const char* json;
    // Must be false before the enemy reaches the trigger and turn true afterwards; the test checks
    // both.
    std::function<bool(LevelFixture&, EnemyController&)> happened;
};

// GoogleTest finds this function by argument lookup and prints the title in place of the raw bytes
// of the struct.
void PrintTo(const TriggerCase& c, std::ostream* out) { *out << c.title; }

// Both effects are read from the far-away player as well as the enemy: an upward speed above 1 for
// the death zone, a negative gravity scale for the switch. The switch case also demands a live
// enemy, so a death cannot pass for a gravity flip.
const TriggerCase kTriggers[] = {
    {"death_zone", R"({"objects": [{"template": "area_die"}]})",
     [](LevelFixture& f, EnemyController& e) { return e.isDie && f.body().velocity.y > 1.0f; }},
    {"gravity_switch", R"({"objects": [{"template": "box_switch", "overrides": {"BoxCollider2D.isTrigger": true}}]})",
     [](LevelFixture& f, EnemyController& e) { return !e.isDie && f.body().gravityScale < 0.0f; }},
};

class EnemyTrigger : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(EnemyTrigger, ActsOnTheEnemyThatDropsIn) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {30, 1});
    f.StartAt({-10, 0});
    f.SpawnJson(GetParam().json, {1.0f, 0.5f});
    // Starts 2.5 above the trigger and slightly to its right, as an enemy with default fields
    // drifts left while it falls.
    EnemyController& e = Enemy(f, {1.3f, 3.0f});
    f.Seconds(0.1f);
    // Rules out an effect that was there before the drop, which would make the wait below succeed
    // at once.
    ASSERT_FALSE(GetParam().happened(f, e));
    EXPECT_TRUE(f.RunUntil([&] { return GetParam().happened(f, e); }, 2.0f))
        << "the enemy is at (" << e.transform().position().x << ", " << e.transform().position().y << ")";
    EXPECT_FALSE(f.player().dead());
}

INSTANTIATE_TEST_SUITE_P(Enemy, EnemyTrigger, ::testing::ValuesIn(kTriggers),
                         [](const ::testing::TestParamInfo<TriggerCase>& param) { return std::string(param.param.title); });

TEST(Enemy, ADyingEnemyDoesNotGiveADeadPlayerItsControlBack) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {30, 1});
    EnemyController& e = Enemy(f, {4, 0});
    f.StartAt({0, 0});
    f.Seconds(0.1f);
    // The order matters: the player must already be dead when the enemy dies, since an enemy's
    // death normally bounces the player and gives control back.
    f.player().OnDie();
    e.OnDie();
    EXPECT_TRUE(e.isDie);
    EXPECT_FALSE(f.player().playerHasControl);
    EXPECT_LE(f.body().velocity.y, 0.0f) << "a dead player is not bounced";
}

TEST(Enemy, AnEnemyFromThePoolStartsAfreshAndItsRecyclingClearsTheHud) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {30, 1});
    f.StartAt({-10, 0});
    InGameUI* hud = UIManager::Instance()->ingameUI.Get();
    ASSERT_NE(hud, nullptr);
    std::vector<ContentError> problems;
    PrefabRef t = f.content.library()->Get("enemy", &problems);
    ObjectPool& pool = f.scene->System<ObjectPool>();
    GameObject& first = pool.Spawn(t, {3, 0, 0}, 0.0f);
    auto* e = first.GetComponent<EnemyController>();
    // These fields are set before the first step, so the enemy starts with them. They stand for
    // designer settings and must outlast recycling, unlike the running state changed further down.
    e->horizontalSpeed = true;
    e->enemyCanJumpAlong = true;
    e->maxHp = 3;
    f.Step(2);
    EXPECT_EQ(hud->enemyController.Get(), e);
    // From here the enemy is dirtied on purpose: health 1 of 3, walking left, 1.5 times its speed,
    // then dead. Each of these would show after reuse if the restart missed it.
    e->Hp = 1;
    e->Movement()->horizontalMove = -1.0f;
    e->Movement()->runSpeed *= 1.5f;  // as a gift box speeds up what it releases
    e->OnDie();
    pool.Recycle(first);
    // The HUD is checked a step after recycling, when it must have let go of both the enemy and
    // its jump-along flag.
    f.Step(1);
    EXPECT_EQ(hud->enemyController.Get(), nullptr) << "a recycled enemy leaves the HUD";
    EXPECT_FALSE(hud->enemyCanJumpAlong);

    GameObject& again = pool.Spawn(t, {6, 0, 0}, 0.0f);
    // An assertion, because everything below reads the old pointer e; with a different object the
    // checks would say nothing about reuse.
    ASSERT_EQ(&again, &first) << "the pool hands the same enemy out again";
    f.Step(1);
    EXPECT_FALSE(e->isDie);
    // Health is refilled from maxHp, which was set to 3 above, and not from the 1 left before the
    // death.
    EXPECT_EQ(e->Hp, 3);
    EXPECT_EQ(Move(*e), 1.0f);
    EXPECT_EQ(hud->enemyController.Get(), e);
    EXPECT_TRUE(hud->enemyCanJumpAlong);
    // The base speed is 0.25 and the speed-up made it 0.375. Taking the current value as the new
    // base would keep 0.375 and let it grow with each reuse.
    EXPECT_FLOAT_EQ(e->Movement()->runSpeed, 0.25f) << "the template's speed, not a speed-up on a speed-up";
    // A reused enemy needs a dynamic body and an enabled collider to stand, walk and be touched
    // again, so both are checked apart from the game state.
    EXPECT_EQ(e->Movement()->Body()->bodyType, RigidbodyType2D::Dynamic);
    EXPECT_TRUE(e->Movement()->BodyCollider()->enabled());
    const float x = e->transform().position().x;
    f.Seconds(0.3f);
    EXPECT_GT(e->transform().position().x, x + 0.1f) << "it walks again";
}

// The hatted enemy's three states: walking, resting hat, armed or moving hat.
TEST(EnemyHat, AStompEmptiesTheHatASecondArmsItAndTouchingAnArmedHatKills) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {30, 1});
    auto* hat = f.Spawn("enemy_hat", {3, 0}).GetComponent<EnemyHatController>();
    f.StartAt({0, 0});
    f.Seconds(0.1f);
    // OnDie stands in for a stomp. For this enemy the first one does not remove it but leaves a
    // resting hat, with isDie set and canRun still false.
    hat->OnDie();
    EXPECT_TRUE(hat->isDie);
    EXPECT_FALSE(hat->canRun);
    EXPECT_EQ(hat->Movement()->horizontalMove, 0.0f) << "the hat rests";
    // The bounce is a force that acts in the next physics step, so the speed can be read only
    // after one.
    f.Step(1);
    EXPECT_GT(f.body().velocity.y, 1.0f) << "the player bounces";
    f.Seconds(1.0f);
    // A second stomp on the resting hat sets canRun without giving it a direction. It stays where
    // it is, but a touch is now deadly instead of a kick.
    hat->OnDie();
    EXPECT_TRUE(hat->canRun) << "armed";
    EXPECT_EQ(hat->Movement()->horizontalMove, 0.0f) << "but still resting";
    EXPECT_FALSE(f.player().dead());
    hat->BodyActivation();
    EXPECT_TRUE(f.player().dead());
}

TEST(EnemyHat, ATouchKicksARestingHatAwayFromThePlayerAndAStompOnTheMovingHatSpeedsItUp) {
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side < 0 ? "player on the left" : "player on the right");
        LevelFixture f;
        f.Ground({0, -0.5f}, {30, 1});
        auto* hat = f.Spawn("enemy_hat", {0, 0}).GetComponent<EnemyHatController>();
        // Side is -1 or 1, so a player at x = -2 must send the hat off with a move of 1, and a
        // player at x = 2 with -1.
        f.StartAt({2.0f * side, 0});
        f.Step(1);
        hat->OnDie();
        // Touching a hat that rests and is not yet armed kicks it, which the player survives.
        hat->BodyActivation();
        EXPECT_TRUE(hat->canRun);
        EXPECT_FLOAT_EQ(hat->Movement()->runSpeed, 0.6f);
        EXPECT_EQ(hat->Movement()->horizontalMove, -side) << "away from the player";
        EXPECT_FALSE(f.player().dead());
        // The same call that armed a resting hat speeds up a moving one, from 0.6 to 1.0, so the
        // effect of a stomp depends on whether the hat is moving.
        hat->OnDie();
        EXPECT_FLOAT_EQ(hat->Movement()->runSpeed, 1.0f);
        EXPECT_TRUE(hat->canDestroyBox) << "breaks blocks from now on";
    }
}

// A hat kicked while it touches a wall (or that reaches a wall between two looks ahead, as a fast
// hat may) must still see the wall and come back, not push against it for ever.
TEST(EnemyHat, AHatKickedAgainstTheWallItTouchesComesBack) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {30, 1});
    {
        // A step of tile-map ground (an outline loop, as the map builds it) whose face is at x = 3.
        Scene::ConstructionScope building(*f.scene);
        GameObject& step = f.scene->CreateObject("Tilemap");
        // The tag and the layer mark the outline as ground.
        step.tag = "Ground";
        step.layer = f.Layer("Ground");
        auto& outline = step.AddComponent<ChainCollider2D>();
        outline.points = {{3, 0}, {4, 0}, {4, 1}, {3, 1}};
        // Closing the loop adds the edge from (3, 1) back to (3, 0), which is the very face the
        // hat touches. Without it the outline would be open on that side.
        outline.loop = true;
    }
    // Walking right with its side against the wall.
    auto* hat = f.SpawnJson(R"({"objects": [{"template": "enemy_hat", "overrides": {"EnemyHatController.horizontalSpeed": true}}]})",
                            {2.69f, 0})
                    .GetComponentInChildren<EnemyHatController>();
    // The player stands to the left so that the kick, which goes away from the player, drives the
    // hat into the wall.
    f.StartAt({-2, 0});
    f.Step(5);
    hat->OnDie();
    f.Step(5);
    hat->BodyActivation();
    // Confirms the starting condition: a hat that was kicked left would satisfy the wait below
    // without ever meeting the wall.
    ASSERT_EQ(hat->Movement()->horizontalMove, 1.0f) << "kicked towards the wall";
    // Half a second is kept short, so a hat that pushes against the wall for long fails.
    EXPECT_TRUE(f.RunUntil([&] { return hat->Movement()->horizontalMove < 0.0f; }, 0.5f))
        << "the hat pushes against the wall at x " << hat->transform().position().x;
}

TEST(EnemyHat, AKickedHatKillsAPlainEnemyThatMayDieByItWithoutBouncingThePlayer) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {30, 1});
    auto* hat = f.Spawn("enemy_hat", {0, 0}).GetComponent<EnemyHatController>();
    EnemyController& walker = Enemy(f, {4, 0}, R"({"EnemyController.canDieEnemy": true})");
    // Player, hat and walker stand in a row at -2.5, 0 and 4, so the kick to the right sends the
    // hat towards the walker.
    f.StartAt({-2.5f, 0});
    f.Step(1);
    hat->OnDie();
    // The stomp above bounces the player too. The wait lets that speed fade before the last check,
    // which must see only what the walker's death causes.
    f.Seconds(0.5f);
    hat->BodyActivation();
    ASSERT_TRUE(f.RunUntil([&] { return walker.isDie; }, 3.0f)) << "the hat never got it";
    // One more step lets a force requested by the walker's death show up in the speed.
    f.Step(1);
    EXPECT_LE(f.body().velocity.y, 0.1f) << "no bounce for the player";
    EXPECT_FALSE(f.player().dead());
}

TEST(Boss, BreaksTheBlockItLandsOn) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {40, 1});
    f.StartAt({-15, 0});
    GameObject& brick = f.Spawn("brick", {2, 0.5f});
    // A handle that tests false once its object is destroyed, so the wait below can accept either
    // a destroyed or a deactivated brick without touching a dangling reference.
    ObjectRef keep = brick.Self();
    f.Spawn("boss", {2, 1.3f});
    EXPECT_TRUE(f.RunUntil([&] { return !keep || !keep->activeInHierarchy(); }, 2.0f));
}

TEST(Enemy, AGiantRemovesTheGroundItLandsOn) {
    LevelFixture f;
    f.StartAt({-12, 5});
    // The player gets a separate platform, with its top at y = 5, so losing the piece under the
    // giant cannot affect it.
    f.Ground({-12, 4.5f}, {2, 1});
    GameObject& piece = f.Ground({0, -0.5f}, {4, 1});
    EnemyController& e = Enemy(f, {0, 1.0f});
    // Scaled before any step runs, so the enemy is already a giant when it lands.
    e.View()->ScaleUp(3.0f);
    EXPECT_TRUE(f.RunUntil([&] { return !piece.activeInHierarchy(); }, 2.0f)) << "the piece under the giant stays";
}

// Shared start of the boss tests: the player at x = -8 and the boss at x = 6 are far enough apart
// not to touch at once. The single step lets the boss start before a test uses it.
struct BossFight {
    LevelFixture f;
    BossController* boss = nullptr;
    BossFight() {
        f.Ground({0, -0.5f}, {40, 1});
        f.StartAt({-8, 0});
        boss = f.Spawn("boss", {6, 0}).GetComponent<BossController>();
        f.Step(1);
    }
};

TEST(Boss, ItsRemovalTwoSecondsAfterItsDeathWinsTheLevel) {
    BossFight b;
    InGameUI* hud = UIManager::Instance()->ingameUI.Get();
    ASSERT_TRUE(hud->bossUI.Get() && hud->bossUI->activeSelf()) << "the boss shows its bar";
    b.boss->OnDie();
    // The two waits bracket the delay: at 1.9 seconds the level is not yet won, at 2.1 it is.
    b.f.Seconds(1.9f);
    EXPECT_FALSE(b.f.won());
    b.f.Seconds(0.2f);
    EXPECT_TRUE(b.f.won());
    EXPECT_FALSE(b.f.lost());
}

TEST(Boss, ABossRemovedAfterThePlayerDiedWinsNothingAndADeathAfterTheWinLosesNothing) {
    {
        SCOPED_TRACE("the player dies first");
        BossFight b;
        // The boss is killed first but its removal comes two seconds later, while the player dies
        // at once. The wait of 2.5 seconds covers both the lose screen, due after about one
        // second, and the removal, which must no longer win.
        b.boss->OnDie();
        b.f.player().OnDie();
        b.f.Seconds(2.5f);
        EXPECT_FALSE(b.f.won());
        EXPECT_TRUE(b.f.lost());
    }
    {
        SCOPED_TRACE("the player dies after the win");
        BossFight b;
        b.boss->OnDie();
        // Here the removal has already won the level when the player dies. The 1.5 seconds that
        // follow outlast the one-second delay of the lose screen, so a loss would have shown by
        // then.
        b.f.Seconds(2.1f);
        ASSERT_TRUE(b.f.won());
        b.f.player().OnDie();
        b.f.Seconds(1.5f);
        EXPECT_FALSE(b.f.lost());
    }
}

}  // namespace
}  // namespace jf
