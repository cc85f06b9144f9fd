// Layer names, masks, the collision matrix, the layer file and its errors.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/registry.hpp"
#include "platform/log/log.hpp"
#include "physics_scene.hpp"

namespace jf {
namespace {

using test::Journal;
using test::MakeBox;
using test::Recorder;
using test::Steps;

// Captures log lines for the life of the object.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The lambda captures nothing and gets the object through the user pointer, so a
        // LogCapture must not be copied or moved while it listens. The views are copied into a
        // string because the lines are read after the call has returned.
        Log::SetSink([](std::string_view level, std::string_view text, void* user) {
            static_cast<LogCapture*>(user)->lines.push_back(std::string(level) + ": " + std::string(text));
        }, this);
    }
    // The sink must go before the object does, or later log lines would be written through a
    // dangling pointer. An earlier sink is not put back, so captures cannot be nested.
    ~LogCapture() { Log::SetSink(nullptr); }
};

TEST(Layers, DefaultsNameTheGameLayersAndMasksCombineThem) {
    Layers layers;
    const char* names[] = {"Default", "Ground", "ObjectInteract", "Player", "Enemy", "UI"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(layers.NameToLayer(names[i]), i);
        EXPECT_EQ(layers.LayerToName(i), names[i]);
    }
    EXPECT_EQ(layers.NameToLayer("Water"), -1);
    // An unnamed layer and an index beyond the table both give an empty name, so callers cannot
    // tell the two apart by it.
    EXPECT_EQ(layers.LayerToName(6), "");
    EXPECT_EQ(layers.LayerToName(40), "");
    // Each name sets the bit of its layer index: Ground is 1 and ObjectInteract is 2, which gives
    // 2 | 4 = 6.
    EXPECT_EQ(layers.GetMask({"Ground", "ObjectInteract"}).value, (1u << 1) | (1u << 2));
    EXPECT_TRUE(layers.Collides(3, 4));
    EXPECT_FALSE(layers.Collides(5, 0)) << "UI collides with nothing";
    // Built only here, so the single expected line can come from nothing but the GetMask call
    // below. The unknown name adds no bit and the known one still counts.
    LogCapture log;
    EXPECT_EQ(layers.GetMask({"Ground", "Grund"}).value, 1u << 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "warning: physics layers: no layer is named 'Grund'");
}

// The designers' file is the one layer table: the code's fallback and the names that content
// files may use before the game reads the file must be the file's.
TEST(Layers, ShippedFileIsTheFallbackEverywhere) {
    LayersLoadResult result = Layers::Load(std::string(JF_SOURCE_CONTENT_DIR) + "/config/physics_layers.json");
    ASSERT_TRUE(result.ok()) << result.error;
    Layers fallback;
    // Collects the named layers in index order. The comparison with the registry's list is a
    // vector comparison, so that list must have the same order and leave out unnamed layers as
    // well.
    std::vector<std::pair<std::string, int>> named;
    for (int a = 0; a < Layers::kCount; ++a) {
        EXPECT_EQ(fallback.LayerToName(a), result.layers.LayerToName(a)) << a;
        // Compared for unnamed layers too, since a layer without a name still has a row in the
        // matrix.
        EXPECT_EQ(fallback.CollisionMask(a), result.layers.CollisionMask(a)) << a;
        if (!result.layers.LayerToName(a).empty()) named.emplace_back(result.layers.LayerToName(a), a);
    }
    EXPECT_EQ(Registry().layers(), named);
}

