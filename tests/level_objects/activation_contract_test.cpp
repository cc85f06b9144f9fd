// The activation contract on the shipped content: every level object in the templates and
// levels can be set off the way the player reaches it, every registered level object has a
// template, a bumped block bounces, the goal flag wins from any side and a deadly area kills
// once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "core/activation.hpp"
#include "core/game_manager.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "support/level_fixture.hpp"
#include "support/scene_tree.hpp"

namespace jf {
namespace {

using testing::ForEachInTree;
using testing::LevelFixture;
using testing::PathOf;

enum class ColliderKind { Trigger, Solid, Either, TriggerBox };

// What an object needs for one way of being set off: a collider of a kind on the object that
// carries the component (the contact and the probes report the collider's own object), on a
// layer that meets the layer of who sets it off (the player's, or an enemy's), and for the
// probes a layer they cast against.
struct Need {
    const char* kind;
    const char* reachedBy;
    bool (*is)(const Component&);
    ColliderKind collider;
    bool probed;
    const char* meets = "Player";
};

template <class... T>
bool Is(const Component& c) {
    return ((dynamic_cast<const T*>(&c) != nullptr) || ...);
}

const Need kNeeds[] = {
    {"ItemActivation", "the player entering its trigger", Is<ItemActivation>, ColliderKind::Trigger, false},
    // The head probe runs on every contact and trigger entry and its rays see triggers too.
    {"HeadActivation", "the head probe", Is<HeadActivation>, ColliderKind::Either, true},
    // The foot probe runs when a collision begins: the player must land on something solid.
    {"FootActivation", "the foot probe", Is<FootActivation>, ColliderKind::Solid, true},
    {"IBodyActivation", "body contact", Is<IBodyActivation>, ColliderKind::Solid, false},
    {"IEnemyCollision", "an enemy running into it", Is<IEnemyCollision>, ColliderKind::Either, false, "Enemy"},
    // Hidden at rest, they let the player in; finding them makes their box solid, a split
    // switches it off.
    {"a hidden or splitting block", "its box collider turning solid or off", Is<BoxHidden, BoxHiddenItem, BoxSplit>,
     ColliderKind::TriggerBox, false},
};

bool IsLevelObject(const Component& c) {
    return std::any_of(std::begin(kNeeds), std::end(kNeeds), [&](const Need& n) { return n.is(c); });
}

std::string ColliderText(ColliderKind k) {
    switch (k) {
        case ColliderKind::Trigger: return "a trigger collider";
        case ColliderKind::Solid: return "a solid collider";
        case ColliderKind::Either: return "a collider";
        case ColliderKind::TriggerBox: return "a trigger BoxCollider2D";
    }
    return "";
}

// The registered name of `c`'s class, for messages.
std::string TypeName(LevelFixture& f, const Component& c) {
    const ComponentType* t = f.content.registry().FindComponent(std::type_index(typeid(c)));
    return t ? t->name : std::string(typeid(c).name());
}

// Every shipped template and level, built once into the game scene far from the player.
struct ShippedContent {
    LevelFixture f;
    struct Piece {
        std::string source;   // "template flag_goal", "level level_01"
        ObjectRef root;
    };
    std::vector<Piece> pieces;

