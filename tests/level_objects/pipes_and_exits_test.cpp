// The pipes, teleports, switches and exits in the game scene: the goal pipe and its coins, the
// HUD's open-door and troll buttons, fake and trick pipes, teleports (and the gun the player
// holds through one), the switches, the level key, the signpost, the fake error scene and the
// camera-area switch.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "level_objects/block_world.hpp"
#include "level_objects/pipes_and_exits.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/content/registry.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/virtual_camera.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf {
namespace {

using testing::BlockWorld;
using testing::Lines;

// The game scene with a small level in it: a floor whose top is at y = 0 and what a test puts
// on it, under a level root that is the map in play.
struct PipeWorld : BlockWorld {
    // Bound after the BlockWorld base has been constructed, so the UIManager and its HUD must
    // exist by then.
    InGameUI& hud = *UIManager::Instance()->ingameUI.Get();

    PipeWorld() {
        // Centred at y = -0.5 and 1 high, so its top is at y = 0; 40 wide, it reaches from x = -20
        // to 20.
        Ground({0, -0.5f}, {40, 1});
        hud.OnStart();
    }

    /// A level root carrying `controller` (MapController fields as JSON) and `children` (JSON
    /// objects), made the map in play; its start puts the player at `start` on the next frame.
    MapController& Level(const std::string& children, const std::string& controller = "", Vec2 start = {-4, 0}) {
        // `controller` holds bare "field": value pairs without braces. The comma before it is
        // written only when there are some, since a trailing comma would break the JSON.
        // `children` may be empty, which leaves an empty array.
        const std::string json = R"({"objects": [{"name": "Level", "components": [{"type": "MapController", "pointCharacter": [)" +
                                 std::to_string(start.x) + ", " + std::to_string(start.y) + R"(, 0])" +
                                 (controller.empty() ? "" : ", " + controller) + R"(}], "children": [)" + children + "]}]}";
        GameObject& root = SpawnJson(json);
        auto* map = root.GetComponent<MapController>();
        // Must come before the step, so that this level is already the map in play when its first
        // frame runs.
        MapManager::Instance()->currentMap = map->SelfRef(map);
        Step(1);
        return *map;
    }
    /// The object at `path`: an active object's name, then the path below it.
    GameObject& Find(const std::string& path) {
        // For "Fake/Body" the scene is searched for "Fake" and its transform for "Body". Without a
        // slash, find gives npos and substr takes the whole path as the object's name.
        const std::size_t slash = path.find('/');
        GameObject* go = scene->Find(path.substr(0, slash));
        if (go && slash != std::string::npos) {
            // The search below the root also reaches inactive objects, such as a signpost's hidden
            // message; the root itself has to be active.
            Transform* below = go->transform().Find(path.substr(slash + 1));
            go = below ? &below->gameObject() : nullptr;
        }
        // Throwing names the bad path in the failing test, and lets callers use the returned
        // reference without a null check.
        if (!go) throw std::runtime_error("no object " + path);
        return *go;
    }
    // activeSelf reads the button's own flag, not whether its parents are active too.
    bool DoorShown() const { return hud.openDoorBtn->activeSelf(); }
    bool TrollShown() const { return hud.trollBtn->activeSelf(); }
    bool PlayerShown() { return player().gameObject().activeSelf(); }
    /// The short sounds played so far.
    Lines Clips() const {
        Lines out;
        // A log line starts with the sound's name and a comma, so the cut keeps the name alone. A
        // line without a comma would be kept whole.
        for (const std::string& line : log) out.push_back(line.substr(0, line.find(',')));
        return out;
    }
    /// Drops the player onto a spot from just above it and lets him settle.
    void LandOn(Vec2 top) {
        // Starting 0.3 above the spot makes a real landing, which is what the pipes react to,
        // instead of placing him already in contact.
        StartAt({top.x, top.y + 0.3f});
        Seconds(0.4f);
    }
};

// A pipe standing on the floor at x (its top at y = 2.8).
std::string Pipe(const std::string& name, const std::string& templ, float x, const std::string& overrides = "{}") {
    // `overrides` is raw JSON with its braces; the default "{}" changes nothing. The height 1.4 is
    // the pipe's middle, so 1.4 above the floor puts its top at 2.8.
    return R"({"template": ")" + templ + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 1.4, 0], "overrides": )" + overrides + "}";
}

// The top of a pipe that Pipe places at x = 0.
constexpr Vec2 kPipeTop{0, 2.8f};