TEST(Layers, FileSetsNamesAndTheMatrixBothWays) {
    LayersLoadResult r = Layers::Parse(R"({
        "layers": ["Default", "", "Hero", "Foe", "Wall"],
        "collisions": {"Hero": ["Wall", "Default"], "Foe": ["Wall", "Foe", "Default"]}
    })", "test.json");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.layers.NameToLayer("Foe"), 3);
    EXPECT_EQ(r.layers.LayerToName(1), "");
    // Index 2 is Hero and 3 is Foe. Both have a list and neither names the other, so the pair is
    // off whichever side is asked.
    EXPECT_FALSE(r.layers.Collides(2, 3));
    EXPECT_FALSE(r.layers.Collides(3, 2));
    EXPECT_FALSE(r.layers.Collides(2, 2)) << "Hero does not list itself";
    EXPECT_TRUE(r.layers.Collides(3, 3));
    // Wall has no list of its own; Hero's entry alone switches the pair on, also when it is asked
    // from Wall's side.
    EXPECT_TRUE(r.layers.Collides(4, 2));
    EXPECT_FALSE(r.layers.Collides(1, 2)) << "a listed layer collides with what it lists only";
    EXPECT_TRUE(r.layers.Collides(1, 4)) << "layers without a list collide with every layer that allows them";
}

// The name becomes part of the test's name, where the framework accepts only letters, digits and
// underscores. The error is the expected message without the leading path, which the test adds
// itself.
struct BadFile {
    const char* name;
    const char* text;
    const char* error;
};

class BadLayerFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadLayerFile, NamesTheFileAndTheFieldAndKeepsTheDefaults) {
    LayersLoadResult r = Layers::Parse(GetParam().text, "config/physics_layers.json");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, std::string("config/physics_layers.json: ") + GetParam().error);
    // The same, in parts for a content message: the field (none for the file as a whole) and the problem.
    const std::string error = GetParam().error;
    EXPECT_TRUE(error.ends_with(": " + r.problem) || error == r.problem) << r.problem;
    // A filled field must be the start of the message, as "layers[1]" is in "layers[1]: expected a
    // text". An empty one is accepted only if the message does not begin with either section's
    // name.
    EXPECT_TRUE(r.field.empty() ? !error.starts_with("layers") && !error.starts_with("collisions")
                                : error.starts_with(r.field + ": "))
        << r.field;
    // In rowForUnknownLayer the file names only Default, so finding Ground at 1 shows that a
    // partly read table is not handed back.
    EXPECT_EQ(r.layers.NameToLayer("Ground"), 1);
}

// Most cases break one rule each. tooMany lists 26 small and 7 capital letters, 33 names, just one
// over the limit. oneSided is an error because both layers have a list and the lists disagree; a
// layer without a list cannot disagree.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLayerFile,
    ::testing::Values(
        BadFile{"notJson", "{layers", "not valid JSON"},
        BadFile{"notAnObject", "[1]", "(top level): expected an object with \"layers\" and \"collisions\""},
        BadFile{"noLayers", R"({"collisions": {}})", "layers: missing"},
        BadFile{"unknownField", R"({"layers": [], "layer": []})", "layer: unknown field"},
        BadFile{"layersNotArray", R"({"layers": "Ground"})", "layers: expected an array of layer names by index"},
        BadFile{"nameNotText", R"({"layers": ["Default", 3]})", "layers[1]: expected a text (\"\" for an unnamed layer)"},
        BadFile{"nameTwice", R"({"layers": ["Default", "Ground", "Ground"]})", "layers[2]: the name 'Ground' is used twice"},
        BadFile{"tooMany", R"({"layers": ["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q","r","s","t","u","v","w","x","y","z","A","B","C","D","E","F","G"]})",
                "layers: has 33 entries, at most 32 are allowed"},
        BadFile{"rowForUnknownLayer", R"({"layers": ["Default"], "collisions": {"Ground": []}})",
                "collisions.Ground: no layer is named 'Ground'"},
        BadFile{"rowNotArray", R"({"layers": ["Default"], "collisions": {"Default": "Default"}})",
                "collisions.Default: expected an array of layer names"},
        BadFile{"unknownInRow", R"({"layers": ["Default", "Ground"], "collisions": {"Ground": ["Default", "Water"]}})",
                "collisions.Ground[1]: no layer is named 'Water'"},
        BadFile{"oneSided", R"({"layers": ["Default", "Ground"], "collisions": {"Default": ["Default", "Ground"], "Ground": ["Ground"]}})",
                "collisions.Default: lists 'Ground' but collisions.Ground does not list 'Default'"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.name); });

