// Templates: nested templates and references survive the trip from file to scene objects,
// button bindings call their handlers, and every kind of bad input names file, object and field.

#include <gtest/gtest.h>

#include "platform/content/template_library.hpp"
#include "support/scene_tree.hpp"
#include "test_components.hpp"
#include "support/case_names.hpp"

namespace jf::test {
namespace {

// Follows templates from JSON text to live scene objects, and checks the errors for text that
// cannot be used. Most tests hand their text to TemplateLibrary through AddTemplate, nested
// templates first, then instantiate the result and compare fields, references and button calls.
// The three texts below build on each other: a box holds a coin, and a shelf holds two boxes, so
// overrides are tried at two depths. The faulty documents share one table and one parameterised
// test, which expects exactly one error for each, with its file, object, component and field.
const char* const kCoin = R"({"objects": [{
    "name": "Coin", "tag": "Coin", "layer": "ObjectInteract",
    "components": [{"type": "Marker", "value": 5}],
    "children": [{"name": "Shine", "active": false, "position": [0, 0.5, 0]}]
}]})";

// References are paths that start at the object holding the component: "Graphic/Inner" is a
// grandchild of BoxGift, while {"id": "poke"} finds Poker by its id wherever it sits. A reference
// takes the form its field needs: an object, a transform, a component, a point taken from Spot or
// a line of points taken from Track. The nested coin is found as "Coin", the name of its own root,
// as the box gives it no other. Its override names no component, just "value".
const char* const kBox = R"({"size": [1, 1], "objects": [{
    "name": "BoxGift", "tag": "Ground", "layer": "Ground",
    "components": [{"type": "Gadget",
        "count": 3, "speed": 2, "isOn": false, "label": "box", "kind": "Fancy", "size": [2, 3],
        "target": {"ref": "Spot"}, "tint": "#ff000080",
        "other": {"ref": "Graphic"}, "pivot": {"ref": "Graphic/Inner"}, "marker": {"ref": "Coin"},
        "poked": {"id": "poke"}, "extras": [{"ref": "Coin"}, {"ref": "Coin/Shine"}, null],
        "path": {"ref": "Track"}, "numbers": [1, 2, 3], "spawn": "coin", "gift": {"ref": "Coin"},
        "sprite": "world/box_gift"}],
    "children": [
        {"name": "Graphic", "position": [0, 0.25, 0], "rotation": 90, "scale": [2, 2],
         "children": [{"name": "Inner"}]},
        {"template": "coin", "position": [0, 0.8, 0], "overrides": {"value": 9}},
        {"name": "Spot", "position": [4, 5, 0]},
        {"name": "Track", "position": [10, 0, 0], "shape": [[0, 0], [1, 0], [1, 1]]},
        {"name": "Poker", "id": "poke", "components": [{"type": "Poked"}]}
    ]
}]})";

// BoxB shows both ways to write an override: "Gadget.count" with a dot, and "Gadget" with an
// object of several fields. The path "../Label" climbs out of the box to its sibling in the shelf,
// which the file of the box could not name itself. BoxA has no overrides and so shows the values
// as the box gives them.
const char* const kShelf = R"({"objects": [{
    "name": "Shelf",
    "children": [
        {"template": "box", "name": "BoxA", "position": [-2, 0, 0]},
        {"template": "box", "name": "BoxB", "position": [2, 0, 0],
         "overrides": {"Gadget.count": 7, "Gadget": {"other": {"ref": "../Label"}, "gift": "coin"}}},
        {"name": "Label"}
    ]
}]})";

class TemplateTest : public ::testing::Test {
protected:
    // The library is built before the components are registered; this works because no template is
    // added until a test runs.
    TemplateTest() : dir("templates"), library(registry, dir.path) { RegisterTestComponents(registry); }

    // The file name is only a label for error messages, as the text is passed in and nothing is
    // written to disk. An error marks the test as failed but does not stop it, so callers that
    // cannot go on without the template assert on the result.
    std::shared_ptr<const Template> Add(const std::string& name, const char* text) {
        std::vector<ContentError> errors;
        auto t = library.AddTemplate(name, text, "content/prefabs/" + name + ".json", errors);
        EXPECT_TRUE(errors.empty()) << JoinErrors(errors);
        return t;
    }

