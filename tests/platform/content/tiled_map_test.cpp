// Level maps from Tiled: tiles become one "Tilemap" with merged outlines, objects become
// template instances with their properties, references between objects and polyline paths.

#include <gtest/gtest.h>

#include <functional>

#include "platform/content/template_library.hpp"
#include "platform/content/tilemap.hpp"
#include "test_components.hpp"
#include "support/case_names.hpp"

namespace jf::test {
namespace {

// 6 x 4 tiles of 32 pixels: two 2 x 2 blocks of ground with a gap between them, a flower
// (not solid) on the right block and a background layer that is not solid either.
Json BaseMap() {
    // Tiled keeps flip flags in the top bits of a tile number and 0x80000000 is the horizontal
    // one. The constant is unsigned because the value doesn't fit a 32-bit int.
    const std::uint32_t flipH = 0x80000000u;
    // Positions here are in pixels with y down from the top left. The checks expect units of one
    // tile with y up from the map's bottom left, so a point (px, py) becomes (px / 32, 4 - py /
    // 32). Spot at (160, 96) gives (5, 1). The error cases below reach into this value by index,
    // so moving a layer, object or property means updating them too.
    Json map = {
        {"type", "map"}, {"version", "1.8"}, {"orientation", "orthogonal"}, {"renderorder", "right-down"},
        {"infinite", false}, {"width", 6}, {"height", 4}, {"tilewidth", 32}, {"tileheight", 32},
        {"properties", Json::array({
            {{"name", "rootTemplate"}, {"type", "string"}, {"value", "level_root"}},
            {{"name", "coinMustCollected"}, {"type", "int"}, {"value", 3}},
            {{"name", "pointCharacter"}, {"type", "object"}, {"value", 2}},
            {{"name", "offsetCam"}, {"type", "class"}, {"propertytype", "Vec3"}, {"value", {{"y", 1}, {"z", -10}}}},
            {{"name", "boxMap"}, {"type", "object"}, {"value", 5}},
            {{"name", "special"}, {"type", "object"}, {"value", 1}},
        })},
        {"tilesets", Json::array({
            {{"firstgid", 1}, {"name", "ground"}, {"image", "ground.png"}, {"imagewidth", 64}, {"imageheight", 64},
             {"tilewidth", 32}, {"tileheight", 32}, {"tilecount", 4}, {"columns", 2},
             {"tiles", Json::array({
                 {{"id", 0}, {"properties", Json::array({{{"name", "sprite"}, {"type", "string"}, {"value", "ground/top"}}})}},
                 {{"id", 1}, {"properties", Json::array({{{"name", "sprite"}, {"type", "string"}, {"value", "ground/fill"}}})}},
             })}},
            {{"firstgid", 5}, {"source", "../tilesets/deco.tsj"}},
        })},
        {"layers", Json::array({
            {{"type", "tilelayer"}, {"name", "Back"}, {"width", 6}, {"height", 4},
             {"properties", Json::array({{{"name", "solid"}, {"type", "bool"}, {"value", false}},
                                         {{"name", "sortingOrder"}, {"type", "int"}, {"value", -1}}})},
             {"data", {2, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0}}},
            {{"type", "tilelayer"}, {"name", "Ground"}, {"width", 6}, {"height", 4},
             {"data", {0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 5, 0,  1, 1, 0, 0, 1, 1,  2, 2, 0, 0, 2, 2u | flipH}}},
            {{"type", "objectgroup"}, {"name", "Objects"}, {"objects", Json::array({
                {{"id", 1}, {"name", "Box1"}, {"type", "box"}, {"x", 64}, {"y", 32}, {"width", 64}, {"height", 32},
                 {"rotation", 0}, {"visible", true},
                 {"properties", Json::array({
                     {{"name", "count"}, {"type", "int"}, {"value", 4}},
                     {{"name", "other"}, {"type", "object"}, {"value", 2}},
                     {{"name", "path"}, {"type", "object"}, {"value", 3}},
                     {{"name", "extras[1]"}, {"type", "object"}, {"value", 2}},
                     {{"name", "extras[0]"}, {"type", "object"}, {"value", 0}},
                     {{"name", "kind"}, {"type", "string"}, {"propertytype", "eKind"}, {"value", "Tricky"}},
                     {{"name", "Gadget"}, {"type", "class"},
                      {"value", {{"label", "classy"}, {"target", 2}, {"tint", "#ff00ff00"}}}},
                     {{"name", "tag"}, {"type", "string"}, {"value", "Ground"}},
                 })}},
                {{"id", 2}, {"name", "Spot"}, {"type", ""}, {"point", true}, {"x", 160}, {"y", 96}},
                {{"id", 3}, {"name", "Track"}, {"type", ""}, {"x", 32}, {"y", 128},
                 {"polyline", Json::array({{{"x", 0}, {"y", 0}}, {{"x", 64}, {"y", 0}}, {{"x", 64}, {"y", -32}}})}},
                {{"id", 4}, {"name", "Mover"}, {"type", "mover"}, {"x", 0}, {"y", 0}, {"width", 32}, {"height", 32},
                 {"rotation", 90},
                 {"properties", Json::array({{{"name", "path"}, {"type", "object"}, {"value", 3}},
                                             {{"name", "duration"}, {"type", "float"}, {"value", 2.5}}})}},
                {{"id", 5}, {"name", ""}, {"type", "camera_bounds"}, {"x", 0}, {"y", 0}, {"width", 192}, {"height", 128}},
                {{"id", 6}, {"name", "Hidden"}, {"type", "box"}, {"x", 0}, {"y", 64}, {"width", 32}, {"height", 32},
                 {"visible", false}},
            })}},
        })},
    };
    return map;
}

// An image collection: its one tile has its own picture and no "sprite" property, yet the palette
// is expected to call it "deco/flower". The tile's "solid" property is what keeps the flower out
// of the outlines, since the Ground layer it sits on counts as solid.
const char* const kDecoTileset = R"({"type": "tileset", "name": "deco", "tilewidth": 32, "tileheight": 32,
    "tilecount": 1, "columns": 0, "tiles": [{"id": 0, "image": "../art/flower.svg",
    "properties": [{"name": "solid", "type": "bool", "value": false}]}]})";