TEST(Layers, WorldKeepsItsTableWhenTheFileIsBad) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    LogCapture log;
    const std::string path = std::string(JF_TEST_BINARY_DIR) + "/physics_layers_bad.json";
    {
        // The inner block closes the stream, so the text is on disk before LoadLayers opens the
        // file.
        std::ofstream out(path);
        out << R"({"layers": ["Default", 7]})";
    }
    EXPECT_FALSE(world.LoadLayers(path));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "error: " + path + ": layers[1]: expected a text (\"\" for an unnamed layer)");
    // The bad file has one valid name before its faulty entry, yet Ground is still there: a failed
    // load replaces nothing.
    EXPECT_EQ(world.layers().NameToLayer("Ground"), 1);
    EXPECT_FALSE(world.LoadLayers(path + ".missing"));
    EXPECT_EQ(log.lines.back(), "error: " + path + ".missing: cannot be read");
    // Earlier failures do not stop a good file from loading afterwards.
    EXPECT_TRUE(world.LoadLayers(std::string(JF_SOURCE_CONTENT_DIR) + "/config/physics_layers.json"));
}

TEST(Layers, MatrixDecidesWhatCollidesAndMeetsAsTriggersEvenAfterALayerChange) {
    Journal journal;
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    // A copy, so SetCollision below changes nothing in the world until SetLayers hands the table
    // over. The same copy is edited again later and keeps the first change.
    Layers table = world.layers();
    const int player = table.NameToLayer("Player"), enemy = table.NameToLayer("Enemy"), ground = table.NameToLayer("Ground");
    table.SetCollision(player, enemy, false);
    world.SetLayers(table);

    GameObject& shelf = MakeBox(scene, "Shelf", {0, 0}, {4, 0.5f});
    shelf.layer = player;
    GameObject& zone = MakeBox(scene, "Zone", {0, -2}, {4, 1});
    zone.layer = player;
    zone.GetComponent<Collider2D>()->isTrigger = true;
    zone.AddComponent<Recorder>(journal);
    GameObject& floor = MakeBox(scene, "Floor", {0, -4}, {4, 0.5f});
    floor.layer = ground;
    GameObject& goomba = MakeBox(scene, "Goomba", {0, 1}, {0.5f, 0.5f}, true);
    goomba.layer = enemy;
    goomba.AddComponent<Recorder>(journal);
    Steps(scene, 120);
    // The floor's top is at -4 + 0.25 = -3.75 and the goomba is 0.25 from centre to bottom, so it
    // rests at -3.5. Shelf and zone lie straight in its path, so it gets there only if neither
    // stops it.
    EXPECT_NEAR(goomba.transform().position().y, -3.5f, 0.03f) << "through the shelf and the zone, onto the floor";
    EXPECT_EQ(journal.Count("Goomba:Enter:Floor"), 1);
    EXPECT_EQ(journal.Count("Goomba:Enter:Shelf"), 0);
    EXPECT_EQ(journal.Count("Goomba:TriggerEnter:Zone"), 0);
    EXPECT_EQ(journal.Count("Zone:TriggerEnter:Goomba"), 0);

    // Moved to a layer the floor does not collide with, it falls on.
    table.SetCollision(ground, player, false);
    world.SetLayers(table);
    // The goomba is already resting on the floor. Only the layer field is written, and the
    // following steps must pick it up and end the existing contact, which the single Exit shows.
    goomba.layer = player;
    Steps(scene, 30);
    EXPECT_LT(goomba.transform().position().y, -4.0f);
    EXPECT_EQ(journal.Count("Goomba:Exit:Floor"), 1);
}

}  // namespace
}  // namespace jf