    Registry registry;
    TempDir dir;
    TemplateLibrary library;
};

using jf::testing::Child;

TEST_F(TemplateTest, NestedTemplatesAndReferencesComeBackFaithfullyInEveryInstance) {
    auto coin = Add("coin", kCoin);
    ASSERT_TRUE(Add("box", kBox));
    auto shelf = Add("shelf", kShelf);
    ASSERT_TRUE(shelf);
    // One Shelf, two boxes of eight objects and one Label make 18. The eight are BoxGift, Graphic,
    // Inner, Coin, Shine, Spot, Track and Poker; inactive objects such as Shine count too.
    EXPECT_EQ(shelf->objectCount(), 1u + 2u * 8u + 1u);

    Scene scene;
    GameObject& first = scene.Instantiate(*shelf, {0, 0, 0}, 0.0f);
    GameObject& second = scene.Instantiate(*shelf, {100, 0, 0}, 0.0f);
    EXPECT_EQ(scene.objectCount(), 2 * shelf->objectCount());

    // The same checks run on both instances, so a reference that the second instance shared with
    // the first would fail in the second round.
    for (GameObject* shelfObject : {&first, &second}) {
        GameObject& boxA = Child(*shelfObject, "BoxA");
        GameObject& boxB = Child(*shelfObject, "BoxB");
        auto* a = boxA.GetComponent<Gadget>();
        auto* b = boxB.GetComponent<Gadget>();
        ASSERT_TRUE(a && b);

        // Plain values from the box template.
        EXPECT_EQ(a->count, 3);
        EXPECT_FLOAT_EQ(a->speed, 2.0f);
        EXPECT_FALSE(a->isOn);
        EXPECT_EQ(a->label, "box");
        EXPECT_EQ(a->kind, eKind::Fancy);
        EXPECT_EQ(a->size, Vec2(2, 3));
        // The point of Spot is taken in the box's own space: BoxA stands at x = -2, and in the
        // second shelf at x = 98, yet the value is (4, 5, 0) in both.
        EXPECT_EQ(a->target, Vec3(4, 5, 0));
        EXPECT_FLOAT_EQ(a->tint.r, 1.0f);
        EXPECT_FLOAT_EQ(a->tint.g, 0.0f);
        // The last two digits of "#ff000080" are the alpha: hexadecimal 80 is 128, and 128 / 255
        // is about 0.502.
        EXPECT_NEAR(a->tint.a, 128.0f / 255.0f, 1e-6f);
        EXPECT_EQ(a->numbers, (std::vector<int>{1, 2, 3}));
        // Each point of the shape is moved by the position of Track, (10, 0, 0): the shape's point
        // [1, 1] becomes (11, 1, 0). As with target, the place of the box itself is not added.
        EXPECT_EQ(a->path, (std::vector<Vec3>{{10, 0, 0}, {11, 0, 0}, {11, 1, 0}}));
        // Compares the pointers: the field holds the very template that Add returned, not a copy
        // of it.
        EXPECT_EQ(a->spawn, coin);
        EXPECT_EQ(a->sprite.name, "world/box_gift");

        // References land inside their own instance.
        EXPECT_EQ(a->other.Get(), &Child(boxA, "Graphic"));
        EXPECT_EQ(a->pivot.Get(), &Child(boxA, "Graphic/Inner").transform());
        EXPECT_EQ(a->marker.Get(), Child(boxA, "Coin").GetComponent<Marker>());
        // The field holds a pointer to the interface, which may differ in address from the Poked
        // object that implements it; the cast makes both sides the same kind of pointer.
        EXPECT_EQ(a->poked.Get(), static_cast<IPoked*>(Child(boxA, "Poker").GetComponent<Poked>()));
        ASSERT_EQ(a->extras.size(), 3u);
        EXPECT_EQ(a->extras[0].Get(), &Child(boxA, "Coin"));
        EXPECT_EQ(a->extras[1].Get(), &Child(boxA, "Coin/Shine"));
        // The null in the file keeps its place as an empty entry, so the size above is 3 and not
        // 2.
        EXPECT_FALSE(a->extras[2]);
        // gift accepts either an object or a template. A "ref" fills the object side, as here, and
        // a plain name fills the prefab side, as the shelf's override does for BoxB.
        EXPECT_EQ(a->gift.object.Get(), &Child(boxA, "Coin"));
        EXPECT_FALSE(a->gift.prefab);

        // Overrides: in the box (the coin's value), in the shelf (count, a reference, the gift).
        EXPECT_EQ(a->marker->value, 9);
        EXPECT_EQ(b->count, 7);
        // Label lies outside the box, so this holds only if the reference is resolved in each
        // placed shelf and not once in the template of the box.
        EXPECT_EQ(b->other.Get(), &Child(*shelfObject, "Label"));
        EXPECT_EQ(b->gift.prefab, coin);
        // The box had set the object side to its Coin; the override has to clear that and not only
        // fill in the prefab.
        EXPECT_FALSE(b->gift.object);
        // A reference that the shelf does not override stays inside its own box: BoxB finds its
        // own coin and not that of BoxA.
        EXPECT_EQ(b->marker.Get(), Child(boxB, "Coin").GetComponent<Marker>());

        // Awake ran after every field was set.
        EXPECT_TRUE(a->awokeWithOther);
        // Awake read 9 and not 5, so overrides in nested templates are applied before it runs, and
        // marker was already connected.
        EXPECT_EQ(a->awokeWithMarkerValue, 9);

        // Object properties.
        EXPECT_EQ(boxA.tag, "Ground");
        // The files give layers by name, and the object stores the number: "Ground" is 1 and
        // "ObjectInteract", used by the coin below, is 2.
        EXPECT_EQ(boxA.layer, 1);
        GameObject& coinObject = Child(boxA, "Coin");
        EXPECT_EQ(coinObject.tag, "Coin");
        EXPECT_EQ(coinObject.layer, 2);
        // The position written where the coin is nested applies to the coin's root and is relative
        // to the box, hence the check of the local position.
        EXPECT_EQ(coinObject.transform().localPosition(), Vec3(0, 0.8f, 0));
        EXPECT_FALSE(Child(boxA, "Coin/Shine").activeSelf());
        EXPECT_TRUE(coinObject.activeSelf());
        GameObject& graphic = Child(boxA, "Graphic");
        EXPECT_FLOAT_EQ(graphic.transform().localRotation(), 90.0f);
        // The file gives two numbers for the scale; the missing third one becomes 1, not 0 as it
        // does for a position.
        EXPECT_EQ(graphic.transform().localScale(), Vec3(2, 2, 1));
        EXPECT_EQ(boxB.transform().localPosition(), Vec3(2, 0, 0));
    }
    // Instances are independent.
    EXPECT_NE(Child(first, "BoxA").GetComponent<Gadget>()->other.Get(),
              Child(second, "BoxA").GetComponent<Gadget>()->other.Get());
    EXPECT_EQ(second.transform().position(), Vec3(100, 0, 0));
}