    ShippedContent() {
        float x = 1000.0f;
        for (const std::string& name : f.content.library()->TemplateNames()) {
            pieces.push_back({"template " + name, f.Spawn(name, {x, -1000.0f}).Self()});
            x += 100.0f;
        }
        for (const std::string& name : f.content.library()->LevelNames()) {
            pieces.push_back({"level " + name, f.Spawn(name, {x, -1000.0f}).Self()});
            x += 1000.0f;
        }
        f.Step(1);  // as the player meets them: awake and started
    }

};

// What keeps the level objects in the tree of `root` (built from `source`) from being set off
// the way the player reaches them, one line each, naming the source, the object and the need.
std::vector<std::string> ContractProblems(LevelFixture& f, const std::string& source, GameObject& root) {
    const Layers& layers = f.content.layers();
    const LayerMask probed = GameManager::Instance()->layerObjectInteract;
    std::vector<std::string> problems;
    ForEachInTree(root, [&](GameObject& go) {
        for (const auto& owned : go.components()) {
            const Component& c = *owned;
            for (const Need& need : kNeeds) {
                if (!need.is(c)) continue;
                const std::string where = source + ": object \"" + PathOf(go) + "\", " + TypeName(f, c) + " (" +
                                          need.kind + ", set off by " + need.reachedBy + ")";
                bool collider = false;
                for (const Collider2D* col : go.GetComponents<Collider2D>()) {
                    switch (need.collider) {
                        case ColliderKind::Either: collider = true; break;
                        case ColliderKind::Trigger: collider = collider || col->isTrigger; break;
                        case ColliderKind::Solid: collider = collider || !col->isTrigger; break;
                        case ColliderKind::TriggerBox:
                            collider = collider || (col->isTrigger && dynamic_cast<const BoxCollider2D*>(col));
                            break;
                    }
                }
                if (!collider) problems.push_back(where + ": needs " + ColliderText(need.collider) + " on its own object");
                const int meets = layers.NameToLayer(need.meets);
                if (!layers.Collides(go.layer, meets))
                    problems.push_back(where + ": its layer \"" + layers.LayerToName(go.layer) + "\" does not meet the " +
                                       (meets == f.player().gameObject().layer ? "player's" : std::string(need.meets)) +
                                       " layer");
                if (need.probed && !probed.Contains(go.layer))
                    problems.push_back(where + ": its layer \"" + layers.LayerToName(go.layer) +
                                       "\" is not one the probes cast against (GameManager.layerObjectInteract)");
            }
        }
    });
    return problems;
}

// Counts the level objects in the tree of `root`.
int LevelObjectsIn(GameObject& root) {
    int found = 0;
    ForEachInTree(root, [&](GameObject& go) {
        for (const auto& owned : go.components()) found += IsLevelObject(*owned) ? 1 : 0;
    });
    return found;
}

TEST(LevelObjectContent, EveryLevelObjectCanBeSetOffTheWayThePlayerReachesIt) {
    ShippedContent shipped;
    std::vector<std::string> problems;
    int checked = 0;
    for (const auto& piece : shipped.pieces) {
        ASSERT_TRUE(piece.root) << piece.source << " destroyed itself on its first frame";
        checked += LevelObjectsIn(*piece.root);
        for (std::string& p : ContractProblems(shipped.f, piece.source, *piece.root)) problems.push_back(std::move(p));
    }
    EXPECT_GT(checked, 0) << "no level object found in the shipped templates";
    EXPECT_THAT(problems, ::testing::IsEmpty());
}

// Level objects of the two probes, for building checked objects in code.
class HeadBlock final : public HeadActivation {};
class FootPlate final : public FootActivation {};

// An inline template with its origin far from the player.
std::function<GameObject&(LevelFixture&)> Inline(const char* json) {
    return [json](LevelFixture& f) -> GameObject& { return f.SpawnJson(json, {1000, -1000}); };
}

// A 1 x 1 box on `layer` carrying level object T.
template <class T>
std::function<GameObject&(LevelFixture&)> Probed(const char* layer, bool trigger) {
    return [layer, trigger](LevelFixture& f) -> GameObject& {
        GameObject& go = f.Ground({1000, -1000}, {1, 1});
        go.layer = f.Layer(layer);
        go.GetComponent<BoxCollider2D>()->isTrigger = trigger;
        go.AddComponent<T>();
        return go;
    };
}

// The check itself, on small objects built wrong in each way it looks for, and right.
TEST(LevelObjectContent, TheContractCheckNamesWhatAnObjectLacks) {
    struct Case {
        const char* what;
        std::function<GameObject&(LevelFixture&)> build;
        std::vector<std::string> problems;  // the endings of the lines expected, in order
    };
    const std::string notProbed = "is not one the probes cast against (GameManager.layerObjectInteract)";
    const Case cases[] = {
        {"a goal flag with its trigger",
         Inline(R"({"objects": [{"name": "Flag", "components": [{"type": "FlagGoal"}, {"type": "BoxCollider2D", "isTrigger": true}]}]})"),
         {}},
        {"a goal flag with a solid collider",
         Inline(R"({"objects": [{"name": "Flag", "components": [{"type": "FlagGoal"}, {"type": "BoxCollider2D"}]}]})"),
         {"needs a trigger collider on its own object"}},
        {"a deadly area whose trigger is on a child",
         Inline(R"({"objects": [{"name": "Area", "components": [{"type": "AreaDie"}],
                                 "children": [{"name": "Box", "components": [{"type": "BoxCollider2D", "isTrigger": true}]}]}]})"),
         {"needs a trigger collider on its own object"}},
        {"a goal flag on a layer the player passes through",
         Inline(R"({"objects": [{"name": "Flag", "layer": "UI",
                                 "components": [{"type": "FlagGoal"}, {"type": "BoxCollider2D", "isTrigger": true}]}]})"),
         {"its layer \"UI\" does not meet the player's layer"}},
        {"a head block on the interact layer", Probed<HeadBlock>("ObjectInteract", false), {}},
        {"a head block with a trigger on the interact layer", Probed<HeadBlock>("ObjectInteract", true), {}},
        {"a head block on the ground layer", Probed<HeadBlock>("Ground", false), {"its layer \"Ground\" " + notProbed}},
        {"a foot plate on the interact layer", Probed<FootPlate>("ObjectInteract", false), {}},
        {"a foot plate on the default layer", Probed<FootPlate>("Default", false), {"its layer \"Default\" " + notProbed}},
        {"a foot plate with only a trigger", Probed<FootPlate>("ObjectInteract", true), {"needs a solid collider on its own object"}},
        {"a hidden block with its trigger box", Probed<BoxHidden>("ObjectInteract", true), {}},
        {"a hidden block that is solid at rest", Probed<BoxHidden>("ObjectInteract", false),
         {"needs a trigger BoxCollider2D on its own object"}},
        {"a fake brick on a layer no one meets",
         Inline(R"({"objects": [{"name": "Fake", "layer": "UI",
                                 "components": [{"type": "BoxFake"}, {"type": "BoxCollider2D", "isTrigger": true}]}]})"),
         {"its layer \"UI\" does not meet the player's layer", "its layer \"UI\" does not meet the Enemy layer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelFixture f;
        GameObject& root = c.build(f);
        f.Step(1);
        ASSERT_EQ(LevelObjectsIn(root), 1);
        const std::vector<std::string> found = ContractProblems(f, "inline", root);
        ASSERT_EQ(found.size(), c.problems.size()) << ::testing::PrintToString(found);
        for (size_t i = 0; i < found.size(); ++i) EXPECT_THAT(found[i], ::testing::EndsWith(c.problems[i]));
    }
}

