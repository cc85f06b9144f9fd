// Loading a level map of 300 objects: reading and checking the file (with its templates and
// tileset), and building an instance of the parsed level into a scene.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/content/template_library.hpp"
#include "platform/content/tilemap.hpp"

namespace {

using namespace jf;
namespace fs = std::filesystem;

// Measures two stages of level loading on a generated map, so the result does not depend on the
// shipped levels. Register gives the registry the enum and component types, WriteContent writes
// templates, a tileset and a map that use those names, and Content hands both benchmarks the same
// folder. One benchmark builds a new TemplateLibrary in each iteration and asks it for the level;
// the other asks once and then times Instantiate. Registration comes before parsing, because the
// JSON refers to components, fields and the enum by their registered names.
enum class eLook { Plain = 0, Shiny = 1 };
constexpr EnumName<eLook> eLookNames[] = {{"Plain", eLook::Plain}, {"Shiny", eLook::Shiny}};

class Counter final : public Component {
public:
    int value = 0;
};

// Nine fields of nine different types. The map objects set eight of them as properties; counter
// comes from the block template, where its ref names the child Count.
class Block final : public Component {
public:
    int hits = 1;
    float speed = 1.0f;
    bool breaks = false;
    std::string label;
    eLook look = eLook::Plain;
    Vec3 target{};
    Color tint = Color::White();
    ObjectRef next;
    ComponentRef<Counter> counter;
};

class Rail final : public Component {
public:
    std::vector<Vec3> path;
    float duration = 1.0f;
    bool isLoop = false;
};

void Register(Registry& r) {
    RegisterContentComponents(r);
    r.Enum("eLook", eLookNames);
    r.Component<Counter>("Counter").Field("value", &Counter::value);
    r.Component<Block>("Block")
        .Field("hits", &Block::hits)
        .Field("speed", &Block::speed)
        .Field("breaks", &Block::breaks)
        .Field("label", &Block::label)
        .Field("look", &Block::look)
        .Field("target", &Block::target)
        .Field("tint", &Block::tint)
        .Field("next", &Block::next)
        .Field("counter", &Block::counter);
    r.Component<Rail>("Rail").Field("path", &Rail::path).Field("duration", &Rail::duration).Field("isLoop", &Rail::isLoop);
}

// A content folder with three templates, a tileset and a 200 x 20 map of 300 objects:
// 100 blocks (each pointing at the next), 100 rails on 20 polyline paths, 80 counters.
fs::path WriteContent() {
    // The folder name is fixed, so files of an earlier run may still be there; removing them first
    // leaves only what this run writes.
    const fs::path root = fs::temp_directory_path() / "jestfall_bench_level_load";
    fs::remove_all(root);
    fs::create_directories(root / "prefabs");
    fs::create_directories(root / "levels");
    fs::create_directories(root / "tilesets");
    // The temporary stream is flushed and closed at the end of the statement. It does not create
    // folders, hence the create_directories calls before it.
    auto write = [&root](const char* rel, const Json& j) { std::ofstream(root / rel) << j.dump(1); };
    write("prefabs/level_root.json", Json::parse(R"({"objects": [{"name": "Level"}]})"));
    write("prefabs/block.json", Json::parse(R"({"size": [1, 1], "objects": [{"name": "Block", "layer": "Ground",
        "components": [{"type": "Block", "counter": {"ref": "Count"}}],
        "children": [{"name": "Graphic"}, {"name": "Count", "components": [{"type": "Counter", "value": 2}]}]}]})"));
    write("prefabs/rail.json", Json::parse(R"({"objects": [{"name": "Rail", "components": [{"type": "Rail"}]}]})"));
    write("prefabs/counter.json", Json::parse(R"({"objects": [{"name": "Counter", "components": [{"type": "Counter"}]}]})"));
    write("tilesets/ground.tsj", Json::parse(R"({"type": "tileset", "name": "ground", "tilewidth": 32, "tileheight": 32,
        "image": "ground.png", "tilecount": 4, "columns": 2})"));

    const int width = 200, height = 20;
    Json data = Json::array();
    // Fills 4000 cells row by row. Rows 16 to 19 are ground, with tile 1 in rows 16 and 18 and
    // tile 2 in rows 17 and 19; the rest is 0, an empty cell. Columns 7, 30, 53 and so on up to
    // 191 stay open, as x % 23 is 7 there.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) data.push_back(row >= 16 && (x % 23) != 7 ? 1 + (row - 16) % 2 : 0);
    Json objects = Json::array();
    // Ids follow the order of creation: paths 1 to 20, blocks 21 to 120, rails 121 to 220,
    // counters 221 to 300. The paths must stay first, because blocks and rails find them with 1 +
    // i % 20. Id 0 stays free, as it stands for no object.
    int id = 1;
    // Polyline points are offsets from the object's position: 3 tiles right, then 2 tiles up,
    // since y grows downwards.
    for (int i = 0; i < 20; ++i)
        objects.push_back({{"id", id++}, {"name", "path" + std::to_string(i)}, {"type", ""}, {"x", 64 + i * 300}, {"y", 320},
                           {"polyline", Json::array({{{"x", 0}, {"y", 0}}, {{"x", 96}, {"y", 0}}, {{"x", 96}, {"y", -64}}})}});
    // Blocks sit on every second column of row 8; i = 99 gives column 198, still inside the map.
    // Block 21 points to 22 and so on, and the last one, 120, gets 0 to end the chain.
    for (int i = 0; i < 100; ++i) {
        const int self = id++;
        objects.push_back({{"id", self}, {"name", ""}, {"type", "block"}, {"x", 32 * (i * 2 % width)}, {"y", 256}, {"width", 32},
                           {"height", 32},
                           {"properties", Json::array({
                               {{"name", "hits"}, {"type", "int"}, {"value", 1 + i % 3}},
                               {{"name", "speed"}, {"type", "float"}, {"value", 0.5 + i}},
                               {{"name", "breaks"}, {"type", "bool"}, {"value", i % 2 == 0}},
                               {{"name", "label"}, {"type", "string"}, {"value", "block " + std::to_string(i)}},
                               {{"name", "look"}, {"type", "string"}, {"propertytype", "eLook"}, {"value", "Shiny"}},
                               {{"name", "target"}, {"type", "object"}, {"value", 1 + i % 20}},
                               {{"name", "tint"}, {"type", "color"}, {"value", "#ff20c040"}},
                               {{"name", "next"}, {"type", "object"}, {"value", i < 99 ? self + 1 : 0}},
                           })}});
    }
    // Five rails share each path: i = 0, 20, 40, 60 and 80 all refer to id 1.
    for (int i = 0; i < 100; ++i)
        objects.push_back({{"id", id++}, {"name", ""}, {"type", "rail"}, {"x", 16 * i}, {"y", 160}, {"width", 32}, {"height", 32},
                           {"properties", Json::array({{{"name", "path"}, {"type", "object"}, {"value", 1 + i % 20}},
                                                       {{"name", "duration"}, {"type", "float"}, {"value", 2.0}},
                                                       {{"name", "isLoop"}, {"type", "bool"}, {"value", true}}})}});
    for (int i = 0; i < 80; ++i)
        objects.push_back({{"id", id++}, {"name", ""}, {"type", "counter"}, {"x", 40 * i}, {"y", 96},
                           {"properties", Json::array({{{"name", "value"}, {"type", "int"}, {"value", i}}})}});
    Json map = {{"type", "map"}, {"version", "1.8"}, {"orientation", "orthogonal"}, {"infinite", false},
                {"width", width}, {"height", height}, {"tilewidth", 32}, {"tileheight", 32},
                {"tilesets", Json::array({{{"firstgid", 1}, {"source", "../tilesets/ground.tsj"}}})},
                {"layers", Json::array({{{"type", "tilelayer"}, {"name", "Ground"}, {"width", width}, {"height", height}, {"data", data}},
                                        {{"type", "objectgroup"}, {"name", "Objects"}, {"objects", objects}}})}};
    write("levels/level_01.tmj", map);
    return root;
}

