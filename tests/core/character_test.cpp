// The player's body, probes and input on real physics: what a player feels when running,
// jumping, landing on things, bumping blocks and flipping gravity.

#include <gtest/gtest.h>

#include "support/player_fixture.hpp"

namespace jf {
namespace {

using testing::kGround;
using testing::kObjectInteract;
using testing::PlayerFixture;

class CountHead final : public HeadActivation {
public:
    int hits = 0;
    void Activation() override { ++hits; }
};

class CountFoot final : public FootActivation {
public:
    int hits = 0;
    void Activation() override { ++hits; }
};

// Counts bumps and keeps the base bounce.
class BouncingHead final : public HeadActivation {
public:
    int hits = 0;
    void Activation() override {
        ++hits;
        HeadActivation::Activation();
    }
};

class CountItem final : public ItemActivation {
public:
    int hits = 0;
    void Activation() override { ++hits; }
};

// Kills the player on body contact, like a spiky hazard.
class Hazard final : public Component, public IBodyActivation {
public:
    void BodyActivation() override {
        if (auto* p = PlayerController::Instance()) p->OnDie();
    }
};

TEST(CharacterMovement, RunsAtOnceStopsAtOnceAndAddsConveyorSpeed) {
    PlayerFixture f;
    f.Box("Ground", 0, -0.5f, 40, 1);
    f.StartAt(0, 0.05f);
    f.Step(10);
    f.movement->horizontalMove = 1;
    f.Step(1);
    EXPECT_NEAR(f.body->velocity.x, 10.0f, 0.001f);
    f.movement->horizontalMove = 0;
    f.Step(1);
    EXPECT_NEAR(f.body->velocity.x, 0.0f, 0.001f);
    f.movement->AddMoveHorizontal(2);
    f.Step(1);
    EXPECT_NEAR(f.body->velocity.x, 2.0f, 0.001f);
    f.movement->horizontalMove = 1;
    f.Step(1);
    EXPECT_NEAR(f.body->velocity.x, 12.0f, 0.001f);
}

TEST(CharacterMovement, JumpEndsOnFirstFrameMovingDownAndSecondRequestAddsNothing) {
    PlayerFixture f;
    f.Box("Ground", 0, -0.5f, 40, 1);
    f.StartAt(0, 0.05f);
    f.Step(10);
    ASSERT_TRUE(f.movement->IsGrounded());
    f.Press(Key::Space);
    f.Step(1);  // the request in this frame's Update, its force in the next step
    EXPECT_TRUE(f.movement->isJumping);
    EXPECT_FALSE(f.movement->IsGrounded());
    f.Step(1);
    float rise = f.body->velocity.y;
    EXPECT_GT(rise, 10.0f);  // a jump of about three blocks with the player's mass and gravity
    f.movement->Jump(0, false, eDirection::Up, true);
    f.Step(1);
    EXPECT_LT(f.body->velocity.y, rise);  // no second force while jumping
    float apex = 0;
    int frames = 0;
    while (f.movement->isJumping && frames < 200) {
        apex = std::max(apex, f.player->transform().position().y);
        EXPECT_GE(f.body->velocity.y, -0.01f - 0.6f);  // ends on the first frame moving down
        f.Step(1);
        ++frames;
    }
    EXPECT_FALSE(f.movement->isJumping);
    EXPECT_NEAR(apex, 3.0f, 0.35f);
}

TEST(CharacterMovement, JumpRequestWhileFallingAddsNoForceButMarksTheJump) {
    PlayerFixture f;
    f.StartAt(0, 5);  // nothing below
    f.Step(5);
    float before = f.body->velocity.y;
    f.movement->Jump(0, false, eDirection::Up, true);
    EXPECT_TRUE(f.movement->isJumping);
    EXPECT_EQ(f.body->pendingForce(), Vec2{});
    f.movement->ManualUpdate();  // falling faster than 0.01: the jump state clears
    EXPECT_FALSE(f.movement->isJumping);
    EXPECT_LT(before, 0.0f);
}

TEST(CharacterMovement, PushUnderEitherGravityAndStartRestoresGravity) {
    PlayerFixture f;
    f.StartAt(0, 5);
    f.movement->Jump(0.6f, true, eDirection::Up, true);
    EXPECT_EQ(f.body->pendingForce(), (Vec2{0, 600}));
    EXPECT_TRUE(f.player->playerHasControl);
    f.Step(1);
    f.player->SwitchGravity();
    EXPECT_LT(f.body->gravityScale, 0.0f);
    f.movement->Jump(0.6f, true, eDirection::Up, false);
    EXPECT_EQ(f.body->pendingForce(), (Vec2{0, -600}));
    EXPECT_FALSE(f.player->playerHasControl);
    f.player->OnStart();
    EXPECT_FLOAT_EQ(f.body->gravityScale, 3.0f);
}

TEST(CharacterInput, AxisThresholdAndSwitchedControls) {
    struct Case {
        float axis;
        bool switched;
        float expected;
    };
    PlayerFixture f;
    f.StartAt(0, 5);
    // The raw keyboard axis is -1, 0 or 1; a stick gives the values in between.
    const Case cases[] = {{1, false, 1}, {1, true, -1}, {-1, false, -1}, {-1, true, 1}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " switched " << c.switched);
        Key k = c.axis > 0 ? Key::Right : Key::Left;
        if (c.axis != 0) f.Press(k);
        if (c.switched != f.player->switchedControls()) f.player->SwitchControl();
        f.Step(1);
        EXPECT_EQ(f.movement->horizontalMove, c.expected);
        if (c.axis != 0) f.Release(k);
        f.Step(1);
        EXPECT_EQ(f.movement->horizontalMove, 0.0f);  // the key let go stops the player
    }
    // The HUD's buttons move as labelled whatever the switch; the keyboard read clears them.
    f.player->isTestPcControl = false;
    f.input->MoveRight();
    f.Step(1);
    EXPECT_EQ(f.movement->horizontalMove, 1.0f);
    // With jumping forbidden, neither the key nor the button jumps.
    f.input->canJump = false;
    f.input->Jump();
    EXPECT_FALSE(f.movement->isJumping);
}

TEST(Probes, BlockUnderThreeRaysIsActivatedOncePerLanding) {
    PlayerFixture f;
    f.Box("Ground", 0, -0.5f, 40, 1);
    auto& block = f.Box("WideBlock", 0, 1.5f, 3, 1, kObjectInteract).AddComponent<CountFoot>();
    f.StartAt(0, 2.1f);
    f.Step(20);
    EXPECT_EQ(block.hits, 1);
}

TEST(Probes, HeadBumpActivatesOnceAndBouncesTheBlock) {
    PlayerFixture f;
    f.Box("Ground", 0, -0.5f, 40, 1);
    GameObject& go = f.Box("Gift", 0, 2.6f, 1, 1, kObjectInteract);
    auto& head = go.AddComponent<BouncingHead>();
    f.StartAt(0, 0.05f);
    f.Step(5);
    f.Press(Key::Space);
    float highest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        f.Step(1);
        highest = std::max(highest, go.transform().position().y);
    }
    EXPECT_EQ(head.hits, 1);
    EXPECT_NEAR(highest, 2.8f, 1e-4f);                    // up 0.2...
    EXPECT_EQ(go.transform().position().y, 2.6f);         // ...and back to rest
}