// A level map can point only at the template instances it places: a reference to one finds the
// component of the kind that came with it, when there is exactly one.
TEST_F(TemplateTest, AReferenceToAPlacedTemplateFindsTheOneComponentInsideIt) {
    ASSERT_TRUE(Add("coin", kCoin));
    ASSERT_TRUE(Add("box", kBox));
    auto holder = Add("holder", R"({"objects": [{"name": "Holder",
        "components": [{"type": "Gadget", "marker": {"ref": "Box"}, "poked": {"ref": "Box"}}],
        "children": [{"template": "box", "name": "Box"}]}]})");
    ASSERT_TRUE(holder);
    Scene scene;
    GameObject& root = scene.Instantiate(*holder, {0, 0, 0}, 0.0f);
    auto* gadget = root.GetComponent<Gadget>();
    // The root of the box carries a Gadget but no Marker, so the search goes on inside the
    // instance and finds the one on its Coin, itself a nested template. In the same way poked
    // finds the component on Poker through its interface.
    EXPECT_EQ(gadget->marker.Get(), Child(root, "Box/Coin").GetComponent<Marker>());
    EXPECT_EQ(gadget->poked.Get(), static_cast<IPoked*>(Child(root, "Box/Poker").GetComponent<Poked>()));

    // Two inside: the file must say which.
    ASSERT_TRUE(Add("pair", R"({"objects": [{"name": "Pair", "children": [{"template": "coin", "name": "A"}, {"template": "coin", "name": "B"}]}]})"));
    std::vector<ContentError> errors;
    EXPECT_FALSE(library.AddTemplate("two", R"({"objects": [{"name": "Two",
        "components": [{"type": "Gadget", "marker": {"ref": "Pair"}}], "children": [{"template": "pair", "name": "Pair"}]}]})",
                                     "content/prefabs/two.json", errors));
    ASSERT_EQ(errors.size(), 1u) << JoinErrors(errors);
    // The message gives the number found, here the markers of A and B, because picking the first
    // one would silently depend on the order of the children.
    EXPECT_EQ(errors[0].message, "object \"Two/Pair\" has no Marker, and its template holds 2: point at one of them");

    // An object of the file itself is no instance: its children are not searched.
    errors.clear();
    // Shelf is an ordinary object of this file with a coin below it. The search inside applies
    // only to placed templates, so the marker is not found, and the message says nothing of a
    // template's content.
    EXPECT_FALSE(library.AddTemplate("plain", R"({"objects": [{"name": "Plain",
        "components": [{"type": "Gadget", "marker": {"ref": "Shelf"}}],
        "children": [{"name": "Shelf", "children": [{"template": "coin"}]}]}]})",
                                     "content/prefabs/plain.json", errors));
    ASSERT_EQ(errors.size(), 1u) << JoinErrors(errors);
    EXPECT_EQ(errors[0].message, "object \"Plain/Shelf\" has no Marker");
}