TEST(LevelObjectContent, EveryRegisteredLevelObjectHasATemplate) {
    ShippedContent shipped;
    std::set<std::type_index> placed;
    for (const auto& piece : shipped.pieces) {
        if (piece.source.rfind("template ", 0) != 0) continue;
        ForEachInTree(*piece.root, [&](GameObject& go) {
            for (const auto& owned : go.components()) placed.insert(std::type_index(typeid(*owned)));
        });
    }
    // The boss bar's break block is part of the HUD in the game scene itself.
    for (GameObject* root : shipped.f.scene->roots())
        ForEachInTree(*root, [&](GameObject& go) {
            for (const auto& owned : go.components()) placed.insert(std::type_index(typeid(*owned)));
        });
    std::vector<std::string> missing;
    for (const ComponentType* type : shipped.f.content.registry().components())
        if (type->prototype && IsLevelObject(*type->prototype) && !placed.count(type->type)) missing.push_back(type->name);
    EXPECT_THAT(missing, ::testing::IsEmpty()) << "a level object is placed in levels through a template of content/prefabs/";
}

// A block that bounces on a bump, built inline with nothing but the base head activation.
GameObject& BouncingBlock(LevelFixture& f, Vec2 at) {
    GameObject& block = f.SpawnJson(R"({"objects": [{
        "name": "Block", "layer": "ObjectInteract",
        "components": [{"type": "BoxCollider2D", "size": [1, 1]}]
    }]})", at);
    block.AddComponent<HeadActivation>();
    return block;
}