TEST(Probes, HeadProbeRunsTwiceOnRisingTriggerEntryOnceWhenFalling) {
    // The player drifts slowly through a coin-like trigger; a block sits within the head
    // probe's reach at the moment of entry (beside the coin when rising, above the head when
    // falling), so each head probe of that entry bumps it once.
    for (bool rising : {true, false}) {
        SCOPED_TRACE(rising ? "rising" : "falling");
        PlayerFixture f;
        auto& coin = f.Box("Coin", 0, 1.15f, 0.3f, 0.3f, kObjectInteract, true).AddComponent<CountItem>();
        auto& block = f.Box("Block", 0, rising ? 1.15f : 2.39f, 1, 0.2f, kObjectInteract).AddComponent<CountHead>();
        f.StartAt(0, rising ? -0.2f : 1.297f);
        f.body->gravityScale = 0.0f;
        f.body->velocity = {0, rising ? 0.5f : -0.5f};
        for (int i = 0; i < 200 && coin.hits == 0; ++i) f.Step(1);
        EXPECT_EQ(coin.hits, 1);
        EXPECT_EQ(block.hits, rising ? 2 : 1);
    }
}

TEST(Probes, GiantCrushesWhatItLandsOn) {
    PlayerFixture f;
    f.Box("Ground", 0, -0.5f, 40, 1);
    GameObject& go = f.Box("Brick", 0, 2.5f, 3, 1, kObjectInteract);
    auto& brick = go.AddComponent<CountFoot>();
    f.StartAt(0, 3.2f);
    f.view->ScaleUp(3);
    f.Step(30);
    EXPECT_FALSE(go.activeSelf());
    EXPECT_EQ(brick.hits, 0);
}

