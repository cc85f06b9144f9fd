// The check that the levels use every class of a group and every value of an enum field: a class
// counts as used when a level's object carries it, when a template that a field names carries it
// (to any depth), or when an object brings it in; what no level uses is named, once.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/content/content_check.hpp"
#include "platform/content/registry.hpp"
#include "support/test_files.hpp"

namespace jf::test {
namespace {

enum class eColour { Red = 0, Green = 1, Blue = 2 };
inline constexpr EnumName<eColour> eColourNames[] = {{"Red", eColour::Red}, {"Green", eColour::Green}, {"Blue", eColour::Blue}};

class Lamp final : public Component {
public:
    eColour colour = eColour::Red;
    bool bringsFuse = false;
};
class Spawner final : public Component {
public:
    PrefabRef spawn;
};
class Bulb final : public Component {};
class Fuse final : public Component {};
class Ghost final : public Component {};
class Scenery final : public Component {};

// A level holding a spawner and a lamp, each written into the map's objects.
std::string LevelMap(const std::string& objects) {
    return R"({"type": "map", "version": "1.8", "orientation": "orthogonal", "renderorder": "right-down",
        "infinite": false, "width": 4, "height": 2, "tilewidth": 32, "tileheight": 32,
        "properties": [{"name": "rootTemplate", "type": "string", "value": "root"}],
        "layers": [{"id": 1, "name": "Objects", "type": "objectgroup", "objects": [)" +
           objects + "]}]}";
}

std::string Object(int id, const std::string& type, const std::string& properties = "[]") {
    return R"({"id": )" + std::to_string(id) + R"(, "type": ")" + type +
           R"(", "x": 0, "y": 0, "width": 32, "height": 32, "properties": )" + properties + "}";
}

struct PlacementCheck : ::testing::Test {
    PlacementCheck() : dir("placement_check") {
        registry.Enum("eColour", eColourNames);
        registry.Component<Scenery>("Scenery");
        registry.BeginGroup("fixtures");
        registry.Component<Lamp>("Lamp").Field("colour", &Lamp::colour).Field("bringsFuse", &Lamp::bringsFuse);
        registry.Component<Spawner>("Spawner").Field("spawn", &Spawner::spawn);
        registry.Component<Bulb>("Bulb");
        registry.Component<Fuse>("Fuse");
        registry.Component<Ghost>("Ghost");
        registry.BeginGroup("");
        rules.placedClasses = registry.Group("fixtures");
        rules.placedValues.push_back({"colour", {registry.FindComponent("Lamp")}, "colour"});
        const ComponentType* fuse = registry.FindComponent("Fuse");
        rules.brings = [fuse](const Component& c, const std::function<void(const ComponentType*)>& use) {
            if (const auto* lamp = dynamic_cast<const Lamp*>(&c); lamp && lamp->bringsFuse) use(fuse);
        };
        std::filesystem::create_directories(dir.path / "config");
        std::filesystem::copy_file(std::filesystem::path(JF_SOURCE_CONTENT_DIR) / "config/physics_layers.json",
                                   dir.path / "config/physics_layers.json");
        testing::WriteFile(dir.path / "prefabs/root.json", R"({"objects": [{"name": "Level"}]})");
        testing::WriteFile(dir.path / "prefabs/lamp.json", R"({"objects": [{"name": "Lamp", "components": [{"type": "Lamp"}]}]})");
        testing::WriteFile(dir.path / "prefabs/spawner.json", R"({"objects": [{"name": "Spawner", "components": [{"type": "Spawner", "spawn": "carrier"}]}]})");
        // The bulb sits two templates away from the level: the spawner names the carrier, which nests it.
        testing::WriteFile(dir.path / "prefabs/carrier.json", R"({"objects": [{"name": "Carrier", "children": [{"template": "bulb"}]}]})");
        testing::WriteFile(dir.path / "prefabs/bulb.json", R"({"objects": [{"name": "Bulb", "components": [{"type": "Bulb"}, {"type": "Scenery"}]}]})");
        // A template no level names: the ghost in it counts for nothing.
        testing::WriteFile(dir.path / "prefabs/haunt.json", R"({"objects": [{"name": "Haunt", "components": [{"type": "Ghost"}]}]})");
    }

    // Writes level `number` (with its solution replay, which every level ships).
    void Level(int number, const std::string& objects) {
        const std::string name = "levels/level_0" + std::to_string(number);
        testing::WriteFile(dir.path / (name + ".tmj"), LevelMap(objects));
        testing::WriteFile(dir.path / (name + ".replay"), "0.00 down Right\n");
    }

    // The check's lines about what no level uses; every other problem is listed after them.
    std::vector<std::string> Unused() {
        std::vector<std::string> unused, other;
        for (const ContentError& e : CheckContent(dir.path, registry, rules))
            (e.message.starts_with("no level uses") ? unused : other).push_back(e.What());
        unused.insert(unused.end(), other.begin(), other.end());
        return unused;
    }

    Registry registry;
    LevelRules rules;
    testing::TempDir dir;
};

TEST_F(PlacementCheck, NamesEachClassAndValueThatNoLevelUses) {
    Level(1, Object(1, "spawner") + "," + Object(2, "lamp"));
    Level(2, Object(1, "lamp", R"([{"name": "Lamp.colour", "type": "string", "value": "Blue"}])"));
    const std::string levels = (dir.path / "levels").generic_string();
    EXPECT_EQ(Unused(), (std::vector<std::string>{
                            levels + ": no level uses the class Fuse",
                            levels + ": no level uses the class Ghost",
                            levels + ": no level uses the colour Green (colour of Lamp)",
                        }));
}

TEST_F(PlacementCheck, AnObjectThatBringsAClassInUsesIt) {
    Level(1, Object(1, "spawner") + "," +
                 Object(2, "lamp", R"([{"name": "Lamp.bringsFuse", "type": "bool", "value": true},
                     {"name": "Lamp.colour", "type": "string", "value": "Green"}])") + "," +
                 Object(3, "lamp", R"([{"name": "Lamp.colour", "type": "string", "value": "Blue"}])") + "," +
                 Object(4, "haunt") + "," + Object(5, "lamp"));
    EXPECT_EQ(Unused(), std::vector<std::string>{});
}

// What a level that does not load would use is unknown: its own problem is reported instead, and
// what the levels use is judged once the content is otherwise sound.
TEST_F(PlacementCheck, IsLeftOutWhileALevelDoesNotLoad) {
    Level(1, Object(1, "lamp"));
    Level(2, Object(1, "no_such_template"));
    const std::vector<std::string> broken = Unused();
    ASSERT_FALSE(broken.empty());
    for (const std::string& line : broken) EXPECT_EQ(line.find("no level uses"), std::string::npos) << line;
    Level(2, Object(1, "spawner"));
    EXPECT_EQ(Unused().size(), 4u) << "Fuse, Ghost, Green and Blue";
}

}  // namespace
}  // namespace jf::test