TEST_F(TemplateTest, ButtonBindingsCallTheirHandlersWhileTheTargetLives) {
    // The three bindings cover the forms a file may use: a bare handler name, a handler with a
    // plain argument, and one with a target and an object as its argument. The first two name no
    // target and still reach the Screen on Home, which is a sibling of the button.
    auto menu = Add("menu", R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Home", "components": [{"type": "Screen"}]},
        {"name": "PlayBtn", "components": [{"type": "Gadget", "onClick": [
            "Screen.Pressed",
            {"call": "Screen.Add", "arg": 3},
            {"call": "Screen.Focus", "target": {"ref": "../Home"}, "arg": {"ref": "."}}
        ]}]}
    ]}]})");
    ASSERT_TRUE(menu);
    Scene scene;
    GameObject& canvas = scene.Instantiate(*menu);
    auto* screen = Child(canvas, "Home").GetComponent<Screen>();
    auto* button = Child(canvas, "PlayBtn").GetComponent<Gadget>();
    ASSERT_EQ(button->onClick.size(), 3u);
    button->onClick.Invoke();
    button->onClick.Invoke();
    EXPECT_EQ(screen->presses, 2);
    // Screen.Add is called with 3 on each of the two clicks, so the total is 6.
    EXPECT_EQ(screen->total, 6);
    // The argument {"ref": "."} is the object that holds the binding, so the handler receives
    // PlayBtn and not its own object, Home.
    EXPECT_EQ(screen->lastTarget, "PlayBtn");
    // All three bindings point at the Screen on Home. That component goes away with its object, so
    // the test does not read screen after this line.
    scene.DestroyImmediate(Child(canvas, "Home"));
    button->onClick.Invoke();  // the handler's object is gone: nothing happens
}

struct ErrorCase {
    const char* title;
    // A std::string and not a plain pointer, because one case puts its document together with a
    // tag of 300 characters.
    std::string document;
    const char* object;
    const char* component;
    // For a list this includes the position of the bad entry, as in "extras[0]" or "numbers[1]".
    // It is empty when the fault concerns the whole file, such as invalid JSON, or the component
    // as such.
    const char* field;
    // Only the start of the message, so a case may stop before details such as the JSON parser's
    // own words or the end of a shortened value.
    const char* message;
};