// Every test gets its own registry, folder and library, holding the templates that the map's root
// and its object classes name. Both the layout test and the error cases load their map through
// AddMap.
class TiledMapTest : public ::testing::Test {
protected:
    // The deco tileset has to be a real file because the map names it only by a relative path,
    // "../tilesets/deco.tsj", which leads from levels/ to this place. The component types are
    // registered before the first template that uses them is added.
    TiledMapTest() : dir("tiled"), library(registry, dir.path) {
        RegisterTestComponents(registry);
        dir.Write("tilesets/deco.tsj", kDecoTileset);
        Add("level_root", R"({"objects": [{"name": "Level", "components": [{"type": "LevelRoot"}]}]})");
        // The template declares a size of 1 by 1 unit, so the 64 by 32 pixel Box1, which is 2 by 1
        // units, is expected to get the scale (2, 1, 1). The Marker is there for the root's
        // "special" reference to find.
        Add("box", R"({"size": [1, 1], "objects": [{"name": "Box", "components": [{"type": "Gadget"}, {"type": "Marker", "value": 1}]}]})");
        Add("mover", R"({"objects": [{"name": "Mover", "components": [{"type": "Mover"}]}]})");
        Add("camera_bounds", R"({"objects": [{"name": "CameraBounds", "components": [{"type": "Bounds"}]}]})");
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failure leaves only this call,
    // so the constructor still runs its remaining Add calls, but GoogleTest then skips the test
    // body.
    void Add(const std::string& name, const char* text) {
        std::vector<ContentError> errors;
        ASSERT_TRUE(library.AddTemplate(name, text, name + ".json", errors)) << JoinErrors(errors);
    }

    // The map goes in as text and is not written to disk here. Its path still matters: tileset
    // sources are resolved against its folder and errors name it as their file. Returns null when
    // the map has errors.
    std::shared_ptr<const Template> AddMap(const Json& map, std::vector<ContentError>& errors) {
        return library.AddLevel("level_01", map.dump(), dir.path / "levels/level_01.tmj", errors);
    }

    // Keep this order: the library is constructed from the registry and from dir.path, and members
    // are constructed in the order they are declared, whatever the initialiser list says.
    Registry registry;
    TempDir dir;
    TemplateLibrary library;
};

// The path starts below `go`, so it leaves out the name of `go` itself: "Objects/Box1", not
// "level_01/Objects/Box1" as in error messages.
GameObject& Child(GameObject& go, const char* path) {
    Transform* t = go.transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->gameObject();
}

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(TiledMapTest, MapBuildsTilemapObjectsReferencesAndPaths) {
    std::vector<ContentError> errors;
    auto level = AddMap(BaseMap(), errors);
    ASSERT_TRUE(level) << JoinErrors(errors);
    Scene scene;
    GameObject& root = scene.Instantiate(*level, {0, 0, 0}, 0.0f);
    // The instance takes the name given to AddLevel, not "Level" from the root template.
    EXPECT_EQ(root.name, "level_01");
    ASSERT_EQ(root.transform().childCount(), 2);
    EXPECT_EQ(root.transform().GetChild(0).gameObject().name, "Tilemap");
    EXPECT_EQ(root.transform().GetChild(1).gameObject().name, "Objects");

    // Tiles: one object, both layers, palette by first use, bottom row first, flips kept.
    GameObject& tiles = Child(root, "Tilemap");
    EXPECT_EQ(tiles.layer, 1);
    auto* tm = tiles.GetComponent<Tilemap>();
    ASSERT_TRUE(tm);
    EXPECT_EQ(tm->width, 6);
    EXPECT_EQ(tm->height, 4);
    // First use follows the file's order, top row first, although cells are stored bottom row
    // first. Back uses tile 2 (fill, index 0), then Ground reaches tile 5 (flower, 1) before tile
    // 1 (top, 2). Scanning from the bottom would swap the last two.
    EXPECT_EQ(tm->sprites, (std::vector<std::string>{"ground/fill", "deco/flower", "ground/top"}));
    ASSERT_EQ(tm->layers.size(), 2u);
    EXPECT_EQ(tm->layers[0].name, "Back");
    EXPECT_FALSE(tm->layers[0].solid);
    EXPECT_EQ(tm->layers[0].sortingOrder, -1);
    // The single tile of Back is in the file's first row, which is row 3 when counted from the
    // bottom.
    EXPECT_EQ(tm->CellAt(0, 0, 3), 0);
    const int f = TilemapLayer::kFlipX;
    // Each cell is an index into the sprites, with -1 for no tile. The last cell of the bottom row
    // was written as 2 with the flip flag, so it is index 0 combined with kFlipX.
    EXPECT_EQ(tm->layers[1].cells, (std::vector<int>{0, 0, -1, -1, 0, 0 | f,
                                                     2, 2, -1, -1, 2, 2,
                                                     -1, -1, -1, -1, 1, -1,
                                                     -1, -1, -1, -1, -1, -1}));
    // Solid ground only: the flower and the background are not part of the outlines.
    EXPECT_EQ(tm->outlines, (std::vector<std::vector<Vec2>>{{{0, 0}, {2, 0}, {2, 2}, {0, 2}},
                                                            {{4, 0}, {6, 0}, {6, 2}, {4, 2}}}));

    // Objects: template instances at their centre, y up, scaled to their size.
    GameObject& box = Child(root, "Objects/Box1");
    // The object's top left corner is (64, 32) and its size 64 by 32, so its centre is at pixel
    // (96, 48): 96 / 32 = 3 and 4 - 48 / 32 = 2.5.
    ExpectNear(box.transform().position(), {3, 2.5f, 0});
    EXPECT_EQ(box.transform().localScale(), Vec3(2, 1, 1));
    EXPECT_EQ(box.tag, "Ground");
    auto* gadget = box.GetComponent<Gadget>();
    ASSERT_TRUE(gadget);
    EXPECT_EQ(gadget->count, 4);
    EXPECT_EQ(gadget->kind, eKind::Tricky);
    // This value comes from the class property named "Gadget", whose members set fields of that
    // component. Plain properties such as "count" name no component and still reach the Gadget.
    EXPECT_EQ(gadget->label, "classy");
    GameObject& spot = Child(root, "Objects/Spot");
    ExpectNear(spot.transform().position(), {5, 1, 0});
    // Box1 is listed before Spot, so this also covers a reference to an object that comes later in
    // the file.
    EXPECT_EQ(gadget->other.Get(), &spot);
    // The map gives element 1 before element 0, so the index in the property name decides the
    // place. Object id 0 means no object and leaves an empty reference, which still counts as an
    // element.
    ASSERT_EQ(gadget->extras.size(), 2u);
    EXPECT_FALSE(gadget->extras[0]);
    EXPECT_EQ(gadget->extras[1].Get(), &spot);
    // The same object id 2 that fills an ObjectRef gives the object's position when the field is a
    // Vec3.
    ExpectNear(gadget->target, {5, 1, 0});
    // Tiled writes colours alpha first: "#ff00ff00" is opaque green.
    EXPECT_EQ(gadget->tint, (Color{0, 1, 0, 1}));
    // Polyline points are relative to their object: Track is at pixel (32, 128), so its last point
    // (64, -32) is at (96, 96), which is (3, 1) in units.
    ASSERT_EQ(gadget->path.size(), 3u);
    ExpectNear(gadget->path[0], {1, 0, 0});
    ExpectNear(gadget->path[1], {3, 0, 0});
    ExpectNear(gadget->path[2], {3, 1, 0});

    GameObject& mover = Child(root, "Objects/Mover");
    // Tiled turns an object clockwise around its top left corner, here (0, 0). The centre, 16
    // pixels right and 16 down, swings to (-16, 16), which is (-0.5, 3.5) in units. With y up, the
    // clockwise turn becomes -90 degrees.
    ExpectNear(mover.transform().position(), {-0.5f, 3.5f, 0});
    // DeltaAngle compares the angles as directions, so 270 would pass as well as -90.
    EXPECT_NEAR(Mathf::DeltaAngle(mover.transform().rotation(), -90.0f), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(mover.GetComponent<Mover>()->duration, 2.5f);
    EXPECT_EQ(mover.GetComponent<Mover>()->path.size(), 3u);

    // An invisible object is still created, only inactive.
    EXPECT_FALSE(Child(root, "Objects/Hidden").activeSelf());

    // A rectangle fills the "points" of its template; map properties set the root's fields.
    GameObject& bounds = Child(root, "Objects/CameraBounds");
    // The points are relative to the object's centre: 192 by 128 pixels are 6 by 4 units, so the
    // corners lie 3 and 2 away from it, counter-clockwise from the bottom left. The map object has
    // no name, and its instance is found under the template's "CameraBounds".
    EXPECT_EQ(bounds.GetComponent<Bounds>()->points, (std::vector<Vec2>{{-3, -2}, {3, -2}, {3, 2}, {-3, 2}}));
    auto* lr = root.GetComponent<LevelRoot>();
    ASSERT_TRUE(lr);
    EXPECT_EQ(lr->coinMustCollected, 3);
    ExpectNear(lr->pointCharacter, {5, 1, 0});
    ExpectNear(lr->offsetCam, {0, 1, -10});
    // For a component reference, the object id leads to the component of the field's type on that
    // object's instance.
    EXPECT_EQ(lr->boxMap.Get(), bounds.GetComponent<Bounds>());
    EXPECT_EQ(lr->special.Get(), box.GetComponent<Marker>());
}

// One way to break the map and the error it must cause. `damage` edits a fresh BaseMap, so cases
// can't affect each other. An empty `object`, `component` or `field` is checked too: the error
// must leave that part empty.
struct MapErrorCase {
    const char* title;
    std::function<void(Json&)> damage;
    const char* file;   // relative to the test folder; empty: the map
    const char* object;
    const char* component;
    const char* field;
    const char* message;
};

// Layer 2 is the object group in BaseMap. Both helpers return references into the map, so a case
// changes the map itself.
Json& Objects(Json& map) { return map["layers"][2]["objects"]; }
Json& BoxProperties(Json& map) { return Objects(map)[0]["properties"]; }

// Box1's properties are, by index, 0 count, 1 other, 2 path, 3 extras[1], 4 extras[0]. Renaming
// index 4 to extras[2] therefore leaves element 0 missing. Setting tint again clashes with the
// tint inside the "Gadget" class property. Tile 40 lies beyond both tilesets, which cover 1 to 4
// and 5.
const MapErrorCase kMapErrors[] = {
    {"unknown field", [](Json& m) { BoxProperties(m).push_back({{"name", "cuont"}, {"type", "int"}, {"value", 1}}); },
     "", "level_01/Objects/Box1", "", "cuont", "unknown field"},
    {"wrong value type", [](Json& m) { BoxProperties(m)[0]["value"] = "four"; BoxProperties(m)[0]["type"] = "string"; },
     "", "level_01/Objects/Box1", "Gadget", "count", "expected int, got \"four\""},
    {"dangling object reference", [](Json& m) { BoxProperties(m)[1]["value"] = 99; },
     "", "level_01/Objects/Box1", "Gadget", "other", "dangling reference to id 99: no such object"},
    {"path from a point", [](Json& m) { BoxProperties(m)[2]["value"] = 2; },
     "", "level_01/Objects/Box1", "Gadget", "path", "object \"level_01/Objects/Spot\" has no points"},
    {"unknown class", [](Json& m) { Objects(m)[0]["type"] = "crate"; },
     "", "level_01/Objects/Box1", "", "template", "unknown template \"crate\""},
    {"unknown root template", [](Json& m) { m["properties"][0]["value"] = "level_rooot"; },
     "", "level_01", "", "template", "unknown template \"level_rooot\""},
    {"tile of no tileset", [](Json& m) { m["layers"][1]["data"][0] = 40; },
     "", "level_01/Tilemap", "", "Ground", "tile 40 at column 0, row 0 belongs to no tileset"},
    {"missing sprite", [](Json& m) { m["tilesets"][0]["tiles"][0]["properties"][0]["value"] = "ground/gone"; },
     "", "level_01/Tilemap", "Tilemap", "sprites", "missing sprite \"ground/gone\""},
    {"missing tileset", [](Json& m) { m["tilesets"][1]["source"] = "../tilesets/gone.tsj"; },
     "levels/../tilesets/gone.tsj", "", "", "", "cannot open the file"},
    {"list with a gap", [](Json& m) { BoxProperties(m)[4]["name"] = "extras[2]"; },
     "", "level_01/Objects/Box1", "", "extras[0]", "missing element"},
    {"field set twice", [](Json& m) { BoxProperties(m).push_back({{"name", "tint"}, {"type", "color"}, {"value", "#80ff0000"}}); },
     "", "level_01/Objects/Box1", "Gadget", "tint", "set twice"},
    {"properties without class", [](Json& m) {
         Objects(m)[1]["properties"] = Json::array({{{"name", "count"}, {"type", "int"}, {"value", 1}}}); },
     "", "level_01/Objects/Spot", "", "count", "an object without class has no fields"},
};

class TiledMapErrorTest : public TiledMapTest, public ::testing::WithParamInterface<MapErrorCase> {};

TEST_P(TiledMapErrorTest, NamesFileObjectAndField) {
    const MapErrorCase& c = GetParam();
    Json map = BaseMap();
    c.damage(map);
    std::vector<ContentError> errors;
    EXPECT_FALSE(AddMap(map, errors));
    // Fatal, because front() on an empty vector is undefined. Only the first error is compared, so
    // a case may cause further ones.
    ASSERT_FALSE(errors.empty());
    const ContentError& e = errors.front();
    const std::string file = std::string(c.file).empty() ? (dir.path / "levels/level_01.tmj").generic_string()
                                                         : (dir.path / c.file).lexically_normal().generic_string();
    // Both sides are normalised because a tileset's path may still contain the "..":
    // "levels/../tilesets/gone.tsj" and "tilesets/gone.tsj" must count as the same file.
    EXPECT_EQ(std::filesystem::path(e.file).lexically_normal().generic_string(), file) << e.What();
    EXPECT_EQ(e.object, c.object) << e.What();
    EXPECT_EQ(e.component, c.component) << e.What();
    EXPECT_EQ(e.field, c.field) << e.What();
    // Only the start must match, so a message may go on with more detail.
    EXPECT_TRUE(e.message.starts_with(c.message)) << e.What();
}

INSTANTIATE_TEST_SUITE_P(Cases, TiledMapErrorTest, ::testing::ValuesIn(kMapErrors),
                         jf::testing::ByTitle());

// Signed area: positive for counter-clockwise loops.
float Area(const std::vector<Vec2>& loop) {
    // Sums the cross product of each corner with the next, wrapping from the last to the first,
    // and halves it. The unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, so its
    // area is 1; walked the other way it gives -1.
    float a = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Vec2 p = loop[i], q = loop[(i + 1) % loop.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

struct OutlineCase {
    const char* title;
    int width;
    std::vector<const char*> rows;   // top row first, '#' solid
    std::vector<std::pair<std::size_t, float>> loops;   // corners and signed area of each loop
};

// In "steps" the 6 cells give 8 corners, as points along a straight edge are dropped. The hole
// case expects the outer loop with the full 9 first, then the hole as -1, adding up to the 8 solid
// cells. Cells that share only a corner must give two loops of 4, not one loop through the shared
// point.
const OutlineCase kOutlines[] = {
    {"empty", 3, {"...", "..."}, {}},
    {"one cell", 1, {"#"}, {{4, 1.0f}}},
    {"a straight run merges", 4, {"####"}, {{4, 4.0f}}},
    {"steps", 3, {"#..", "##.", "###"}, {{8, 6.0f}}},
    {"a hole is traced the other way", 3, {"###", "#.#", "###"}, {{4, 9.0f}, {4, -1.0f}}},
    {"cells touching at a corner stay apart", 2, {"#.", ".#"}, {{4, 1.0f}, {4, 1.0f}}},
    {"two islands", 5, {"##.##"}, {{4, 2.0f}, {4, 2.0f}}},
};

class OutlineTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineTest, TracesClosedMergedLoopsWithGroundOnTheLeft) {
    const OutlineCase& c = GetParam();
    const int height = static_cast<int>(c.rows.size());
    std::vector<bool> solid(static_cast<std::size_t>(c.width * height));
    // The pictures list the top row first while TraceOutlines gets the bottom row first, so rows
    // are flipped. In the 3 by 3 "steps" case, the top left '#' goes to index (3 - 1 - 0) * 3 + 0
    // = 6.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < c.width; ++x)
            solid[static_cast<std::size_t>((height - 1 - row) * c.width + x)] = c.rows[static_cast<std::size_t>(row)][x] == '#';
    const auto loops = TraceOutlines(solid, c.width, height);
    // Fatal, because the loop below uses the same index for both lists. Loops are compared in
    // order, so the order in which TraceOutlines returns them is part of what is tested.
    ASSERT_EQ(loops.size(), c.loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
        EXPECT_EQ(loops[i].size(), c.loops[i].first) << "loop " << i;
        EXPECT_FLOAT_EQ(Area(loops[i]), c.loops[i].second) << "loop " << i;
        for (std::size_t k = 0; k < loops[i].size(); ++k) {
            // The modulo joins the last corner to the first, so the closing edge is checked as
            // well.
            const Vec2 a = loops[i][k], b = loops[i][(k + 1) % loops[i].size()];
            EXPECT_TRUE(a.x == b.x || a.y == b.y) << "edges follow the grid";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineTest, ::testing::ValuesIn(kOutlines),
                         jf::testing::ByTitle());

}  // namespace
}  // namespace jf::test