// The first landing is made before any coins are given and must not win. The coins are then set
// while the player stands on the pipe, and a jump brings the second landing, which decides the
// case.
TEST(Pipeline, TheGoalPipeWinsWithEnoughCoinsAndNotWithOneShort) {
    struct Case {
        const char* what;
        // Zero and below both mean that no coins are asked; the goal pipe then offers the
        // open-door button instead of winning by itself.
        int coinMustCollected;
        int coinCollected;
        bool isGoal;
        bool wins;          // landing on the pipe
        bool doorShown;     // the open-door button after landing
    };
    const Case cases[] = {
        {"three asked, three collected", 3, 3, true, true, false},
        {"three asked, four collected", 3, 4, true, true, false},
        {"three asked, two collected", 3, 2, true, false, false},
        {"none asked", 0, 0, true, false, true},
        {"a requirement below zero asks for none", -1, 0, true, false, true},
        {"an ordinary pipe", 0, 5, false, false, false},
        {"an ordinary pipe in a level with coins", 3, 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipeWorld w;
        // isGoal goes to the pipe and coinMustCollected to the level, since the requirement
        // belongs to the map and not to the pipe.
        w.Level(Pipe("Goal", "pipeline", 0, std::string(R"({"Pipeline.isGoal": )") + (c.isGoal ? "true" : "false") + "}"),
                "\"coinMustCollected\": " + std::to_string(c.coinMustCollected));
        w.LandOn(kPipeTop);
        ASSERT_NEAR(w.feet().y, 2.8f, 0.05f) << "stands on the pipe";
        EXPECT_EQ(w.wins(), 0);
        // Overwrites the player's count directly, so no coin objects are needed. With 3 asked, 3
        // and 4 win while 2 does not.
        w.player().coinCollected = c.coinCollected;
        w.Play("0.00 tap Space");
        w.Seconds(1.0f);
        // Expecting exactly 1 also catches a landing that reports its win twice.
        EXPECT_EQ(w.wins(), c.wins ? 1 : 0) << "the next landing";
        EXPECT_EQ(w.DoorShown(), c.doorShown);
    }
}

TEST(Pipeline, TheLandingAfterTheLastCoinWinsWithoutAButton) {
    PipeWorld w;
    // The coin hangs at x = -3, where the player starts, so he collects it without any input.
    w.Level(Pipe("Goal", "pipeline", 0) + R"(, {"template": "coin_map", "position": [-3, 0.6, 0]})", R"("coinMustCollected": 1)",
            {-3, 0});
    w.Seconds(0.2f);
    ASSERT_EQ(w.player().coinCollected, 1) << "the coin at the start";
    // The pickup has been shown to count, so the total goes back to 0 to stage the landing that is
    // one coin short.
    w.player().coinCollected = 0;
    w.LandOn(kPipeTop);
    EXPECT_FALSE(w.won()) << "one short";
    w.player().coinCollected = 1;
    w.Play("0.00 tap Space");
    EXPECT_TRUE(w.RunUntil([&] { return w.won(); }, 2.0f)) << "the next landing wins";
    // Keeps running after the win, so that a second one from staying on the pipe would be counted.
    w.Seconds(0.5f);
    EXPECT_EQ(w.wins(), 1);
    EXPECT_FALSE(w.DoorShown());
}

TEST(Pipeline, TheOpenDoorButtonShowsOnThePipeHidesOffItAndWins) {
    PipeWorld w;
    w.Level(Pipe("Goal", "pipeline", 0));
    w.LandOn(kPipeTop);
    ASSERT_TRUE(w.DoorShown());
    // Holding Right for 0.6 s carries him over the pipe's edge; the half second after it lets him
    // fall to the floor.
    w.Play("0.00 down Right\n0.60 up Right");
    w.Seconds(0.5f);
    EXPECT_LT(w.feet().y, 0.1f) << "walked off onto the floor";
    EXPECT_FALSE(w.DoorShown()) << "stepping off hides the button";
    w.LandOn(kPipeTop);
    ASSERT_TRUE(w.DoorShown());
    // Calls the button's handler directly, so the test does not depend on where the button is
    // drawn.
    w.hud.PressedOpenDoorBtn();
    EXPECT_EQ(w.wins(), 1);
    EXPECT_FALSE(w.DoorShown());
    EXPECT_FALSE(w.PlayerShown());
}

TEST(PipelineFake, TheFirstLandingSinksThePlayerIntoThePipe) {
    for (bool hideBody : {false, true}) {
        SCOPED_TRACE(hideBody ? "faded body" : "body in front");
        PipeWorld w;
        w.Level(Pipe("Fake", "pipeline_fake", 0, std::string(R"({"PipelineFake.isHideBody": )") + (hideBody ? "true" : "false") + "}"));
        // Both parts carry a collider, and both must go: either one left on would still hold the
        // player up.
        GameObject& fake = w.Find("Fake");
        GameObject& body = w.Find("Fake/Body");
        // The colliders go inside the landing's contact callback; the step already under way
        // keeps its contacts, and the next one has the player fall in.
        w.StartAt({0, 3.1f});
        w.Seconds(1.0f);
        EXPECT_FALSE(fake.GetComponent<Collider2D>()->enabled());
        EXPECT_FALSE(body.GetComponent<Collider2D>()->enabled());
        EXPECT_NEAR(w.feet().y, 0.0f, 0.05f) << "sank through the pipe to the floor";
        // Looks at the contact itself as well as the switch: turning the collider off has to end
        // the touch that set it off.
        EXPECT_FALSE(w.player().gameObject().GetComponent<Collider2D>()->IsTouching(*fake.GetComponent<Collider2D>()));
        const SpriteRenderer& picture = *body.GetComponent<SpriteRenderer>();
        if (hideBody) {
            // With isHideBody the body stays in view at an alpha of 0.2, so the player can be seen
            // through it; without it, the body is opaque and drawn in front of him.
            EXPECT_EQ(picture.color, (Color{1, 1, 1, 0.2f}));
            EXPECT_EQ(picture.sortingOrder, 8);
        } else {
            EXPECT_EQ(picture.color, Color::White());
            EXPECT_EQ(picture.sortingOrder, PipelineFake::kInFrontOfCharacters);
        }
        EXPECT_EQ(w.deaths(), 0);
    }
}

// A trick pipe as a level map names it: the placed template, whose trick pipe is its head.
struct TrollLevel {
    // Declared first because members are initialised in this order: the two references below are
    // looked up in a world that must already exist.
    PipeWorld w;
    GameObject& assembly;
    PipelineTroll& pipe;

    // The comma expression in the first initialiser builds the level, drops the MapController it
    // returns, and then looks up the placed pipe. The overrides are addressed to Pipe/Head, where
    // the PipelineTroll component sits, while the map's own field refers to the assembly's root.
    TrollLevel(const char* feature, bool showBtn)
        : assembly((w.Level(Pipe("Troll", "pipeline_troll", 0,
                                 std::string(R"({"Pipe/Head/PipelineTroll": {"eFeaturePipelineTroll": ")") + feature +
                                     R"(", "isShowBtn": )" + (showBtn ? "true" : "false") + R"(, "targetY": 14, "duration": 1}})"),
                            R"("pipelineTroll": {"ref": "Troll"})"),
                    w.Find("Troll"))),
          pipe(*w.Find("Troll/Pipe/Head").GetComponent<PipelineTroll>()) {}
    // The glove is inactive until a punch, and is still found because the lookup goes through its
    // active root.
    SkeletonAnimation& glove() { return *w.Find("Troll/Pipe/Glove").GetComponent<SkeletonAnimation>(); }
};