// Every document is a "box_gift" template with one fault.
const ErrorCase kErrorCases[] = {
    {"wrong value type",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Coin", "components": [{"type": "Marker", "value": "three"}]}]}]})",
     "BoxGift/Coin", "Marker", "value", "expected int, got \"three\""},
    {"unknown component type",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Coin", "components": [{"type": "Mystery"}]}]}]})",
     "BoxGift/Coin", "Mystery", "", "unknown component type"},
    {"unknown field",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Marker", "valeu": 1}]}]})",
     "BoxGift", "Marker", "valeu", "unknown field"},
    {"dangling reference by path",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "other": {"ref": "Coni"}}],
         "children": [{"name": "Coin"}]}]})",
     "BoxGift", "Gadget", "other", "dangling reference \"Coni\": no such object"},
    {"dangling reference by id",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "extras": [{"id": 42}]}]}]})",
     "BoxGift", "Gadget", "extras[0]", "dangling reference to id 42: no such object"},
    {"reference to an object without the component",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "marker": {"ref": "Coin"}}],
         "children": [{"name": "Coin"}]}]})",
     "BoxGift", "Gadget", "marker", "object \"BoxGift/Coin\" has no Marker"},
    {"reference to an object without a component of the interface",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "poked": {"ref": "Coin"}}],
         "children": [{"name": "Coin", "components": [{"type": "Marker"}]}]}]})",
     "BoxGift", "Gadget", "poked", "object \"BoxGift/Coin\" has no Poked"},
    {"missing asset",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "sprite": "world/nothing"}]}]})",
     "BoxGift", "Gadget", "sprite", "missing sprite \"world/nothing\""},
    {"missing nested template",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Gift", "template": "nothing"}]}]})",
     "BoxGift/Gift", "", "template", "unknown template \"nothing\""},
    {"missing template in a field",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "spawn": "nothing"}]}]})",
     "BoxGift", "Gadget", "spawn", "unknown template \"nothing\""},
    {"nested template with errors",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Gift", "template": "broken"}]}]})",
     "BoxGift/Gift", "", "template", "template \"broken\" has errors"},
    {"unknown handler",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Screen"}, {"type": "Gadget", "onClick": ["Screen.Pressd"]}]}]})",
     "BoxGift", "Gadget", "onClick[0]", "Screen has no handler \"Pressd\""},
    {"unknown enum name",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "kind": "Fansy"}]}]})",
     "BoxGift", "Gadget", "kind", "expected one of eKind (Plain, Fancy, Tricky), got \"Fansy\""},
    {"unknown layer",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Coin", "layer": "Groud"}]}]})",
     "BoxGift/Coin", "", "layer", "unknown layer \"Groud\""},
    {"override of an unknown field",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Gift", "template": "coin", "overrides": {"Marker.vaule": 1}}]}]})",
     "BoxGift/Gift", "Marker", "vaule", "unknown field"},
    {"override of a missing object",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Gift", "template": "coin", "overrides": {"Glow/Marker.value": 1}}]}]})",
     "BoxGift/Gift", "", "Glow/Marker.value", "no object \"Glow\" inside this instance"},
    {"wrong element in a list",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "numbers": [1, "x"]}]}]})",
     "BoxGift", "Gadget", "numbers[1]", "expected int, got \"x\""},
    {"wrong vector",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "target": [1, "y", 0]}]}]})",
     "BoxGift", "Gadget", "target", "expected vector [x, y, z], got [1,\"y\",0]"},
    {"two root objects",
     R"({"objects": [{"name": "BoxGift"}, {"name": "Other"}]})",
     "", "", "", "a template holds exactly one root object, this one has 2"},
    {"invalid JSON",
     R"({"objects": [{"name": "BoxGift",}]})",
     "", "", "", "invalid JSON: parse error at line 1, column 33"},
    {"number beyond double range",
     R"({"objects": [{"name": "BoxGift", "position": [1e400, 0]}]})",
     "", "", "", "invalid JSON: number overflow parsing '1e400'"},
    {"float beyond its range",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "speed": 1e300}]}]})",
     "BoxGift", "Gadget", "speed", "expected number in range, got 1e+300"},
    {"whole number beyond int",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "count": 1e40}]}]})",
     "BoxGift", "Gadget", "count", "expected int in range, got 1e+40"},
    {"vector beyond float range",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "target": [1e39, 0, 0]}]}]})",
     "BoxGift", "Gadget", "target", "expected vector [x, y, z] of finite numbers, got [1e+39,0,0]"},
    {"vector text that is no number",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "size": "nan, 1"}]}]})",
     "BoxGift", "Gadget", "size", "expected vector [x, y], got \"nan, 1\""},
    {"vector text with an infinity",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "target": "1, -inf, 0"}]}]})",
     "BoxGift", "Gadget", "target", "expected vector [x, y, z], got \"1, -inf, 0\""},
    {"vector text beyond float range",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "size": "1e39, 1"}]}]})",
     "BoxGift", "Gadget", "size", "expected vector [x, y], got \"1e39, 1\""},
    {"hexadecimal vector text",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "size": "0x10, 1"}]}]})",
     "BoxGift", "Gadget", "size", "expected vector [x, y], got \"0x10, 1\""},
    {"position beyond float range",
     R"({"objects": [{"name": "BoxGift", "position": {"x": 1e300}}]})",
     "BoxGift", "", "position", "expected vector [x, y, z] of finite numbers"},
    {"rotation beyond float range",
     R"({"objects": [{"name": "BoxGift", "rotation": -1e300}]})",
     "BoxGift", "", "rotation", "expected degrees, got -1e+300"},
    {"layer number that would wrap into range",
     R"({"objects": [{"name": "BoxGift", "layer": 4294967298}]})",
     "BoxGift", "", "layer", "expected layer name or number 0 to 31, got 4294967298"},
    {"component index that would wrap into range",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "Gadget", "marker": {"ref": "Coin", "index": 4294967296}}],
         "children": [{"name": "Coin", "components": [{"type": "Marker"}]}]}]})",
     "BoxGift", "Gadget", "marker", "expected component index 0 or more, got 4294967296"},
    {"size without area",
     R"({"size": [0, 1], "objects": [{"name": "BoxGift"}]})",
     "", "", "size", "expected width and height more than 0, got [0,1]"},
    {"name longer than a name may be",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Coin", "tag": ")" + std::string(300, 't') + R"("}]}]})",
     "BoxGift/Coin", "", "tag", "expected at most 256 characters, got \"tttttttttttttttttttttttttttttttttttt..."},
    {"template outside the templates",
     R"({"objects": [{"name": "BoxGift", "children": [{"template": "../levels/level_01"}]}]})",
     "BoxGift/../levels/level_01", "", "template",
     "expected a template name, a path inside prefabs/ (\"enemies/walker\"), got \"../levels/level_01\""},
    {"box collider of negative size",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "BoxCollider2D", "size": [-1, 1]}]}]})",
     "BoxGift", "BoxCollider2D", "size", "width and height must be more than 0"},
    {"circle collider without radius",
     R"({"objects": [{"name": "BoxGift", "components": [{"type": "CircleCollider2D", "radius": 0}]}]})",
     "BoxGift", "CircleCollider2D", "radius", "must be more than 0"},
    {"instance overriding a collider to a negative size",
     R"({"objects": [{"name": "BoxGift", "children": [{"name": "Lid", "template": "lid", "overrides": {"BoxCollider2D.size": [1, -2]}}]}]})",
     "BoxGift/Lid", "BoxCollider2D", "size", "width and height must be more than 0"},
};

