// The in-game HUD in the real game scene: the controls by finger, the context and settings
// buttons, the boss bar and what a level start clears.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/character_movement.hpp"
#include "core/enemy_controller.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "platform/content/template.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/input.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/replay_player.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/transition_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/case_names.hpp"
#include "support/game_fixture.hpp"

namespace jf {
namespace {

using testing::GameFixture;
using T = InputEvent::Type;

// Path prefix for FindControl and for replay script lines. It ends in a slash so that a test only
// appends the button's name, as in kControls + "BtnJump".
const std::string kControls = "Canvas:InGameUI/Controls/";

/// The game scene in level 1, with a finger for each control and a count of named events.
struct Hud {
    // Declared first and so destroyed last: the subscription below is released while the scene and
    // its event bus still exist.
    GameFixture game;
    // Borrowed from the UI manager and looked up only after the level has started. It must not be
    // used after `game` is gone.
    InGameUI* hud = nullptr;
    int settings = 0;
    // Keeps the settings handler registered for as long as the Hud lives. The handler captures
    // `this`, so a Hud must stay where it was built and not be copied or moved.
    Subscription settingSub;

    // Loads the scene, starts the level and only then looks up the HUD and subscribes, so the
    // settings count starts at zero after the level start. The load error is read only when the
    // expectation fails, and the list may be empty even then.
    explicit Hud(int level = 1) {
        EXPECT_TRUE(game.loaded) << (game.errors.empty() ? "" : game.errors.front().What());
        game.StartLevel(level);
        hud = UIManager::Instance()->ingameUI.Get();
        EventBus& bus = game.scene->System<EventBus>();
        settingSub = bus.Subscribe(std::string(InGameUI::kOpenSettingsEvent), [this](const EventValue&) { ++settings; });
    }
    /// The win screen open (it opens once).
    int wins() const { return GameFixture::WinScreenOpen() ? 1 : 0; }
    Input& input() { return game.scene->System<Input>(); }
    // Turns a control's path into the screen point a finger would touch. The layout runs first so
    // that the point fits the current screen and anchors. An unknown path is recorded as a test
    // failure and yields {0, 0}, so the caller carries on instead of dereferencing null.
    Vec2 At(const std::string& control) {
        UiSystem& ui = game.scene->System<UiSystem>();
        ui.Layout();
        std::string why;
        GameObject* go = ui.FindControl(control, &why);
        EXPECT_NE(go, nullptr) << why;
        return go ? ui.ScreenPointOf(*go).value_or(Vec2{}) : Vec2{};
    }
    // Down and Up inject the event without stepping the game. That lets a test put several fingers
    // down within one frame, but the caller has to step before it looks at the result.
    void Down(int finger, const std::string& control) { input().Inject(InputEvent::Pointer(T::PointerDown, finger, At(control))); }
    void Up(int finger, const std::string& control) { input().Inject(InputEvent::Pointer(T::PointerUp, finger, At(control))); }
    // Press and release fall in separate frames, so the button is seen held before it is let go.
    // Finger 7 is used by no other press in these tests, so a tap cannot be mistaken for a finger
    // that is already down.
    void Tap(const std::string& control) {
        Down(7, control);
        game.Step(1);
        Up(7, control);
        game.Step(1);
    }
    // The parameter type is written jf::Key because inside this struct the plain name Key means
    // this method. As in Tap, a frame passes between down and up.
    void Key(jf::Key key) {
        input().Inject(InputEvent::KeyDown(key));
        game.Step(1);
        input().Inject(InputEvent::KeyUp(key));
        game.Step(1);
    }
    Vec3 PlayerAt() { return game.player().transform().position(); }
    // The boss fill's parent, which is the object that carries the BreakHp component and its
    // collider.
    GameObject& Block() { return hud->hpBoss->transform().parent()->gameObject(); }
    // The markers are the children of the boss fill, so this reads every child as one, in child
    // order. Anything else parented to the fill would be counted as a marker and would need a
    // RectTransform.
    std::vector<float> MarkerXs() {
        std::vector<float> xs;
        for (Transform* line : hud->hpBoss->transform().children())
            xs.push_back(line->gameObject().GetComponent<RectTransform>()->anchoredPosition.x);
        return xs;
    }
    /// A stand-in for the boss that registers itself for a break-block fight.
    EnemyController& BreakBoss() {
        // The flag and the HUD's reference are both set here, before the next frame, so the fight
        // already counts as a break-block one when the boss first updates. Callers do this before
        // ShowBossUI.
        auto& boss = game.scene->CreateObject("Boss").AddComponent<EnemyController>();
        boss.isBreakHp = true;
        hud->enemyController = boss.SelfRef(&boss);
        return boss;
    }
};

TEST(InGameUI, TwoFingersRunAndJumpAtOnceAndASlideOffLetsGoOfTheRun) {
    Hud h;
    h.game.Step(20);  // landed
    Vec3 start = h.PlayerAt();
    h.Down(0, kControls + "BtnRight");
    h.Down(1, kControls + "BtnJump");
    float top = start.y;
    // The highest point is tracked in every frame because the jump may be on its way down, or
    // over, when the loop ends. The final height alone would prove nothing.
    for (int i = 0; i < 25; ++i) {
        h.game.Step(1);
        top = std::max(top, h.PlayerAt().y);
    }
    EXPECT_GT(h.PlayerAt().x, start.x + 1.0f) << "the finger on the run button runs";
    EXPECT_GT(top, start.y + 1.0f) << "the other finger's jump jumps";
    CharacterMovement* move = h.game.player().Movement();
    EXPECT_EQ(move->horizontalMove, 1.0f);
    // The running finger slides up into the sky: the run stops although the finger stays down.
    h.input().Inject(InputEvent::Pointer(T::PointerMove, 0, h.At(kControls + "BtnRight") + Vec2{0, 400}));
    // The move event keeps the button's x and adds 400 to y, so finger 0 leaves the button without
    // a PointerUp. Finger 1 gets no event, which is why its button must still be held below.
    h.game.Step(1);
    EXPECT_EQ(move->horizontalMove, 0.0f);
    // A held button is drawn at 0.9 of its size and a free one at 1, so the scale shows which
    // buttons the UI still regards as pressed.
    auto scale = [&](const char* b) { return h.game.scene->System<UiSystem>().FindControl(kControls + b)->transform().localScale().x; };
    EXPECT_NEAR(scale("BtnRight"), 1.0f, 1e-5f) << "the button is let go";
    EXPECT_NEAR(scale("BtnJump"), 0.9f, 1e-5f) << "the jump button is still held";
    h.Up(1, kControls + "BtnJump");
    h.game.Step(1);
    EXPECT_NEAR(scale("BtnJump"), 1.0f, 1e-5f);
}

TEST(InGameUI, AReplayPressesTheOnScreenControls) {
    Hud h;
    h.game.Step(20);
    Vec3 start = h.PlayerAt();
    ReplayPlayer replay(ReplayScript::Parse("0.00 press " + kControls + "BtnRight\n"
                                            "0.10 click " + kControls + "BtnJump\n"
                                            "0.60 release " + kControls + "BtnRight\n",
                                            "hud.replay"));
    float top = start.y;
    // Each frame advances the script by 0.02 s, so the click at 0.10 falls near frame 5 and the
    // release at 0.60 near frame 30. Forty frames reach 0.78 s, which leaves time for the release
    // to take effect before the checks.
    for (int frame = 0; frame < 40; ++frame) {
        replay.Advance(frame * 0.02, *h.game.scene);
        h.game.Step(1);
        top = std::max(top, h.PlayerAt().y);
    }
    EXPECT_TRUE(replay.errors().empty()) << replay.errors().front();
    EXPECT_TRUE(replay.finished());
    EXPECT_GT(h.PlayerAt().x, start.x + 1.0f);
    EXPECT_GT(top, start.y + 0.5f);
    EXPECT_EQ(h.game.player().Movement()->horizontalMove, 0.0f) << "released at 0.6 s";
}

TEST(InGameUI, TheJumpButtonAlsoJumpsARegisteredJumpAlongEnemyButMovesOnlyThePlayer) {
    Hud h;
    h.game.Step(20);
    // A plain character standing a few units ahead of the player.
    Vec3 p = h.PlayerAt();
    // The enemy is built by hand from what CharacterMovement works with: a body, a capsule and a
    // ground check at the feet. It starts 0.05 above the player's height and settles during the
    // steps below.
    GameObject& enemy = h.game.scene->CreateObject("Enemy");
    enemy.layer = h.game.player().gameObject().layer;
    enemy.transform().SetPosition({p.x + 4.0f, p.y + 0.05f, 0});
    auto& body = enemy.AddComponent<Rigidbody2D>();
    body.mass = 1.5f;
    body.gravityScale = 3.0f;
    body.freezeRotation = true;
    auto& shape = enemy.AddComponent<CapsuleCollider2D>();
    shape.size = {0.6f, 0.95f};
    shape.offset = {0, 0.48f};
    GameObject& feet = h.game.scene->CreateObject("GroundCheck", &enemy.transform());
    feet.transform().SetLocalPosition({0, 0.02f, 0});
    auto& moves = enemy.AddComponent<CharacterMovement>();
    moves.groundCheck = feet.Self();
    auto& controller = enemy.AddComponent<EnemyController>();
    // One frame lets the new components start. Clearing horizontalMove before that could be undone
    // by the controller's own start.
    h.game.Step(1);
    moves.horizontalMove = 0.0f;  // it stands still instead of patrolling
    h.game.Step(20);
    // Taken after the enemy has settled, since the heights and the final x are measured against
    // it. The grounded check makes sure that a missing jump later is not just an enemy hanging in
    // the air.
    const Vec3 enemyStart = enemy.transform().position();
    ASSERT_TRUE(moves.IsGrounded());

    // Holds a control for 15 frames and returns how far the enemy rose above its resting height.
    // The 40 frames after the release bring it back to the ground, so one call does not affect the
    // next.
    auto enemyTop = [&](const std::string& control) {
        float top = enemy.transform().position().y;
        h.Down(3, control);
        for (int i = 0; i < 15; ++i) {
            h.game.Step(1);
            top = std::max(top, enemy.transform().position().y);
        }
        h.Up(3, control);
        h.game.Step(40);
        return top - enemyStart.y;
    };
    EXPECT_LT(enemyTop(kControls + "BtnJump"), 0.1f) << "not registered: only the player jumps";
    // Both the reference and the flag are set before the second press. They stay set for the run
    // button, so that check shows that running is not passed on even to a registered enemy.
    h.hud->enemyController = controller.SelfRef(&controller);
    h.hud->enemyCanJumpAlong = true;
    EXPECT_GT(enemyTop(kControls + "BtnJump"), 0.5f) << "registered: both jump";
    EXPECT_LT(enemyTop(kControls + "BtnRight"), 0.1f);
    EXPECT_NEAR(enemy.transform().position().x, enemyStart.x, 0.05f) << "the run button moves only the player";
}

// Expected markers for a maximum hp. The spacing is 568 / hp and the row is centred on 0: hp 4
// gives 142 and hp 5 gives 113.6. An even maximum has hp - 1 markers. An odd one above 1 has hp -
// 2, so hp 5 has three and hp 3 has one. With hp 1 there are none.
struct MarkerCase {
    const char* title;
    int hp;
    std::vector<float> xs;
};

class BossBarMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(BossBarMarkers, SpreadAcrossTheBar) {
    Hud h;
    h.hud->ShowBossUI(GetParam().hp);
    std::vector<float> xs = h.MarkerXs();
    // Stops the test on a wrong count, because the loop below indexes both lists by the same i.
    ASSERT_EQ(xs.size(), GetParam().xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], GetParam().xs[i], 0.01f) << "marker " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, BossBarMarkers,
                         ::testing::Values(MarkerCase{"hp4", 4, {-142, 0, 142}},
                                           MarkerCase{"hp6", 6, {-189.33f, -94.67f, 0, 94.67f, 189.33f}},
                                           MarkerCase{"hp5", 5, {-113.6f, 0, 113.6f}},
                                           MarkerCase{"hp3", 3, {0}},
                                           MarkerCase{"hp2", 2, {0}},
                                           MarkerCase{"hp1", 1, {}}),
                         testing::ByTitle{});

TEST(InGameUI, TheBossBarFillsUpFollowsTheBossAndGoesWithTheLevel) {
    Hud h;
    h.hud->ShowBossUI(4);
    EXPECT_TRUE(h.hud->bossUI->activeSelf());
    // The bar opens empty and fills over the following frames, so the fills are compared only
    // after 12 steps, here and after each event below.
    EXPECT_EQ(h.hud->hpBoss->fillAmount, 0.0f);
    h.game.Step(12);
    for (Image* fill : {h.hud->hpPlayer.Get(), h.hud->hpBoss.Get(), h.hud->HpBossPr.Get()}) EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    EventBus& bus = h.game.scene->System<EventBus>();
    // The event carries a fraction of the full bar, not a number of hit points.
    bus.Emit("Update_Hp_Boss", 0.25f);
    h.game.Step(12);
    EXPECT_FLOAT_EQ(h.hud->hpBoss->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(h.hud->HpBossPr->fillAmount, 1.0f) << "the second fill follows only a break-block boss";
    EXPECT_EQ(h.MarkerXs().size(), 3u) << "no break-block boss: the markers stay";
    bus.Emit("Update_Hp_Player", 0.5f);
    h.game.Step(12);
    EXPECT_FLOAT_EQ(h.hud->hpPlayer->fillAmount, 0.5f);
    // A hidden bar takes no fill.
    h.hud->HideBossUI();
    // The fill must keep the 0.25 from before the bar was hidden, so a value sent while it is
    // hidden is dropped and not saved for later.
    bus.Emit("Update_Hp_Boss", 0.1f);
    h.game.Step(12);
    EXPECT_FLOAT_EQ(h.hud->hpBoss->fillAmount, 0.25f);
    // The next level start removes the markers and keeps the bar hidden.
    h.hud->bossUI->SetActive(true);
    // The bar was switched on again by hand just before this, so finding it hidden afterwards is
    // the work of the level start and not of the earlier HideBossUI.
    h.game.StartLevel(1);
    EXPECT_FALSE(h.hud->bossUI->activeSelf());
    EXPECT_TRUE(h.MarkerXs().empty());
}

// Both lists hold one entry per hit, so their length must equal hp. With hp 4 the bar starts with
// three markers; hits leave 2, 1 and 0, and the fourth finds none to take and turns the block into
// a trigger.
struct BreakCase {
    const char* title;
    int hp;
    std::vector<std::size_t> markers;  // left after each hit
    std::vector<bool> trigger;         // the block after each hit
};

class BreakBlockFight : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakBlockFight, EachHitTakesAMarkerAndTheLastHitOpensTheBlock) {
    const BreakCase& c = GetParam();
    Hud h;
    // The break block stands in the world where the bar shows.
    Collider2D& block = h.Block().GetComponent<BreakHp>()->BlockCollider();
    // The boss is registered before the bar opens, and the 12 frames that follow let it start and
    // let the bar fill before the first hit.
    h.BreakBoss();
    h.hud->ShowBossUI(c.hp);
    h.game.Step(12);
    for (int hit = 1; hit <= c.hp; ++hit) {
        // The casts keep the division in floating point: with hp 4 the hits send 0.75, 0.5, 0.25
        // and 0, where whole numbers would give 0 from the first hit on.
        h.game.scene->System<EventBus>().Emit("Update_Hp_Boss", static_cast<float>(c.hp - hit) / static_cast<float>(c.hp));
        // Markers and the block react within one frame, while the fill needs longer. That is why
        // the second fill is checked only after 12 more steps.
        h.game.Step(1);
        EXPECT_EQ(h.MarkerXs().size(), c.markers[static_cast<std::size_t>(hit - 1)]) << "after hit " << hit;
        EXPECT_EQ(block.isTrigger, c.trigger[static_cast<std::size_t>(hit - 1)]) << "after hit " << hit;
    }
    h.game.Step(12);
    EXPECT_FLOAT_EQ(h.hud->HpBossPr->fillAmount, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, BreakBlockFight,
                         ::testing::Values(BreakCase{"hp4", 4, {2, 1, 0, 0}, {false, false, false, true}},
                                           // An odd maximum has one marker fewer than its hits:
                                           // the block stays solid until the boss has no hp left.
                                           BreakCase{"hp5", 5, {2, 1, 0, 0, 0}, {false, false, false, false, true}},
                                           BreakCase{"hp3", 3, {0, 0, 0}, {false, false, true}}),
                         testing::ByTitle{});

TEST(InGameUI, ALevelStartForgetsTheEnemiesAndTheBreakBlockOfTheLastLevel) {
    Hud h;
    // The break block stands in the world where the bar shows.
    Collider2D& block = h.Block().GetComponent<BreakHp>()->BlockCollider();
    EnemyController& boss = h.BreakBoss();
    h.game.Step(1);  // the boss starts and arms the block
    // The flag, the boss reference and the solid block are all put in place first, so each check
    // after StartLevel(2) sees a real change and not a value that was already the default.
    h.hud->enemyCanJumpAlong = true;
    block.isTrigger = false;  // armed by the boss
    h.game.StartLevel(2);
    EXPECT_FALSE(h.hud->enemyCanJumpAlong);
    EXPECT_FALSE(h.hud->enemyController) << "the boss object still exists: " << boss.gameObject().name;
    EXPECT_TRUE(block.isTrigger);
}

struct SkinCase {
    const char* title;
    int skinUsing;
    const char* portrait;
};

class BossBarPortrait : public ::testing::TestWithParam<SkinCase> {};

TEST_P(BossBarPortrait, ShowsTheCharacterInUseOrTheFirstOne) {
    Hud h;
    // Set after the level has started and before the bar opens, so ShowBossUI has to read the skin
    // in use at that moment. An index outside the known characters, such as 4 or -1, falls back to
    // the first portrait.
    UserConfig::Instance()->SetSkinUsing(GetParam().skinUsing);
    h.hud->ShowBossUI(4);
    ASSERT_TRUE(h.hud->avtCharImg->sprite);
    EXPECT_EQ(h.hud->avtCharImg->sprite->name, GetParam().portrait);
}

INSTANTIATE_TEST_SUITE_P(Cases, BossBarPortrait,
                         ::testing::Values(SkinCase{"gorvin", 0, "ui/portrait_gorvin"}, SkinCase{"bruk", 2, "ui/portrait_bruk"},
                                           SkinCase{"panda", 3, "ui/portrait_panda"},
                                           SkinCase{"beyond the last", 4, "ui/portrait_gorvin"},
                                           SkinCase{"negative", -1, "ui/portrait_gorvin"}),
                         testing::ByTitle{});

struct SettingsCase {
    const char* title;
    // A plain function pointer, so the cases can only use lambdas that capture nothing. Whatever a
    // case needs comes through the player or a global accessor.
    void (*before)(PlayerController&);
    int opened;  // times the settings open after the button, Escape and Start
};

class SettingsButton : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsButton, OpensTheSettingsWhileThePlayerLives) {
    Hud h;
    h.game.Step(5);
    // Runs once the level is under way and before the first input, so all three inputs meet the
    // same state.
    GetParam().before(h.game.player());
    h.Tap("Canvas:InGameUI/BtnSetting");
    h.Key(Key::Escape);
    h.Key(Key::GamepadStart);
    // Counts open events, not screens: 3 means that the button, Escape and Start each raised one,
    // and 0 that none did.
    EXPECT_EQ(h.settings, GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsButton,
    ::testing::Values(SettingsCase{"in control", [](PlayerController&) {}, 3},
                      // Thrown by a pushing block: no control, but a way out.
                      SettingsCase{"control taken", [](PlayerController& p) { p.AddForce({300.0f, 300.0f}); }, 3},
                      SettingsCase{"dead", [](PlayerController& p) { p.OnDie(); }, 0},
                      // A screen change is under way: nothing opens over it.
                      SettingsCase{"under a fade", [](PlayerController&) { TransitionUI::Current()->OnStart(); }, 0}),
    testing::ByTitle{});

TEST(InGameUI, TheContextButtonsWorkOnlyForALivingPlayer) {
    {
        // The first two Huds live in blocks of their own, so each game is torn down before the
        // next one is loaded.
        Hud h;
        h.hud->openDoorBtn->SetActive(true);
        h.Tap("Canvas:InGameUI/BtnOpenDoor");
        EXPECT_EQ(h.wins(), 1);
        EXPECT_FALSE(h.hud->openDoorBtn->activeSelf());
    }
    {
        Hud h;
        h.hud->trollBtn->SetActive(true);
        h.Tap("Canvas:InGameUI/BtnTroll");
        EXPECT_FALSE(h.hud->trollBtn->activeSelf());
    }
    Hud h;
    // Both buttons are shown by hand before the player dies, so the taps land on visible buttons
    // and it is the death that makes them do nothing. They also stay visible, unlike after a tap
    // that worked.
    h.hud->openDoorBtn->SetActive(true);
    h.hud->trollBtn->SetActive(true);
    h.game.player().OnDie();
    h.Tap("Canvas:InGameUI/BtnOpenDoor");
    h.Tap("Canvas:InGameUI/BtnTroll");
    EXPECT_EQ(h.wins(), 0) << "a dead player does not win through the door";
    EXPECT_TRUE(h.hud->openDoorBtn->activeSelf());
    EXPECT_TRUE(h.hud->trollBtn->activeSelf());
}

TEST(InGameUI, ControlsHiddenForKeyboardPlayComeBackAtTheFirstTouch) {
    {
        Hud h;
        EXPECT_TRUE(h.hud->controlsShown()) << "shown unless the player hid them";
        h.Key(Key::H);
        EXPECT_FALSE(h.hud->controlsShown());
        EXPECT_EQ(UserConfig::Instance()->HideTouchControls(), 1) << "kept as a setting";
    }
    // Uses the fixture directly because the setting must be stored before the level starts, and
    // Hud's constructor would already have started it.
    GameFixture game;
    UserConfig::Instance()->SetHideTouchControls(1);
    game.StartLevel(1);
    InGameUI* hud = UIManager::Instance()->ingameUI.Get();
    EXPECT_FALSE(hud->controlsShown());
    // A bare touch at a fixed point, not aimed at a control: any first touch should bring the
    // controls back.
    game.scene->System<Input>().Inject(InputEvent::Pointer(T::PointerDown, 0, {640, 500}));
    game.Step(1);
    EXPECT_TRUE(hud->controlsShown());
}

TEST(UIManager, ASceneThatLeavesAScreenOutDoesNotLoad) {
    GameContent content;
    // Each screen left out, or set to null, is one error naming the file, the class and the field.
    for (const char* missing : {"", R"(, "ingameUI": null, "levelSelectUI": null, "loseUI": null, "winUI": null, "shopUI": null)"}) {
        // The raw string stops inside the component object. `missing` adds either nothing or the
        // five null fields, and the closing text ends the component, its list, the object, the
        // object list and the root.
        std::string text = std::string(R"({"objects": [{"name": "Screens", "components": [{"type": "UIManager")") + missing + "}]}]}";
        ParseOptions options;
        options.file = "screens.json";
        options.registry = &content.registry();
        options.singleRoot = false;
        // Created anew in each pass, so the count of five belongs to one text. It also shows that
        // parsing collects every missing field and does not stop at the first.
        std::vector<ContentError> errors;
        EXPECT_EQ(Template::Parse(Json::parse(text), options, errors), nullptr);
        ASSERT_EQ(errors.size(), 5u) << text;
        for (const char* field : {"levelSelectUI", "ingameUI", "loseUI", "winUI", "shopUI"}) {
            // With five errors in total and exactly one naming each of the five fields, no field
            // can be reported twice or hidden behind another.
            int naming = 0;
            for (const ContentError& e : errors)
                if (e.What().find(field) != std::string::npos) {
                    ++naming;
                    EXPECT_NE(e.What().find("screens.json"), std::string::npos) << e.What();
                    EXPECT_NE(e.What().find("UIManager"), std::string::npos) << e.What();
                }
            EXPECT_EQ(naming, 1) << field;
        }
    }
}

}  // namespace
}  // namespace jf