TEST(Probes, InvertedGravityProbesTheOtherWay) {
    PlayerFixture f;
    f.StartAt(0, 0);
    f.player->SwitchGravity();
    f.body->gravityScale = -1e-6f;  // inverted, but hold still while the probes are checked
    // Under inverted gravity the head probe looks down from the head marker, the feet up.
    GameObject& below = f.Box("Below", 0, 0.88f, 1, 0.02f, kObjectInteract);
    auto& head = below.AddComponent<CountHead>();
    f.Step(1);
    Vec3 headPos = f.interact->headCheck->transform().position();
    below.transform().SetPosition({headPos.x, headPos.y - 0.05f, 0});
    GameObject& above = f.Box("Above", 0, 0, 1, 0.02f, kObjectInteract);
    auto& feet = above.AddComponent<CountFoot>();
    Vec3 feetPos = f.interact->groundCheck->transform().position();
    above.transform().SetPosition({feetPos.x, feetPos.y + 0.05f, 0});
    f.Step(1);
    EXPECT_TRUE(f.interact->HeadRaycast(&below));
    EXPECT_EQ(head.hits, 1);
    EXPECT_TRUE(f.interact->FootRaycast(&above, LayerMask::Of(kObjectInteract)));
    EXPECT_EQ(feet.hits, 1);
}

TEST(PlayerController, TwoHazardsInOneStepKillOnce) {
    PlayerFixture f;
    f.Box("Ground", 0, -0.5f, 40, 1);
    f.Box("SpikeLeft", -0.55f, 0.5f, 0.5f, 1).AddComponent<Hazard>();
    f.Box("SpikeRight", 0.55f, 0.5f, 0.5f, 1).AddComponent<Hazard>();
    f.StartAt(0, 0.05f);
    int frames = 0;
    while (UserConfig::Instance()->AmountDie() == 0 && frames++ < 10) f.Step(1);
    f.Step(3);
    EXPECT_EQ(UserConfig::Instance()->AmountDie(), 1);
    EXPECT_FALSE(f.player->playerHasControl);
    EXPECT_EQ(f.prefs->GetInt("AmountDie"), 1);  // written at once
    // The lose screen opens one second after the death and hides the player.
    int untilLose = 3;
    while (f.player->gameObject().activeSelf() && untilLose < 100) {
        f.Step(1);
        ++untilLose;
    }
    EXPECT_NEAR(untilLose, 50, 1);
    EXPECT_FALSE(f.player->gameObject().activeSelf());
}

TEST(PlayerController, ASecondDeathDoesNothingWithOrWithoutABodyCollider) {
    for (bool collider : {true, false}) {
        SCOPED_TRACE(collider ? "with a body collider" : "without a body collider");
        PlayerFixture f(PlayerFixture::Build{.bodyCollider = collider});
        f.StartAt(0, 5);
        f.player->OnDie();
        f.player->OnDie();
        EXPECT_EQ(UserConfig::Instance()->AmountDie(), 1);
        f.Step(60);  // the lose screen has opened and hidden the player
        EXPECT_FALSE(f.player->gameObject().activeSelf());
        f.player->OnDie();
        EXPECT_FALSE(f.player->IsInvoking("ShowLosePanel")) << "no second lose screen";
        f.Step(60);
        EXPECT_EQ(UserConfig::Instance()->AmountDie(), 1);
        f.player->OnStart();  // the next attempt may die again
        f.player->OnDie();
        EXPECT_EQ(UserConfig::Instance()->AmountDie(), 2);
    }
}

// Looks a manager up while the objects around it are still being woken, as a loader's
// components may.
class EarlyLookup final : public Component {
public:
    GameManager* found = nullptr;

protected:
    void Awake() override { found = GameManager::Instance(); }
};

TEST(Singleton, ALookupBeforeTheManagerWakesKeepsThatManager) {
    Scene scene;
    EarlyLookup* early = nullptr;
    GameManager* gm = nullptr;
    {
        Scene::ConstructionScope building(scene);
        early = &scene.CreateObject("Probe").AddComponent<EarlyLookup>();
        gm = &scene.CreateObject("GameManager").AddComponent<GameManager>();
        gm->layerGround = LayerMask::Of(kGround);
    }
    ObjectRef manager = gm->gameObject().Self();
    scene.Frame(0.02f);
    ASSERT_TRUE(manager) << "the manager destroyed its own object";
    EXPECT_EQ(early->found, gm);
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(GameManager::Instance()->layerGround, LayerMask::Of(kGround)) << "the designer's manager, not an empty one";
    EXPECT_TRUE(manager->survivesSceneLoad());
    EXPECT_EQ(scene.FindObjectsOfType<GameManager>().size(), 1u);
}

TEST(Singleton, SecondManagerDestroysItsOwnObjectAndLookupCreatesOne) {
    Scene scene;
    GameObject& first = scene.CreateObject("First");
    auto& gm = first.AddComponent<GameManager>();
    GameObject& second = scene.CreateObject("Second");
    second.AddComponent<GameManager>();
    ObjectRef secondRef = second.Self();
    scene.Frame(0.02f);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(GameManager::Instance(), &gm);
    EXPECT_TRUE(first.survivesSceneLoad());

    Scene other;
    scene.Destroy(first);
    scene.Frame(0.02f);
    MapManager* created = MapManager::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->gameObject().name, "MapManager");
}

}  // namespace
}  // namespace jf