// Each entry of the table gets a registry, a folder and a library of its own, so templates that
// one case adds cannot affect the next.
class TemplateErrorTest : public TemplateTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TemplateErrorTest, NamesFileObjectAndFieldAndBuildsNothing) {
    // Some cases hold numbers that would look valid if they were cut to 32 bits before the check:
    // layer 4294967298 is 2^32 + 2 and would become layer 2, and index 4294967296 would become 0.
    // Their range has to be checked on the full value.
    const ErrorCase& c = GetParam();
    ASSERT_TRUE(Add("coin", kCoin));
    // The lid is valid by itself with the size [1, 0.2]. The case that nests it sets [1, -2], so
    // its error can come only from the check made after overrides are applied.
    ASSERT_TRUE(Add("lid", R"({"objects": [{"name": "Lid", "components": [{"type": "BoxCollider2D", "size": [1, 0.2]}]}]})"));
    std::vector<ContentError> brokenErrors;
    // This failure is needed: the library has to remember that "broken" exists and is faulty,
    // since one case expects "has errors" where a name it has never met gives "unknown template".
    ASSERT_FALSE(library.AddTemplate("broken", R"({"objects": [{"name": "Broken", "components": [{"type": "Marker", "value": 1.5}]}]})",
                                     "content/prefabs/broken.json", brokenErrors));
    std::vector<ContentError> errors;
    auto t = library.AddTemplate("box_gift", c.document, "content/prefabs/box_gift.json", errors);
    EXPECT_FALSE(t);
    // One fault gives one error: a bad value must not set off further complaints, for instance
    // about the object or component around it.
    ASSERT_EQ(errors.size(), 1u) << JoinErrors(errors);
    const ContentError& e = errors.front();
    // Even when the fault concerns a nested template, the error names the file that nests it and
    // not the file of "coin", "lid" or "broken".
    EXPECT_EQ(e.file, "content/prefabs/box_gift.json");
    EXPECT_EQ(e.object, c.object);
    EXPECT_EQ(e.component, c.component);
    EXPECT_EQ(e.field, c.field);
    EXPECT_TRUE(e.message.starts_with(c.message)) << e.message;
    // A template that failed must not be handed out later, not even in part; asking for it by name
    // gives nothing.
    EXPECT_FALSE(library.Get("box_gift"));
}