TEST(PipelineTroll, StandingOnItAndPressingTheTrollButtonByFeature) {
    // The button decides between acting on landing and waiting for a press. Without it, a boxing
    // pipe punches at once, while a flying pipe does nothing; with it, both only show the button.
    struct Case {
        const char* feature;
        bool showBtn;
        bool diesOnLanding;
        bool shownOnLanding;
    };
    const Case cases[] = {
        {"boxing", false, true, false},
        {"boxing", true, false, true},
        {"flyUp", false, false, false},
        {"flyUp", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + (c.showBtn ? " with the button" : " without the button"));
        TrollLevel t(c.feature, c.showBtn);
        t.w.LandOn(kPipeTop);
        EXPECT_EQ(t.w.deaths(), c.diesOnLanding ? 1 : 0);
        EXPECT_EQ(t.w.TrollShown(), c.shownOnLanding);
        EXPECT_EQ(t.glove().gameObject().activeSelf(), c.diesOnLanding) << "the glove comes out with the punch";
        if (c.diesOnLanding) {
            EXPECT_EQ(t.glove().AnimationName(), "action");
            // The complete list is compared, so neither the landing nor the death may add a sound
            // of its own by this point.
            EXPECT_EQ(t.w.Clips(), (Lines{"springActived"}));
            // Leaves time for the lose screen to follow, and for a second punch to show if the
            // pipe struck again.
            t.w.Seconds(1.5f);
            EXPECT_EQ(t.w.deaths(), 1);
            EXPECT_EQ(t.w.loses(), 1);
        }
    }
}

TEST(PipelineTroll, ABoxingPipeWithTheButtonShowsItAgainOnAPressAndNothingElse) {
    TrollLevel t("boxing", true);
    t.w.LandOn(kPipeTop);
    ASSERT_TRUE(t.w.TrollShown());
    t.w.hud.PressedTrollBtn();
    // The press is noted on the pipe even though a boxing pipe does nothing further with it here.
    EXPECT_TRUE(t.pipe.clickBtn);
    EXPECT_TRUE(t.w.TrollShown());
    // Longer than the 2.5 s after which a pressed flying pipe kills, so a delayed effect of that
    // kind would have shown.
    t.w.Seconds(3.0f);
    EXPECT_EQ(t.w.deaths(), 0);
    EXPECT_TRUE(t.w.PlayerShown());
    t.w.Play("0.00 down Right\n0.60 up Right");
    EXPECT_FALSE(t.w.TrollShown()) << "stepping off hides it";
}