// The local static writes the folder on the first call only, so repeated runs of either benchmark
// function reuse the same files.
const fs::path& Content() {
    static const fs::path root = WriteContent();
    return root;
}

// Reading the map file, its tileset and its templates, and checking every field: what a level
// costs the first time it is loaded.
void BM_ParseLevelFile(benchmark::State& state) {
    Registry registry;
    Register(registry);
    std::size_t objects = 0;
    for (auto _ : state) {
        // With a new library per iteration, a level held by an earlier one cannot be returned. The
        // library and the level are also destroyed inside the timed loop.
        TemplateLibrary library(registry, Content());
        std::vector<ContentError> errors;
        auto level = library.Get("level_01", &errors);
        if (!level) {
            state.SkipWithError(JoinErrors(errors).c_str());
            return;
        }
        objects = level->objectCount();
        benchmark::DoNotOptimize(level);
    }
    state.counters["sceneObjects"] = static_cast<double>(objects);
}
BENCHMARK(BM_ParseLevelFile)->Unit(benchmark::kMillisecond);

// Building one instance of the parsed level into a scene (what every level start costs).
void BM_InstantiateLevel(benchmark::State& state) {
    Registry registry;
    Register(registry);
    TemplateLibrary library(registry, Content());
    std::vector<ContentError> errors;
    auto level = library.Get("level_01", &errors);
    if (!level) {
        state.SkipWithError(JoinErrors(errors).c_str());
        return;
    }
    Scene scene;
    for (auto _ : state) {
        GameObject& root = scene.Instantiate(*level, {0, 0, 0}, 0.0f);
        benchmark::DoNotOptimize(&root);
        state.PauseTiming();
        // Removed with the clock stopped, so that only building is timed and instances do not pile
        // up in the one scene the iterations share.
        scene.DestroyImmediate(root);
        state.ResumeTiming();
    }
    state.counters["sceneObjects"] = static_cast<double>(level->objectCount());
}
BENCHMARK(BM_InstantiateLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