TEST(HeadActivation, ABumpFromBelowBouncesTheBlockUpAndBack) {
    LevelFixture f;
    f.Ground({0, -0.5f}, {20, 1});
    GameObject& block = BouncingBlock(f, {0, 2.6f});
    f.StartAt({0, 0});
    f.Seconds(0.2f);
    f.Play("0.00 tap Space");
    std::vector<float> heights;
    float highestFeet = 0.0f;
    for (int i = 0; i < LevelFixture::Frames(1.0f); ++i) {
        f.Step(1);
        heights.push_back(block.transform().position().y);
        highestFeet = std::max(highestFeet, f.feet().y);
    }
    const float highest = *std::max_element(heights.begin(), heights.end());
    EXPECT_NEAR(highest, 2.8f, 1e-4f) << "up 0.2 at the top of the bounce";
    const auto moved = std::count_if(heights.begin(), heights.end(), [](float y) { return y != 2.6f; });
    EXPECT_GE(moved, 1);
    EXPECT_LE(moved, 2) << "up and back within 0.04 s";
    EXPECT_EQ(heights.back(), 2.6f);
    EXPECT_LT(highestFeet, 2.1f - 0.95f) << "the block stops the jump";
}

TEST(HeadActivation, AHitDuringTheBounceRestartsItFromRest) {
    LevelFixture f;
    GameObject& block = BouncingBlock(f, {3, 4});
    auto& head = *block.GetComponent<HeadActivation>();
    f.Step(1);
    EXPECT_EQ(head.originPosition, (Vec3{3, 4, 0}));
    for (int hits = 0; hits < 3; ++hits) {
        head.Activation();
        EXPECT_EQ(block.transform().localPosition().y, 4.0f) << "each hit starts from where the block rests";
        f.Step(1);
    }
    float highest = 0.0f;
    for (int i = 0; i < 10; ++i) {
        highest = std::max(highest, block.transform().localPosition().y);
        f.Step(1);
    }
    EXPECT_LE(highest, 4.2f + 1e-4f) << "never higher than one bounce";
    EXPECT_EQ(block.transform().localPosition(), (Vec3{3, 4, 0}));
}

TEST(FlagGoal, TouchingItFromAnySideWinsTheLevelOnce) {
    struct Case {
        const char* side;
        Vec2 flag;    // the flag's centre (its trigger is 1 wide and 4 high)
        Vec2 start;   // the player's feet
        bool ground;  // a floor with its top at y = 0
        const char* script;
    };
    const Case cases[] = {
        {"left", {4, 2}, {0, 0}, true, "0.00 down Right"},
        {"right", {-4, 2}, {0, 0}, true, "0.00 down Left"},
        {"above", {0, -3}, {0, 3}, false, ""},
        {"below", {0, 3.5f}, {0, 0}, true, "0.00 tap Space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        LevelFixture f;
        if (c.ground) f.Ground({0, -0.5f}, {12, 1});
        f.Spawn("flag_goal", c.flag);
        f.StartAt(c.start);
        f.Seconds(0.1f);
        EXPECT_FALSE(f.won());
        f.Play(c.script);
        EXPECT_TRUE(f.RunUntil([&] { return f.won(); }, 2.0f));
        f.Seconds(1.0f);
        EXPECT_EQ(f.wins(), 1);
        EXPECT_EQ(f.deaths(), 0);
        EXPECT_FALSE(f.player().gameObject().activeSelf()) << "the win screen hides the player";
    }
}

TEST(AreaDie, FallingIntoAPitClosedByTwoAreasIsOneDeath) {
    LevelFixture f;
    f.Ground({-3, -0.5f}, {6, 1});
    f.Spawn("area_die", {0.6f, -3});
    f.Spawn("area_die", {1.2f, -3});
    f.StartAt({0.9f, 0.5f});
    ASSERT_TRUE(f.RunUntil([&] { return f.deaths() > 0; }, 2.0f));
    const double died = f.scene->time().time;
    ASSERT_TRUE(f.RunUntil([&] { return f.lost(); }, 2.0f));
    EXPECT_NEAR(f.scene->time().time - died, 1.0, 0.03) << "the lose screen opens one second after the death";
    f.Seconds(1.0f);
    EXPECT_EQ(f.deaths(), 1);
    EXPECT_EQ(f.loses(), 1);
    EXPECT_EQ(f.prefs->GetInt("AmountDie"), 1);
}

}  // namespace
}  // namespace jf