// The troll button goes with the player: once he is inside the flying pipe, nothing is left for
// it to act on, so it is not on screen while the pipe takes off and the lose screen follows.
TEST(PipelineTroll, AFlyingPipeSwallowsThePlayerFliesOffAndTheButtonGoesWithHim) {
    TrollLevel t("flyUp", true);
    t.w.LandOn(kPipeTop);
    ASSERT_TRUE(t.w.TrollShown());
    // The whole assembly flies, not just the head with the component, so its root is the one
    // measured.
    const float restY = t.assembly.transform().position().y;
    // The assembly is destroyed at the end of the flight. A reference that can turn false is
    // needed, since `t.assembly` may not be used after that.
    ObjectRef assembly = t.assembly.Self();
    t.w.hud.PressedTrollBtn();
    const double pressed = t.w.scene->time().time;
    // Nothing has stepped since the press, so the hiding must happen inside the button's handler.
    EXPECT_FALSE(t.w.PlayerShown()) << "the player vanishes into the pipe at once";
    EXPECT_FALSE(t.w.TrollShown()) << "and the button goes with him";
    EXPECT_EQ(t.w.Clips(), (Lines{"btn_Click", "springActived"}));
    t.w.Seconds(1.9f);
    // Compared exactly, because at 1.9 s the pipe must not have begun to move at all.
    EXPECT_EQ(assembly->transform().position().y, restY) << "the pipe waits 2 s";
    EXPECT_FALSE(t.w.TrollShown());
    // This makes 2.2 s since the press, shortly after the rise has begun and still before the
    // death at 2.5 s, while the assembly exists.
    t.w.Seconds(0.3f);
    EXPECT_GT(assembly->transform().position().y, restY + 0.1f) << "then rises";
    ASSERT_TRUE(t.w.RunUntil([&] { return t.w.deaths() > 0; }, 1.0f));
    EXPECT_NEAR(t.w.scene->time().time - pressed, 2.5, 0.03) << "the death comes 2.5 s after the press";
    // The assembly's removal is looked for one step after the death, not in the same step.
    t.w.Step(1);
    EXPECT_FALSE(assembly) << "the pipe assembly goes with it";
    EXPECT_TRUE(t.w.RunUntil([&] { return t.w.lost(); }, 1.5f));
    EXPECT_EQ(t.w.deaths(), 1);
    EXPECT_FALSE(t.w.TrollShown());
}

TEST(PipelineTroll, TrollPunchesWhateverTheFieldsSay) {
    TrollLevel t("flyUp", true);
    // Away from the pipe at x = 0, so neither a landing nor contact can be the cause of the death
    // below.
    t.w.StartAt({-4, 0});
    t.w.Step(1);
    // Called directly, it punches at once, although this pipe is set to flyUp and to wait for its
    // button.
    t.pipe.Troll();
    EXPECT_TRUE(t.glove().gameObject().activeSelf());
    EXPECT_EQ(t.glove().AnimationName(), "action");
    EXPECT_EQ(t.w.deaths(), 1);
}

// A teleport over the floor at x = 0 whose exit is at x = 6.
struct TeleportLevel {
    PipeWorld w;
    TeleportLevel() {
        // The teleport and its exit are siblings, hence "../Exit", which climbs to the level root
        // first. The exit needs no components, as it serves as a position.
        w.Level(R"({"template": "teleport", "name": "Teleport", "position": [0, 0.8, 0], "overrides": {"Teleport.teleOut": {"ref": "../Exit"}}},
                   {"name": "Exit", "position": [6, 0, 0]})");
    }
    // `path` starts below the teleport. The exit's flash is asked for under the template's own
    // TeleOut child, not under the Exit object that teleOut refers to.
    GameObject& effect(const char* path) { return w.Find(std::string("Teleport/") + path); }
};

TEST(Teleport, HidesThePlayerAndShowsHimAgainAtTheExitASecondLater) {
    TeleportLevel t;
    t.w.StartAt({-1.5f, 0});
    t.w.Press(Key::Right);
    ASSERT_TRUE(t.w.RunUntil([&] { return !t.w.PlayerShown(); }, 2.0f)) << "entering hides the player";
    // Released while he is hidden, so held input does not walk him away from the exit when he
    // returns.
    t.w.Release(Key::Right);
    // RunUntil stops on the frame that hid him, so the times below are measured from the entry.
    const double entered = t.w.scene->time().time;
    EXPECT_TRUE(t.effect("EffectIn").activeSelf());
    EXPECT_FALSE(t.effect("TeleOut/EffectOut").activeSelf());
    EXPECT_EQ(t.w.Clips(), (Lines{"teleportActive"}));
    ASSERT_TRUE(t.w.RunUntil([&] { return t.effect("TeleOut/EffectOut").activeSelf(); }, 1.0f));
    // The order is hide, half a second later move and flash at the exit, another half second later
    // show. The tolerance of 0.03 s allows for whole frames.
    EXPECT_NEAR(t.w.scene->time().time - entered, 0.5, 0.03);
    EXPECT_NEAR(t.w.feet().x, 6.0f, 1e-4f) << "moved to the exit while hidden";
    EXPECT_FALSE(t.w.PlayerShown());
    ASSERT_TRUE(t.w.RunUntil([&] { return t.w.PlayerShown(); }, 1.0f));
    EXPECT_NEAR(t.w.scene->time().time - entered, 1.0, 0.03);
    t.w.Seconds(1.0f);
    // Wider than the check made while he was hidden, because he keeps his entry speed and slides a
    // little after he appears.
    EXPECT_NEAR(t.w.feet().x, 6.0f, 0.3f) << "carried on by the speed it went in with";
    EXPECT_NEAR(t.w.feet().y, 0.0f, 0.05f) << "lands on the floor at the exit";
    EXPECT_EQ(t.w.deaths(), 0);
}

