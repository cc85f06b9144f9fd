// The content check on the game's own content: the shipped content is sound, and a copy with
// one fault fails with a message naming the file, the object and the field, once.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "platform/content/content_check.hpp"
#include "platform/content/json_file.hpp"
#include "platform/content/template_library.hpp"
#include "platform/content/tilemap.hpp"
#include "platform/content/test_components.hpp"
#include "support/case_names.hpp"

namespace jf::test {
namespace {

namespace fs = std::filesystem;

// The registry of every component the game's files may name.
const Registry& GameRegistry() {
    // Built on the first call and kept until the program ends, so every check and library in these
    // tests can hold a reference to the same registry. Building on first use also matters for
    // order: kDamages calls NextLevel while the globals are being initialised, and that call gets
    // here before main starts.
    static GameContent content;
    return content.registry();
}

const LevelRules& GameRules() {
    // Calling GameRegistry here finishes the registry before the rules, so at program exit the
    // rules are destroyed first and the registry they were made from is still there.
    static const LevelRules rules = MapManager::CheckRules(GameRegistry());
    return rules;
}

TEST(ContentCheck, ShippedContentIsSound) {
    std::ostringstream out;
    EXPECT_EQ(RunContentCheck(JF_SOURCE_CONTENT_DIR, GameRegistry(), GameRules(), out), 0) << out.str();
    // The exit code alone would also pass a check that returned 0 and said nothing, so the closing
    // words are looked for too.
    EXPECT_NE(out.str().find("is sound"), std::string::npos);
}

// The check's lines about classes and gift types that no level uses, in content that has no
// other problem (which would hide what the levels use).
std::vector<std::string> Unused(const fs::path& dir) {
    std::vector<std::string> lines;
    // Asks CheckContent for the errors themselves instead of reading the printed text, so the
    // messages come without a path in front and can be compared whole.
    for (const ContentError& e : CheckContent(dir, GameRegistry(), GameRules())) {
        EXPECT_TRUE(e.message.starts_with("no level uses")) << e.What();
        // The expectation above does not stop the loop: a message of another kind fails the test
        // and still lands in the list, where the caller's comparison shows it.
        lines.push_back(e.message);
    }
    return lines;
}

// Every level object of the game and every kind of gift of the gift boxes is in some level.
TEST(ContentCheck, ShippedLevelsUseEveryClassAndGiftType) {
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // names of the unused classes and gift types.
    EXPECT_EQ(Unused(JF_SOURCE_CONTENT_DIR), std::vector<std::string>{});
}

// The shipped level maps, in number order, and the name the next one would get.
std::vector<std::string> ShippedLevels() {
    // Read once from the source folder, not from a damaged copy, so the list stays the same
    // whatever a test does to its own files.
    static const std::vector<std::string> names = [] {
        const Registry& registry = GameRegistry();
        // The library is a temporary that is gone after this line; the lambda returns by value, so
        // the names outlive it.
        return TemplateLibrary(registry, JF_SOURCE_CONTENT_DIR).LevelNames();
    }();
    return names;
}

// The shipped levels that place a goal flag (the others end at a goal pipe).
std::vector<std::string> LevelsWithAFlag() {
    std::vector<std::string> out;
    for (const std::string& level : ShippedLevels()) {
        // The map is searched as plain text, without parsing. The quotes in the search text keep
        // out longer names that merely contain flag_goal. A level with several flags is still
        // listed once, and the result keeps the number order of ShippedLevels.
        std::ifstream map(fs::path(JF_SOURCE_CONTENT_DIR) / "levels" / (level + ".tmj"));
        const std::string text((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
        if (text.find("\"flag_goal\"") != std::string::npos) out.push_back(level);
    }
    return out;
}

std::string NextLevel() {
    // The count plus one is the next free number only because levels are numbered from 1 without
    // gaps, which the check itself demands.
    const std::string number = std::to_string(ShippedLevels().size() + 1);
    // Pads to two digits: with 8 levels the number is "9", one zero goes in front and the result
    // is level_09; with 9 levels it is "10", no zero is added and the result is level_10.
    return "level_" + std::string(number.size() < 2 ? 1 : 0, '0') + number;
}

// A copy of the shipped content to damage.
struct ContentCopy {
    // Must stay declared before root: members are initialised in the order of declaration, and
    // root is made from the path of dir.
    TempDir dir{"check"};
    fs::path root = dir.path / "content";
    // Each ContentCopy copies the whole content tree, so the damage of one test does not reach
    // another test or the source folder. A failed copy throws and ends the test there.
    ContentCopy() { fs::copy(JF_SOURCE_CONTENT_DIR, root, fs::copy_options::recursive); }

    // The check's output, one entry per line.
    std::vector<std::string> Check(int expectedExit = 1) const {
        // Runs the same entry point as the test of the shipped content, here expecting exit code 1
        // unless the caller says otherwise. A wrong exit code is reported with the full output,
        // but the lines are still returned, so the caller's own comparison runs as well.
        std::ostringstream out;
        EXPECT_EQ(RunContentCheck(root, GameRegistry(), GameRules(), out), expectedExit) << out.str();
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        // The line break that ends the output does not produce an empty last entry, so the last
        // element is the check's last printed line.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// Removes the map objects with Tiled id `id` from the object layers of a level map.
void RemoveObject(Json& map, int id) {
    for (Json& layer : map["layers"]) {
        // Tile layers hold no object list. Asking with contains first matters, because the index
        // operator would add an empty member to them.
        if (!layer.contains("objects")) continue;
        // The list is rebuilt instead of erased from while it is being walked; the remaining
        // objects keep their order. An id that is not in the map changes nothing and gives no
        // error here, so a case with a stale id shows up only as a missing message.
        Json kept = Json::array();
        for (const Json& o : layer["objects"])
            if (o["id"] != id) kept.push_back(o);
        layer["objects"] = kept;
    }
}

// Edits one JSON file of the copy.
void EditJson(const fs::path& file, const std::function<void(Json&)>& edit) {
    std::vector<ContentError> errors;
    auto doc = ReadJsonFile(file, file.string(), errors);
    // ASSERT leaves only this function, which is why it returns void. The caller goes on with the
    // file unchanged, so an unreadable file is reported here first and then usually by the
    // caller's expectation too.
    ASSERT_TRUE(doc) << JoinErrors(errors);
    edit(*doc);
    // The file is opened for writing only after the edit has succeeded, so an edit that throws
    // leaves it whole. The stream is a temporary and closes at the end of the statement, so the
    // next reader finds the complete text.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << doc->dump(1);
}

struct Damage {
    const char* title;
    // Gets the root of a fresh copy and changes files below it. It runs inside the test, not when
    // the table is built.
    std::function<void(const fs::path& root)> apply;
    // Compared as the start of an output line, so the end of a long message may be left off.
    std::string line;   // the message line, after the content folder
};

// The edits reach fields by position, such as the first object and its first component. Reordering
// the objects, components or properties in a shipped file can therefore make a case hit another
// field, so the index has to move with the content. The expected texts are put together before
// main starts, because one of them calls NextLevel.
const Damage kDamages[] = {
    {"root template misspelt",
     [](const fs::path& root) {
         EditJson(root / "levels/level_01.tmj", [](Json& m) { m["properties"][0]["value"] = "level_rooot"; });
     },
     "/levels/level_01.tmj: object \"level_01\", field \"template\": unknown template \"level_rooot\""},
    {"unknown layer in a template",
     [](const fs::path& root) {
         EditJson(root / "prefabs/level_root.json", [](Json& t) { t["objects"][0]["layer"] = "Nowhere"; });
     },
     "/prefabs/level_root.json: object \"Level\", field \"layer\": unknown layer \"Nowhere\""},
    {"tile of no tileset",
     [](const fs::path& root) {
         // Entry 0 of the tile data is the cell at column 0, row 0, which is where the expected
         // message points.
         EditJson(root / "levels/level_01.tmj", [](Json& m) { m["layers"][0]["data"][0] = 99; });
     },
     "/levels/level_01.tmj: object \"level_01/Tilemap\", field \"Ground\": tile 99 at column 0, row 0 belongs to no "
     "tileset (and so does every later use of it)"},
    {"gap in the level numbers",
     [](const fs::path& root) { fs::remove(root / "levels/level_02.tmj"); },
     "/levels: level 2 is missing (levels are numbered from 1 without gaps)"},
    {"level number too large",
     [](const fs::path& root) { fs::copy_file(root / "levels/level_01.tmj", root / "levels/level_99999999999.tmj"); },
     "/levels/level_99999999999.tmj: the level number 99999999999 is too large"},
    {"level without a goal",
     [](const fs::path& root) { EditJson(root / "levels/level_01.tmj", [](Json& m) { RemoveObject(m, 2); }); },
     "/levels/level_01.tmj: the level has no goal: no object of it is a template carrying FlagGoal or Pipeline"},
    {"level file missing from the level list",
     [](const fs::path& root) {
         // The copy takes the next free number, so it opens no gap in the numbering.
         fs::copy_file(root / "levels/level_03.tmj", root / "levels" / (NextLevel() + ".tmj"));
         // The replay is copied too, since a level without one is a problem of its own, as a later
         // case shows.
         fs::copy_file(root / "levels/level_03.replay", root / "levels" / (NextLevel() + ".replay"));
     },
     "/levels/" + NextLevel() + ".tmj: the level list (MapManager.prefabMaps of scene \"game\") does not hold this level"},
    {"level list naming a level without a file",
     [](const fs::path& root) {
         // Entry 2 of the list counts from 0 and so names level_03. Removing that map can bring
         // further messages, such as the gap in the numbers; the test counts only the lines that
         // begin with the expected text.
         fs::remove(root / "levels/level_03.tmj");
         fs::remove(root / "levels/level_03.replay");
     },
     "/scenes/game.json: object \"MapManager\", component \"MapManager\", field \"prefabMaps[2]\": "
     "\"level_03\" is no level map of levels/ (level_NN.tmj)"},
    {"level list out of number order",
     [](const fs::path& root) {
         // After the swap entry 0 holds level_02 and entry 1 holds level_01, and the message
         // expected is the one for entry 0. The object is found by name, with an empty default for
         // objects that have none.
         EditJson(root / "scenes/game.json", [](Json& scene) {
             for (Json& o : scene["objects"])
                 if (o.value("name", "") == "MapManager")
                     std::swap(o["components"][0]["prefabMaps"][0], o["components"][0]["prefabMaps"][1]);
         });
     },
     "/scenes/game.json: object \"MapManager\", component \"MapManager\", field \"prefabMaps[0]\": "
     "entry 0 is level 1, which is level_01, not level_02 (list the levels in number order)"},
    {"pit without a deadly area",
     [](const fs::path& root) { EditJson(root / "levels/level_02.tmj", [](Json& m) { RemoveObject(m, 3); }); },
     "/levels/level_02.tmj: the pit at columns 16 to 18 (x 16 to 19) is not closed by a deadly area (AreaDie)"},
    {"pit under a ground that is only a picture",
     [](const fs::path& root) { EditJson(root / "levels/level_03.tmj", [](Json& m) { RemoveObject(m, 6); }); },
     "/levels/level_03.tmj: the pit at columns 104 to 108 (x 104 to 109) is not closed by a deadly area (AreaDie)"},
    {"level without its solution replay",
     [](const fs::path& root) { fs::remove(root / "levels/level_02.replay"); },
     "/levels/level_02.tmj: the level has no solution replay (level_02.replay beside it; record one with "
     "jestfall --level 2 --record FILE)"},
    {"unreadable solution replay",
     [](const fs::path& root) { std::ofstream(root / "levels/level_01.replay", std::ios::trunc) << "0.5 jump Space\n"; },
     "/levels/level_01.replay: line 1: unknown action \"jump\""},
    {"broken physics layer table",
     [](const fs::path& root) {
         // The text is well-formed JSON with a number where a name belongs, so it gets past the
         // parser and fails on the type of entry 1.
         std::ofstream(root / "config/physics_layers.json", std::ios::trunc) << R"({"layers": ["Default", 7]})";
     },
     "/config/physics_layers.json: field \"layers[1]\": expected a text (\"\" for an unnamed layer)"},
    {"gift box without its gift",
     [](const fs::path& root) {
         EditJson(root / "prefabs/box_gift.json", [](Json& t) { t["objects"][0]["components"][0]["gift"] = nullptr; });
     },
     "/prefabs/box_gift.json: object \"BoxGift\", component \"BoxGift\", field \"gift\": no gift: the box would open empty"},
    {"gift box spawning an object of its own",
     [](const fs::path& root) {
         // A template is given as a plain text, an object of the level as a "ref" entry. This puts
         // the second kind where isSpawn calls for the first.
         EditJson(root / "prefabs/box_gift.json",
                  [](Json& t) { t["objects"][0]["components"][0]["gift"] = Json{{"ref", "Graphic"}}; });
     },
     "/prefabs/box_gift.json: object \"BoxGift\", component \"BoxGift\", field \"gift\": isSpawn is on, so the gift is "
     "a template to spawn, not an object of the level"},
    {"box of many gifts showing templates as placed objects",
     [](const fs::path& root) {
         // The reverse of the case before: the gifts stay templates and the switch is turned off,
         // so the same rule is tried from its other side.
         EditJson(root / "prefabs/box_gift_many.json", [](Json& t) { t["objects"][0]["components"][0]["isSpawn"] = false; });
     },
     "/prefabs/box_gift_many.json: object \"BoxGiftManyTIme\", component \"BoxGiftManyTIme\", field \"gift[1]\": isSpawn "
     "is off, so the gift is an object placed hidden in the level, not a template"},
    {"path bar without its tag",
     [](const fs::path& root) { EditJson(root / "prefabs/bar_move.json", [](Json& t) { t["objects"][0]["tag"] = "Untagged"; }); },
     "/prefabs/bar_move.json: object \"BarMove\", component \"BarMove\": a path bar is tagged \"BarMove\", or stepping "
     "off neither pauses it nor lets go of the player"},
    {"bomb without its tag",
     [](const fs::path& root) { EditJson(root / "prefabs/bomb.json", [](Json& t) { t["objects"][0]["tag"] = "Untagged"; }); },
     "/prefabs/bomb.json: object \"Bomb\", component \"Bomb\": the object must be tagged \"Bomb\": the player "
     "stepping off pauses only a bomb so tagged"},
    {"bomb drawn at another size",
     [](const fs::path& root) { EditJson(root / "prefabs/bomb.json", [](Json& t) { t["objects"][0]["scale"] = {2, 2}; }); },
     "/prefabs/bomb.json: object \"Bomb\", component \"Bomb\": a bomb carries the player as its child, so it must "
     "keep the scale 1 (it has 2 x 2); make a template of the size wanted instead"},
    {"rocket battery firing coins",
     [](const fs::path& root) {
         // The coin is a template that exists, so the name resolves and the complaint is about
         // what the template carries.
         EditJson(root / "prefabs/area_spawn_bullet.json", [](Json& t) { t["objects"][0]["components"][0]["bullet"] = "coin"; });
     },
     "/prefabs/area_spawn_bullet.json: object \"AreaSpawnBullet\", component \"AreaSpawnBullet\", field \"bullet\": "
     "template \"coin\" is not a rocket (Rocket)"},
    {"enemy spawner sending out mushrooms",
     [](const fs::path& root) {
         EditJson(root / "prefabs/point_spawn_enemy.json",
                  [](Json& t) { t["objects"][0]["components"][0]["enemyPrefab"] = "mushroom"; });
     },
     "/prefabs/point_spawn_enemy.json: object \"PointSpawnEnemy\", component \"PointSpawnEnemy\", field "
     "\"enemyPrefab\": template \"mushroom\" is not an enemy (EnemyController)"},
    {"dumbbell without its anvil",
     [](const fs::path& root) {
         EditJson(root / "prefabs/dumbbell.json", [](Json& t) { t["objects"][0]["components"][0]["anvil"] = nullptr; });
     },
     "/prefabs/dumbbell.json: object \"Dumbbell\", component \"Dumbbell\", field \"anvil\": needs the template of "
     "an anvil (Anvil)"},
    {"bird flying legs of no time",
     [](const fs::path& root) {
         // Zero is the boundary itself: the rule asks for more than 0 seconds, so a check that
         // refused only negative times would miss it.
         EditJson(root / "prefabs/bird.json", [](Json& t) { t["objects"][0]["components"][0]["duration"] = 0; });
     },
     "/prefabs/bird.json: object \"Bird\", component \"Bird\", field \"duration\": each leg of the flight needs "
     "more than 0 seconds"},
    {"path bar drawn at another size",
     [](const fs::path& root) { EditJson(root / "prefabs/bar_move.json", [](Json& t) { t["objects"][0]["scale"] = {2, 1}; }); },
     "/prefabs/bar_move.json: object \"BarMove\", component \"BarMove\": a path bar carries the player as its child, so "
     "it must keep the scale 1 (it has 2 x 1); make a template of the size wanted instead"},
    {"second path of a looping bar",
     [](const fs::path& root) {
         // Both fields are needed: the loop is switched on and the second path gets one point, so
         // that there is a path that would never run.
         EditJson(root / "prefabs/bar_move.json", [](Json& t) {
             t["objects"][0]["components"][0]["isLoop"] = true;
             t["objects"][0]["components"][0]["path2"] = Json::array({Json::array({1, 2, 0})});
         });
     },
     "/prefabs/bar_move.json: object \"BarMove\", component \"BarMove\", field \"path2\": only a bar that starts moving "
     "on a landing (MoveOnCollision) and does not loop runs its second path"},
    {"spring without its plate",
     [](const fs::path& root) { EditJson(root / "prefabs/spring.json", [](Json& t) { t["objects"][0]["components"][0]["top"] = nullptr; }); },
     "/prefabs/spring.json: object \"Spring\", component \"Spring\", field \"top\": no object given: the spring's plate "
     "does not stretch"},
    {"pushing block without the look of a side",
     [](const fs::path& root) {
         EditJson(root / "prefabs/box_force.json", [](Json& t) { t["objects"][0]["components"][0]["right"] = nullptr; });
     },
     "/prefabs/box_force.json: object \"BoxForce\", component \"BoxForce\", field \"right\": no object given: a push "
     "from the right shows no look"},
    {"ghostly ground whose first collider is its trigger",
     [](const fs::path& root) {
         EditJson(root / "prefabs/ground_hidden.json", [](Json& t) {
             auto& c = t["objects"][0]["components"];
             // Only the order changes, not a field of either collider. The reference c makes the
             // swap act on the document; a copy would leave the template as it was.
             std::swap(c[1], c[2]);
         });
     },
     "/prefabs/ground_hidden.json: object \"GroundHidden\", component \"GroundHidden\": the first collider is the ground "
     "the player stands on and drops through: it must be solid"},
    {"falling column with a box that cannot break",
     [](const fs::path& root) {
         EditJson(root / "prefabs/box_gravity.json", [](Json& t) {
             // The new child has a collider but no BoxBreak, and it is added below the second
             // child of the group, the object the message names by its path
             // BoxGravityGroup/BoxGravity.
             t["objects"][0]["children"][1]["children"].push_back(
                 Json{{"name", "Stone"}, {"components", Json::array({Json{{"type", "BoxCollider2D"}}})}});
         });
     },
     "/prefabs/box_gravity.json: object \"BoxGravityGroup/BoxGravity\", component \"BoxGravity\": child \"Stone\" is no "
     "breakable block (BoxBreak): every box of the group must be one"},
    {"falling bricks with nothing to drop",
     [](const fs::path& root) {
         EditJson(root / "prefabs/point_obj_fall.json", [](Json& t) { t["objects"][0]["components"][0]["objFall"] = nullptr; });
     },
     "/prefabs/point_obj_fall.json: object \"PointObjFall\", component \"PointObjFall\", field \"objFall\": no object "
     "given: nothing would fall"},
    {"falling block waiting for an enemy that is not there",
     [](const fs::path& root) {
         // The list holds one null entry, which is not the same as an empty list: the message is
         // about entry 0.
         EditJson(root / "prefabs/box_fall.json",
                  [](Json& t) { t["objects"][0]["components"][0]["gameObjects"] = Json::array({nullptr}); });
     },
     "/prefabs/box_fall.json: object \"BoxFall\", component \"BoxFall\", field \"gameObjects[0]\": no enemy given: an "
     "empty entry counts as dead, so the block would not wait for it"},
    {"shop card that can be locked without its silhouette",
     [](const fs::path& root) {
         EditJson(root / "scenes/game.json", [](Json& t) {
             // The card lies three levels below the canvas, so it is looked up by name. The return
             // type Json& is essential: a plain auto lambda would return a copy, and the erase
             // below would never reach the document.
             auto child = [](Json& parent, const char* name) -> Json& {
                 for (Json& c : parent["children"])
                     if (c["name"] == name) return c;
                 // A renamed object stops the case with the name that was not found. The exception
                 // leaves EditJson before the file is written.
                 throw std::runtime_error(std::string("no ") + name);
             };
             Json* canvas = nullptr;
             for (Json& o : t["objects"])
                 if (o["name"] == "Canvas") canvas = &o;
             Json& card = child(child(child(*canvas, "ShopUI"), "ContentCharacter"), "Card1");
             for (Json& c : card["components"])
                 if (c["type"] == "CharacterShopUI") c.erase("hiddenCharacter");
         });
     },
     "/scenes/game.json: object \"Canvas/ShopUI/ContentCharacter/Card1\", component \"CharacterShopUI\", field "
     "\"hiddenCharacter\": is needed on every card that can be locked"},
    {"gift of a class the game lacks",
     [](const fs::path& root) {
         // The stream closes at the end of this statement, so the new template is complete before
         // the gift box is pointed at it. The error is expected at the template's own file, not at
         // the box that names it.
         std::ofstream(root / "prefabs/rubber_duck.json")
             << R"({"objects": [{"name": "RubberDuck", "components": [{"type": "RubberDuck"}]}]})";
         EditJson(root / "prefabs/box_gift.json", [](Json& t) { t["objects"][0]["components"][0]["gift"] = "rubber_duck"; });
     },
     "/prefabs/rubber_duck.json: object \"RubberDuck\", component \"RubberDuck\": unknown component type"},
};

// Holds no state of its own: each case makes its copy inside the test body, so the cases can run
// alone or in any order.
class ContentCheckDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ContentCheckDamage, BrokenCopyFailsWithAClearMessage) {
    ContentCopy copy;
    GetParam().apply(copy.root);
    const std::vector<std::string> lines = copy.Check();
    // The generic form writes the path with forward slashes on every platform, to match the
    // slashes in the table.
    const std::string expected = copy.root.generic_string() + GetParam().line;
    // Counts instead of searching, because the rule is once: 0 means the fault went unnoticed, 2
    // means it was reported twice. Other lines, such as the closing count of problems, are
    // allowed.
    const auto found = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(expected); });
    EXPECT_EQ(found, 1) << "expected line: " << expected << "\noutput:\n" << ::testing::PrintToString(lines);
}

// Makes a separate test of each table entry, so one failing case does not hide the rest. Names
// must be unique within the suite, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, ContentCheckDamage, ::testing::ValuesIn(kDamages),
                         jf::testing::ByTitle());

// Two classes live in the game scene and count for the level object that brings them in: the
// player's bullets for a gun to pick up, the boss bar's break block for an enemy that makes it solid.
TEST(ContentCheck, ClassesOfTheGameSceneCountWithTheObjectThatBringsThemIn) {
    ContentCopy copy;
    auto names = [&](const std::string& type) {
        // Runs the whole check again on each call and so sees the edits made up to then. Unused
        // also fails the test on any other kind of problem, so the edits below must leave the
        // content otherwise sound.
        const std::vector<std::string> unused = Unused(copy.root);
        return std::find(unused.begin(), unused.end(), "no level uses the class " + type) != unused.end();
    };
    // Each level's map objects, edited in place.
    auto eachObject = [&](const std::function<void(Json& object)>& edit) {
        // Goes by the names of the shipped levels, which fits the copy because this test adds and
        // removes no map.
        for (const std::string& level : ShippedLevels())
            EditJson(copy.root / "levels" / (level + ".tmj"), [&](Json& m) {
                for (Json& layer : m["layers"])
                    if (layer.contains("objects"))
                        for (Json& o : layer["objects"]) edit(o);
            });
    };
    // No boss of any level makes the break block solid any more ...
    eachObject([](Json& o) {
        // Indexing "properties" on an object without any would add an empty member to the map, so
        // such objects are left alone.
        if (!o.contains("properties")) return;
        Json kept = Json::array();
        for (const Json& p : o["properties"])
            if (p["name"] != "isBreakHp") kept.push_back(p);
        o["properties"] = kept;
    });
    // Here the answer true means unused: with the property gone from the maps, nothing brings the
    // break block in.
    EXPECT_TRUE(names("BreakHp"));
    // ... but the one of level 9.
    EditJson(copy.root / "levels/level_09.tmj", [](Json& m) {
        // Puts the property back in one map only, which shows that a single level is enough for
        // the class to count.
        for (Json& layer : m["layers"])
            if (layer.contains("objects"))
                for (Json& o : layer["objects"])
                    if (o["type"] == "boss") o["properties"].push_back({{"name", "isBreakHp"}, {"type", "bool"}, {"value", true}});
    });
    EXPECT_FALSE(names("BreakHp")) << "a boss that makes the break block solid brings it in";

    // Has to come before the guns are taken out: it proves that the bullets counted until then, so
    // the change seen below comes from that edit.
    EXPECT_FALSE(names("Bullet")) << "the gun boxes hand out guns";
    // Every gift box that holds a gun now holds a coin.
    eachObject([](Json& o) {
        // Any property whose value is the text "gun" is changed, whatever its name; values of
        // other types simply compare unequal. The coin is a template too, so the boxes keep a
        // valid gift.
        if (!o.contains("properties")) return;
        for (Json& p : o["properties"])
            if (p["value"] == "gun") p["value"] = "coin";
    });
    EXPECT_TRUE(names("Gun"));
    EXPECT_TRUE(names("Bullet")) << "with no gun to pick up, the player's bullets are in no level";
}

TEST(ContentCheck, OneBadFieldIsOneMessageAtItsFile) {
    ContentCopy copy;
    // Puts a text where a boolean belongs. The second component is the collider named in the
    // expected message.
    EditJson(copy.root / "prefabs/flag_goal.json",
             [](Json& t) { t["objects"][0]["components"][1]["isTrigger"] = "yes"; });
    const std::vector<std::string> lines = copy.Check();
    const std::string root = copy.root.generic_string();
    // Unlike the damage cases, this test compares the entire output, line by line and in order:
    // the template's error first, then the levels in number order, then the count.
    std::vector<std::string> expected = {
        root + "/prefabs/flag_goal.json: object \"FlagGoal\", component \"BoxCollider2D\", field \"isTrigger\": "
               "expected true or false, got \"yes\"",
    };
    // Each level that places a flag says so in one short line; the scene that lists the levels
    // still loads without them.
    for (const std::string& level : LevelsWithAFlag())
        expected.push_back(root + "/levels/" + level + ".tmj: object \"" + level +
                           "/Objects/Goal\", field \"template\": template \"flag_goal\" has errors");
    // One problem for the template itself plus one for each level that places the flag: with 4
    // such levels the line would say 5 problems.
    expected.push_back(std::to_string(LevelsWithAFlag().size() + 1) + " problems in " + root);
    EXPECT_EQ(lines, expected);
}

TEST(ContentCheck, LevelsComeInNumberOrder) {
    const Registry& registry = GameRegistry();
    TempDir dir("levels");
    const fs::path copy = dir.path / "content";
    fs::copy(JF_SOURCE_CONTENT_DIR, copy, fs::copy_options::recursive);
    // Only level_01 stays, to serve as the source of the two copies below.
    for (const std::string& level : ShippedLevels())
        if (level != "level_01") fs::remove(copy / "levels" / (level + ".tmj"));
    fs::copy_file(copy / "levels/level_01.tmj", copy / "levels/level_10.tmj");
    // Written without the leading zero on purpose: sorted as text, level_10 would come before
    // level_2, while by number the order is 1, 2, 10. The missing numbers 3 to 9 do not matter
    // here, as the rule about gaps belongs to the check and not to the library.
    fs::copy_file(copy / "levels/level_01.tmj", copy / "levels/level_2.tmj");
    TemplateLibrary library(registry, copy);
    EXPECT_EQ(library.LevelNames(), (std::vector<std::string>{"level_01", "level_2", "level_10"}));
    std::vector<ContentError> errors;
    const auto levels = library.Levels(&errors);
    // Stops the test if a level failed to load, since the next line reads the third entry.
    ASSERT_EQ(levels.size(), 3u) << JoinErrors(errors);
    // Shows that the loaded levels follow the same order as the names.
    EXPECT_EQ(levels[2]->name(), "level_10");
}

}  // namespace
}  // namespace jf::test