namespace jf {
namespace {

struct ScreenCase {
    const char* title;
    Vec2 size;
};

class HudLayout : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(HudLayout, ControlsStayOnTheScreenAndOffThePlayer) {
    const Vec2 screen = GetParam().size;
    GameFixture game;
    // The size is set before the level starts, so the HUD and the camera are set up for the screen
    // under test.
    game.scene->System<RenderSystem>().SetScreenSize(screen);
    game.StartLevel(1);
    game.Step(30);  // landed at the start
    Camera* camera = Camera::Main(*game.scene);
    ASSERT_NE(camera, nullptr);
    // The player's body: 0.6 wide and 0.95 tall above its feet.
    Vec3 feet = game.player().transform().position();
    // Two opposite corners of the player's box, turned from world units into screen points so that
    // they can be compared with the controls' corners.
    Vec3 low = camera->WorldToScreenPoint({feet.x - 0.3f, feet.y, 0});
    Vec3 high = camera->WorldToScreenPoint({feet.x + 0.3f, feet.y + 0.95f, 0});
    UiSystem& ui = game.scene->System<UiSystem>();
    ui.Layout();
    int checked = 0;
    for (const char* name : {"Controls/BtnLeft", "Controls/BtnRight", "Controls/BtnJump", "BtnSetting"}) {
        GameObject* control = ui.FindControl(std::string("Canvas:InGameUI/") + name);
        ASSERT_NE(control, nullptr) << name;
        Vec3 c[4];
        // Corner 0 is used as the lower left and corner 2 as the upper right, in the same screen
        // units as the player's box.
        control->GetComponent<RectTransform>()->GetWorldCorners(c);
        EXPECT_GE(c[0].x, 0.0f) << name;
        EXPECT_GE(c[0].y, 0.0f) << name;
        EXPECT_LE(c[2].x, screen.x) << name;
        EXPECT_LE(c[2].y, screen.y) << name;
        // Two boxes are apart when they are separated along at least one axis; touching edges
        // still count as apart. For example, a control ending at x = 200 clears a player starting
        // at x = 300 whatever their heights.
        const bool apart = c[2].x <= low.x || c[0].x >= high.x || c[2].y <= low.y || c[0].y >= high.y;
        EXPECT_TRUE(apart) << name << " covers the player: control from (" << c[0].x << ", " << c[0].y << ") to (" << c[2].x
                           << ", " << c[2].y << "), player from (" << low.x << ", " << low.y << ") to (" << high.x << ", " << high.y << ")";
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

// The shapes run from 4:3 on the tablet through 16:9 to about 20:9 on the phones, since anchored
// controls shift against the player as the aspect ratio changes.
INSTANTIATE_TEST_SUITE_P(Screens, HudLayout,
                         ::testing::Values(ScreenCase{"desktop 1280x720", {1280, 720}}, ScreenCase{"phone 2340x1080", {2340, 1080}},
                                           ScreenCase{"phone 1600x720", {1600, 720}}, ScreenCase{"tablet 2048x1536", {2048, 1536}}),
                         testing::ByTitle{});

}  // namespace
}  // namespace jf