// The teleport hides the player from inside the trigger callback that the player's own step
// delivers: the contact with the floor ends then, and a fresh one begins at the exit.
TEST(Teleport, AHeldGunKeepsFiringAfterATeleport) {
    TeleportLevel t;
    std::vector<ContentError> problems;
    // A bare object is enough for a bullet here: the test counts releases and needs no flight or
    // hits.
    t.w.player().bullet = t.w.content.library()->AddTemplate(
        "test_bullet", R"({"objects": [{"name": "Bullet"}]})", "test_bullet.json", problems);
    ASSERT_TRUE(t.w.player().bullet);
    t.w.StartAt({-3, 0});
    t.w.player().numBullet = 0;  // a gun without a limit
    t.w.player().amount = 0;
    t.w.player().Shot();
    EXPECT_EQ(t.w.Released().size(), 1u) << "the first bullet leaves at once";
    t.w.Press(Key::Right);
    ASSERT_TRUE(t.w.RunUntil([&] { return !t.w.PlayerShown(); }, 3.0f));
    t.w.Release(Key::Right);
    ASSERT_TRUE(t.w.RunUntil([&] { return t.w.PlayerShown(); }, 1.5f));
    // Counted once he is back, so bullets fired on the way to the teleport do not help the check
    // below.
    const std::size_t before = t.w.Released().size();
    // Slightly more than three intervals of one second, so the third bullet is not missed by a
    // frame.
    t.w.Seconds(3.05f);
    EXPECT_GE(t.w.Released().size(), before + 3) << "one bullet a second after the teleport too";
    // The count of bullets is checked only from below, so a doubled gun would pass it; this line
    // rules that out.
    EXPECT_EQ(t.w.player().gunsFiring(), 1) << "one gun, not a second one beside it";
}

TEST(Teleport, AGunThatRanOutBeforeTheTeleportStaysSilent) {
    TeleportLevel t;
    t.w.StartAt({-3, 0});
    // A limit of one: the single shot uses it up, which leaves a gun that has finished and must
    // not be started again.
    t.w.player().numBullet = 1;
    t.w.player().amount = 0;
    t.w.player().Shot();
    // Lets the one-second interval pass, so the gun has had its next turn and found nothing left.
    t.w.Seconds(1.1f);
    ASSERT_EQ(t.w.player().gunsFiring(), 0);
    t.w.Press(Key::Right);
    ASSERT_TRUE(t.w.RunUntil([&] { return !t.w.PlayerShown(); }, 3.0f));
    t.w.Release(Key::Right);
    ASSERT_TRUE(t.w.RunUntil([&] { return t.w.PlayerShown(); }, 1.5f));
    EXPECT_EQ(t.w.player().gunsFiring(), 0);
    // Still the one shot from before: the teleport neither fires another nor starts the count
    // over.
    EXPECT_EQ(t.w.player().amount, 1);
}

TEST(Teleport, ARestartDuringATeleportBringsNoGunBack) {
    TeleportLevel t;
    t.w.StartAt({-3, 0});
    t.w.player().numBullet = 0;
    t.w.player().Shot();
    t.w.Press(Key::Right);
    ASSERT_TRUE(t.w.RunUntil([&] { return !t.w.PlayerShown(); }, 3.0f));
    t.w.Release(Key::Right);
    t.w.StartAt({-3, 0});  // the level starts again while the player is away
    // The teleport would bring him back one second after the entry, so by now anything it still
    // had pending has had time to run.
    t.w.Seconds(1.5f);
    EXPECT_TRUE(t.w.PlayerShown());
    EXPECT_EQ(t.w.player().gunsFiring(), 0) << "a new attempt starts without the last one's gun";
}

TEST(SwitchTeleport, TheFirstBumpMovesTheTargetAndLaterOnesOnlyBounce) {
    PipeWorld w;
    w.Level(R"({"template": "teleport", "name": "Teleport", "position": [8, 0.8, 0]},
               {"template": "switch_teleport", "name": "Switch", "position": [0, 2.6, 0],
                "overrides": {"SwitchTeleport": {"objTarget": {"ref": "../Teleport"}, "TargetX": 3, "TargetY": 5, "scaleY": -1}}})");
    GameObject& target = w.Find("Teleport");
    GameObject& block = w.Find("Switch");
    auto& sw = *block.GetComponent<SwitchTeleport>();
    // Activation is called directly, so the effect of one hit is checked without a jump that might
    // touch the block more than once.
    sw.Activation();
    EXPECT_EQ(target.transform().position(), (Vec3{3, 5, 0}));
    // The y scale comes from scaleY, while the x scale is turned to -1 by the switch. The z scale
    // is set to 0, not left at 1.
    EXPECT_EQ(target.transform().localScale(), (Vec3{-1, -1, 0}));
    EXPECT_EQ(block.transform().localScale(), (Vec3{1, -1, 1}));
    EXPECT_FALSE(block.GetComponent<BoxCollider2D>()->isTrigger) << "solid from now on";
    // Put back at its first place, since a second move to (3, 5) would otherwise leave no trace.
    target.transform().SetPosition({8, 0.8f, 0});
    w.Seconds(0.1f);
    sw.Activation();
    EXPECT_EQ(target.transform().position(), (Vec3{8, 0.8f, 0})) << "the second hit moves nothing";
    EXPECT_EQ(block.transform().localScale(), (Vec3{1, -1, 1}));
    EXPECT_EQ(w.Clips(), (Lines{"blockSwitch", "blockSwitch"}));
    // Called directly, past the first-hit rule. The target's x scale comes out as -1 again instead
    // of being flipped back to 1, so it does not depend on the scale the target had.
    sw.Switch(1, 2);
    EXPECT_EQ(target.transform().localScale(), (Vec3{-1, -1, 0})) << "a switch at x scale 1 mirrors its target";
}