// Every entry becomes a separate test, so a failure in one case does not keep the others from
// running.
INSTANTIATE_TEST_SUITE_P(Cases, TemplateErrorTest, ::testing::ValuesIn(kErrorCases),
                         jf::testing::ByTitle());

TEST_F(TemplateTest, MessageReadsAsOneLineWithFileObjectComponentAndField) {
    std::vector<ContentError> errors;
    // Uses the first entry of the table, the wrong value type, so that entry has to stay in front
    // or the text below must change with it.
    library.AddTemplate("box_gift", kErrorCases[0].document, "content/prefabs/box_gift.json", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].What(),
              "content/prefabs/box_gift.json: object \"BoxGift/Coin\", component \"Marker\", field \"value\": "
              "expected int, got \"three\"");
}

TEST_F(TemplateTest, EveryProblemOfAFileIsReportedAtOnce) {
    std::vector<ContentError> errors;
    // Four fields are wrong: true is not taken as an int, 7 is not a text, "Nope" is no eKind, and
    // the tag 3 is not a text. The valid count stands among them to show that reading goes on and
    // that good fields add no line.
    library.AddTemplate("box_gift", R"({"objects": [{"name": "BoxGift",
        "components": [{"type": "Marker", "value": true}, {"type": "Gadget", "count": 1, "label": 7, "kind": "Nope"}],
        "children": [{"name": "A", "tag": 3}]}]})",
                        "content/prefabs/box_gift.json", errors);
    std::vector<std::string> fields;
    for (const auto& e : errors) fields.push_back(e.field);
    // The order is that of reading, not of the file: the tag of the child comes before the
    // components of its parent, and kind before label.
    EXPECT_EQ(fields, (std::vector<std::string>{"tag", "value", "kind", "label"})) << JoinErrors(errors);
}

TEST_F(TemplateTest, TemplateThatContainsItselfIsAnError) {
    // The two files name each other, so neither could be added first as text; they are written to
    // the folder, and the library reads them when they are asked for.
    dir.Write("prefabs/loop_a.json", R"({"objects": [{"name": "A", "children": [{"template": "loop_b"}]}]})");
    dir.Write("prefabs/loop_b.json", R"({"objects": [{"name": "B", "children": [{"template": "loop_a"}]}]})");
    std::vector<ContentError> errors;
    EXPECT_FALSE(library.Get("loop_a", &errors));
    ASSERT_FALSE(errors.empty());
    // Loading goes from loop_a to loop_b and back to loop_a. The first error is placed in the file
    // that was asked for, at its child "A/loop_b", while the message still names the template that
    // closes the circle.
    EXPECT_EQ(errors.front().file, (dir.path / "prefabs/loop_a.json").generic_string());
    EXPECT_EQ(errors.front().object, "A/loop_b");
    EXPECT_NE(errors.front().message.find("template \"loop_a\" contains itself"), std::string::npos) << errors.front().message;
}

}  // namespace
}  // namespace jf::test