TEST(SwitchTeleport, ABumpFromBelowSetsItOffOnce) {
    PipeWorld w;
    // The switch hangs straight above the start, so a jump on the spot meets it from below. A
    // plain named object is enough as its target.
    w.Level(R"({"template": "switch_teleport", "name": "Switch", "position": [0, 2.6, 0],
                "overrides": {"SwitchTeleport": {"objTarget": {"ref": "../Marker"}, "TargetX": 3, "TargetY": 5}}},
               {"name": "Marker", "position": [9, 9, 0]})",
            "", {0, 0});
    w.Play("0.00 tap Space");
    w.Seconds(1.0f);
    EXPECT_EQ(w.Find("Marker").transform().position(), (Vec3{3, 5, 0}));
    // A second flip would bring y back to 1, so -1 shows that the repeated contacts of one jump
    // count as a single hit.
    EXPECT_EQ(w.Find("Switch").transform().localScale(), (Vec3{1, -1, 1})) << "flipped over once";
    // Rising into the trigger probes it twice, and the box, solid by then, is met once more.
    EXPECT_GE(w.Clips().size(), 1u);
}

TEST(SwitchControl, EveryTouchSwapsTheControlsAgain) {
    PipeWorld w;
    w.Level(R"({"template": "switch_control", "name": "Switch", "position": [1.5, 0.5, 0]})", "", {0, 0});
    GameObject& block = w.Find("Switch");
    EXPECT_FALSE(w.player().switchedControls());
    w.Play("0.00 down Right\n0.60 up Right");
    EXPECT_TRUE(w.player().switchedControls());
    // The block's y scale shows its state: -1 after the first touch, back to 1 after the second.
    // Unlike the teleport switch, it goes on flipping.
    EXPECT_EQ(block.transform().localScale(), (Vec3{1, -1, 1}));
    // Swapped: holding Left walks back into the switch, and once it has put the controls
    // back, away from it again.
    w.Play("0.00 down Left\n3.00 up Left");
    EXPECT_LT(w.feet().x, 0.0f);
    EXPECT_FALSE(w.player().switchedControls()) << "the second touch puts them back";
    EXPECT_EQ(block.transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(w.Clips(), (Lines{"blockSwitch", "blockSwitch"}));
}

TEST(Key, TakingItRemovesItsBarrier) {
    PipeWorld w;
    w.Level(R"({"template": "key", "name": "Key", "position": [1.5, 0.4, 0], "overrides": {"Key.objInteract": {"ref": "../Barrier"}}},
               {"template": "barrier", "name": "Barrier", "position": [5, 1.5, 0]})",
            "", {0, 0});
    // Both references are taken while the objects exist, since Find would throw once they are
    // gone.
    ObjectRef key = w.Find("Key").Self();
    ObjectRef barrier = w.Find("Barrier").Self();
    // Right is left held on purpose: he has to keep walking through the place where the barrier
    // stood.
    w.Play("0.00 down Right");
    w.Seconds(2.0f);
    EXPECT_FALSE(key) << "the key goes";
    EXPECT_FALSE(barrier) << "its barrier, placed in the level, is destroyed";
    // The barrier stood at x = 5, so standing beyond 6 proves its collider went with it.
    EXPECT_GT(w.feet().x, 6.0f) << "the way is open";
    EXPECT_EQ(w.Clips(), (Lines{"getItem"}));
}

TEST(Signpost, WalkingPastShowsItsMessageForGood) {
    PipeWorld w;
    w.Level(R"({"template": "signpost", "name": "Sign", "position": [2, 0.8, 0]})", "", {0, 0});
    // Looked up while hidden and kept, so both checks read the same object.
    GameObject& message = w.Find("Sign/Message");
    EXPECT_FALSE(message.activeSelf());
    w.Play("0.00 down Right\n1.50 up Right");
    w.Seconds(0.5f);
    // He is well past the sign at x = 2 by now, so the message is not tied to his standing near
    // it.
    EXPECT_GT(w.feet().x, 4.0f) << "walked past it";
    EXPECT_TRUE(message.activeSelf()) << "and the message stays";
}

TEST(MapError, TheSceneDropsIntoPlaceOnceAndASecondEntryDoesNothing) {
    PipeWorld w;
    w.Level(R"({"template": "map_error", "name": "Error", "position": [2, 2, 0]})", "", {0, 0});
    GameObject& box = w.Find("Error/ErrorBox");
    GameObject& backdrop = w.Find("Error/Backdrop");
    auto& trick = *w.Find("Error").GetComponent<MapError>();
    w.Play("0.00 down Right\n0.80 up Right");
    EXPECT_TRUE(trick.activated());
    // The notice is the part that gives way: it is hidden on entry while the other two drop into
    // place.
    EXPECT_FALSE(w.Find("Error/Notice").activeSelf());
    w.Seconds(0.5f);
    EXPECT_NEAR(box.transform().position().y, -11.2f, 1e-4f);
    EXPECT_NEAR(backdrop.transform().position().y, -0.8f, 1e-4f);
    // Moved to a height the scene does not use, so another drop would be plain to see.
    box.transform().SetPosition({2, 30, 0});
    // Walks out to the left and back in, to make a true second entry.
    w.Play("0.00 down Left\n0.80 up Left\n0.90 down Right\n1.70 up Right");
    w.Seconds(0.5f);
    EXPECT_EQ(box.transform().position().y, 30.0f) << "the second entry moves nothing";
}

TEST(MapHidden, EnteringItGivesTheCameraItsArea) {
    PipeWorld w;
    MapController& map = w.Level(R"({"template": "camera_bounds", "name": "Bounds", "shape": [[-10, 0], [10, 0], [10, 12], [-10, 12]]},
               {"template": "camera_bounds", "name": "Hidden", "position": [30, 0, 0], "shape": [[-12, -20], [12, -20], [12, 12], [-12, 12]]},
               {"template": "map_hidden", "name": "Switch", "position": [3, 2, 0], "overrides": {"MapHidden.boxMapNew": {"ref": "../Hidden"}}})",
                                 R"("boxMap": {"ref": "Bounds"})", {0, 0});
    (void)map;
    // The confiner belongs to the game scene, not to the level, so the same object is read before
    // and after the switch.
    CameraConfiner& confiner = *MapManager::Instance()->camConfiner.Get();
    w.Step(1);
    const Rect before = confiner.Bounds();
    EXPECT_NEAR(before.x, -10.0f, 1e-4f) << "the level's own bounds";
    // One second to the right takes him from x = 0 into the switch at x = 3.
    w.Play("0.00 down Right\n1.00 up Right");
    const Rect after = confiner.Bounds();
    // The new area is the Hidden shape moved by its position: x runs from 30 - 12 = 18 to 30 + 12
    // = 42, so the width is 24, and y runs from -20 to 12, so the height is 32.
    EXPECT_NEAR(after.x, 18.0f, 1e-4f);
    EXPECT_NEAR(after.y, -20.0f, 1e-4f);
    EXPECT_NEAR(after.width, 24.0f, 1e-4f);
    EXPECT_NEAR(after.height, 32.0f, 1e-4f);
}

// Tells every contact and trigger of its object, begun and ended, one line each.
class ContactLog final : public Component {
public:
    // Belongs to the test, which sets it after adding the component; while it is null, nothing is
    // noted.
    std::vector<std::string>* lines = nullptr;

    // Solid contacts are told as "touch" and "leave", triggers as "enter" and "exit", so a story
    // also shows which kind of contact it was.
    void OnCollisionEnter2D(const Collision2D& c) override { Note("touch", *c.gameObject); }
    void OnCollisionExit2D(const Collision2D& c) override { Note("leave", *c.gameObject); }
    void OnTriggerEnter2D(Collider2D& other) override { Note("enter", other.gameObject()); }
    void OnTriggerExit2D(Collider2D& other) override { Note("exit", other.gameObject()); }

private:
    void Note(const char* what, const GameObject& other) {
        // The floor is left out, because a pipe standing on it would add contacts that have
        // nothing to do with the player.
        if (lines && other.name != "Ground") lines->push_back(std::string(what) + " " + other.name);
    }
};

// Level objects that switch colliders or the player off inside the contact callback that set
// them off: the callbacks come after the physics step, so the change takes effect there, every
// contact that began ends once, and none begins again.
TEST(PipesAndExits, ChangesMadeInsideContactCallbacksEndTheirContactsOnce) {
    // `script` may be empty: in the fake pipe's case falling from 3.1 is enough. `story` must hold
    // every line in order, as the lists are compared whole.
    struct Case {
        const char* what;
        const char* objects;
        Vec2 start;
        const char* script;
        const char* watched;   // the level object whose contacts are told
        Lines story;           // its contacts with the player, in order
    };
    const Case cases[] = {
        {"a teleport hides the player inside its trigger entry",
         R"({"template": "teleport", "name": "Teleport", "position": [0, 0.8, 0], "overrides": {"Teleport.teleOut": {"ref": "../Exit"}}},
            {"name": "Exit", "position": [6, 0, 0]})",
         {-1.5f, 0}, "0.00 down Right\n0.40 up Right", "Teleport", {"enter Player", "exit Player"}},
        {"a fake pipe takes its colliders away inside the landing",
         R"({"template": "pipeline_fake", "name": "Fake", "position": [0, 1.4, 0]})", {0, 3.1f}, "", "Fake",
         {"touch Player", "leave Player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipeWorld w;
        w.Level(c.objects);
        Lines story;
        // Added while the player still stands at the level's start, x = -4, before he has met the
        // watched object, so the story begins with his first contact.
        w.Find(c.watched).AddComponent<ContactLog>().lines = &story;
        w.StartAt(c.start);
        w.Play(c.script);
        // Enough for the slower case: the teleport needs one second before the player shows again,
        // and he then has to settle on the floor.
        w.Seconds(2.0f);
        // A contact that ended twice, never ended or began again would add or drop a line and so
        // break the match.
        EXPECT_EQ(story, c.story);
        EXPECT_EQ(w.deaths(), 0);
        EXPECT_TRUE(w.PlayerShown());
        EXPECT_NEAR(w.feet().y, 0.0f, 0.05f) << "standing on the floor again";
    }
}

// What the content check says about pieces a designer put together wrong.
TEST(PipesAndExitsContent, TheChecksNameWhatADesignerGotWrong) {
    // The shipped pieces expect an empty list, which guards against checks that complain about
    // sound content; the others each break or change one thing.
    struct Case {
        const char* what;
        const char* json;
        // An empty path means the spawned root. A trick pipe is checked at "Pipe/Head", where its
        // component sits.
        const char* component;   // where the check runs, by path
        // An empty string in the list is a complaint that names no field, as for a signpost
        // without a message.
        std::vector<std::string> fields;   // the fields named, in order
    };
    const Case cases[] = {
        {"the shipped fake pipe", R"({"objects": [{"template": "pipeline_fake"}]})", "", {}},
        {"a fake pipe without its body", R"({"objects": [{"template": "pipeline_fake", "overrides": {"PipelineFake.body": null}}]})", "", {"body"}},
        {"a fake pipe whose body has no picture",
         R"({"objects": [{"template": "pipeline_fake", "children": [{"name": "Bare", "components": [{"type": "BoxCollider2D"}]}],
                          "overrides": {"PipelineFake.body": {"ref": "Bare"}}}]})", "", {"body"}},
        {"the shipped trick pipe", R"({"objects": [{"template": "pipeline_troll"}]})", "Pipe/Head", {}},
        {"a trick pipe at the top of its template",
         R"({"objects": [{"name": "P", "components": [{"type": "PipelineTroll"}, {"type": "BoxCollider2D"}]}]})", "", {"", "skeletonAnimation"}},
        {"a flying pipe without the button",
         R"({"objects": [{"template": "pipeline_troll", "overrides": {"Pipe/Head/PipelineTroll.eFeaturePipelineTroll": "flyUp"}}]})",
         "Pipe/Head", {"isShowBtn"}},
        {"a teleport going nowhere", R"({"objects": [{"template": "teleport", "overrides": {"Teleport.teleOut": null}}]})", "", {"teleOut"}},
        {"a solid teleport switch",
         R"({"objects": [{"template": "switch_teleport", "overrides": {"BoxCollider2D.isTrigger": false}}]})", "", {""}},
        {"a key inside its own barrier",
         R"({"objects": [{"name": "Gate", "children": [{"template": "key", "name": "K", "overrides": {"Key.objInteract": {"ref": ".."}}}]}]})",
         "K", {"objInteract"}},
        {"a signpost without its message", R"({"objects": [{"name": "S", "components": [{"type": "Signpost"}]}]})", "", {""}},
        {"an error scene without its parts", R"({"objects": [{"name": "E", "components": [{"type": "MapError"}]}]})", "", {"mapError", "bg"}},
        {"a level naming the trick pipe that shows the troll button",
         R"({"objects": [{"name": "L", "components": [{"type": "MapController", "pipelineTroll": {"ref": "T"}}],
                          "children": [{"template": "pipeline_troll", "name": "T", "overrides": {"Pipe/Head/PipelineTroll.isShowBtn": true}}]}]})",
         "", {}},
        {"a level that does not name it",
         R"({"objects": [{"name": "L", "components": [{"type": "MapController"}],
                          "children": [{"template": "pipeline_troll", "name": "T", "overrides": {"Pipe/Head/PipelineTroll.isShowBtn": true}}]}]})",
         "", {"pipelineTroll"}},
        {"a level naming a pipe that never shows the button",
         R"({"objects": [{"name": "L", "components": [{"type": "MapController", "pipelineTroll": {"ref": "T"}}],
                          "children": [{"template": "pipeline_troll", "name": "T"}]}]})",
         "", {"pipelineTroll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockWorld w;
        // Spawned far from the play area, so that nothing there touches the piece while it is
        // checked.
        GameObject& root = w.SpawnJson(c.json, {1000, -1000});
        Transform* below = std::string(c.component).empty() ? &root.transform() : root.transform().Find(c.component);
        ASSERT_NE(below, nullptr);
        GameObject* at = &below->gameObject();
        std::vector<std::string> fields;
        // Covers the components on this one object; its children are not visited, which is why a
        // case gives a path.
        for (const auto& owned : at->components()) {
            // The pointer is dereferenced so that typeid gives the component's real class and not
            // its base; the registry is keyed by that.
            const ComponentType* type = w.content.registry().FindComponent(std::type_index(typeid(*owned)));
            // Types that are not registered or have no check are passed over. A field name arrives
            // as a view and is copied into a string, so the list does not depend on the checker's
            // memory.
            if (type && type->check)
                type->check(*owned, [&](std::string_view field, const std::string&) { fields.emplace_back(field); });
        }
        // The order counts too: the trick pipe at the top of its template must report "" first and
        // then "skeletonAnimation".
        EXPECT_EQ(fields, c.fields);
    }
}

}  // namespace
}  // namespace jf
