// The template library of a content folder: the level naming rule, each problem reported once
// at the file that has it, and a broken level that leaves its place in a scene's level list
// empty instead of failing the scene.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/content/template_library.hpp"
#include "support/test_files.hpp"
#include "test_components.hpp"

namespace jf::test {
namespace {

// Checks how a file name yields a level number, how one fault shows up in the files that nest it,
// and what becomes of a scene when a level in its list is faulty. The fixture writes a small
// content folder in which broken.json alone holds a fault of its own: shelf_a nests it, shelf_b
// nests shelf_a, and level_02 places it. The tests load the whole folder or one scene and compare
// the error lines word for word and in order. Some write further files first, which works because
// the fixture itself loads nothing.
TEST(LevelFileNames, FollowTheRuleOrSayWhyWithoutThrowing) {
    struct Case {
        const char* name;
        int number;          // 0: the name breaks the rule
        const char* error;   // the start of the reason
    };
    // Both ends of the range are covered: 1 is the smallest number accepted and 2147483647, the
    // largest 32-bit int, is the greatest, while 0 and 2147483648 are refused with reasons of
    // their own. Leading zeros and a missing .tmj are accepted; a sign, a stray letter, a capital
    // L or another extension breaks the rule.
    const Case cases[] = {
        {"level_01.tmj", 1, ""},
        {"level_01", 1, ""},
        {"level_7.tmj", 7, ""},
        {"level_120.tmj", 120, ""},
        {"level_2147483647.tmj", 2147483647, ""},
        {"level_00.tmj", 0, "level numbers start at 1"},
        {"level_99999999999.tmj", 0, "the level number 99999999999 is too large"},
        {"level_2147483648.tmj", 0, "the level number 2147483648 is too large"},
        {"level_.tmj", 0, "level maps are named level_NN.tmj"},
        {"level_1a.tmj", 0, "level maps are named level_NN.tmj"},
        {"level_-1.tmj", 0, "level maps are named level_NN.tmj"},
        {"level_+1.tmj", 0, "level maps are named level_NN.tmj"},
        {"Level_01.tmj", 0, "level maps are named level_NN.tmj"},
        {"level_01.json", 0, "level maps are named level_NN.tmj"},
        {"bonus.tmj", 0, "level maps are named level_NN.tmj"},
        {"", 0, "level maps are named level_NN.tmj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the macro below, which runs its statement in a block of its own, so
        // that the result can still be read afterwards.
        LevelFileName read;
        ASSERT_NO_THROW(read = ReadLevelFileName(c.name));
        EXPECT_EQ(read.ok(), c.number > 0);
        // The number is looked at only when the name was accepted; what it holds after a refusal
        // is left open.
        EXPECT_EQ(read.ok() ? read.number : 0, c.number);
        EXPECT_TRUE(read.error.starts_with(c.error)) << read.error;
    }
}

// A level map of 2 x 2 tiles, without tiles, holding one object of class `objectClass` whose
// properties are `properties`.
std::string LevelMap(const std::string& objectClass, Json properties = Json::array()) {
    // The object's type names the template to place, such as "coin"; its name, "Thing", is what
    // shows up in error paths.
    Json object = {{"id", 1}, {"name", "Thing"}, {"type", objectClass}, {"x", 0}, {"y", 0}, {"width", 32}, {"height", 32}};
    // Without properties the key is left out altogether, so the levels of the fixture also cover
    // an object that has none.
    if (!properties.empty()) object["properties"] = properties;
    const Json map = {{"type", "map"}, {"orientation", "orthogonal"}, {"width", 2}, {"height", 2}, {"tilewidth", 32},
                      {"tileheight", 32},
                      {"layers", Json::array({{{"type", "objectgroup"}, {"name", "Objects"}, {"objects", Json::array({object})}}})}};
    return map.dump();
}

// Three levels: the first and third fine, the second holding a broken template; two more
// templates nest the broken one.
class LibraryTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the registry and the folder exist
    // when the library is built from them. The components are registered only afterwards, so the
    // library has to see what is added to the registry later.
    LibraryTest() : dir("library"), library(registry, dir.path) {
        RegisterTestComponents(registry);
        dir.Write("prefabs/level_root.json", R"({"objects": [{"name": "Level"}]})");
        dir.Write("prefabs/coin.json", R"({"objects": [{"name": "Coin", "components": [{"type": "Marker", "value": 1}]}]})");
        dir.Write("prefabs/broken.json",
                  R"({"objects": [{"name": "Broken", "components": [{"type": "Marker", "value": 1.5}]}]})");
        // The children in shelf_a and shelf_b have no name of their own, so error paths call them
        // by their template: "ShelfA/broken" and "ShelfB/shelf_a".
        dir.Write("prefabs/shelf_a.json", R"({"objects": [{"name": "ShelfA", "children": [{"template": "broken"}]}]})");
        dir.Write("prefabs/shelf_b.json", R"({"objects": [{"name": "ShelfB", "children": [{"template": "shelf_a"}]}]})");
        dir.Write("levels/level_01.tmj", LevelMap("coin"));
        dir.Write("levels/level_02.tmj", LevelMap("broken"));
        dir.Write("levels/level_03.tmj", LevelMap("coin"));
    }

    // generic_string writes forward slashes on every platform, as the expected error lines do.
    std::string File(const std::string& relative) const { return (dir.path / relative).generic_string(); }

    Registry registry;
    TempDir dir;
    TemplateLibrary library;
};

const char* const kBrokenField = "object \"Broken\", component \"Marker\", field \"value\": expected int, got 1.5";

TEST_F(LibraryTest, ABrokenTemplateIsReportedOnceAtItsOwnFile) {
    // The broken template is reached in several ways: as a file of its own, through shelf_a and
    // through level_02. Its field error must still come up once, and each file that uses it adds a
    // single line about its own reference.
    const std::vector<ContentError> errors = library.LoadAll();
    std::vector<std::string> lines;
    for (const ContentError& e : errors) lines.push_back(e.What());
    // The order counts too: a cause comes before the files that suffer from it, and prefabs come
    // before levels. shelf_b blames shelf_a and not broken, since each file names only the
    // template it nests directly.
    const std::vector<std::string> expected = {
        File("prefabs/broken.json") + ": " + kBrokenField,
        File("prefabs/shelf_a.json") + ": object \"ShelfA/broken\", field \"template\": template \"broken\" has errors",
        File("prefabs/shelf_b.json") + ": object \"ShelfB/shelf_a\", field \"template\": template \"shelf_a\" has errors",
        File("levels/level_02.tmj") + ": object \"level_02/Objects/Thing\", field \"template\": template \"broken\" has errors",
    };
    EXPECT_EQ(lines, expected);

    // What keeps one file from loading, from the root of the trouble up, each problem once.
    std::vector<std::string> problems;
    for (const ContentError& e : library.ProblemsOf("shelf_b")) problems.push_back(e.What());
    // Only the chain from broken through shelf_a to shelf_b is listed. The line of level_02 stays
    // out, because shelf_b does not depend on that level.
    EXPECT_EQ(problems, (std::vector<std::string>{expected[0], expected[1], expected[2]}));
    EXPECT_TRUE(library.ProblemsOf("level_01").empty());
}

TEST_F(LibraryTest, ABrokenLevelKeepsItsPlaceEmptyAndTheSceneLoads) {
    // The list mixes the three situations: levels 1 and 3 load, level 2 places a broken template,
    // and level 4 has no file.
    dir.Write("scenes/game.json", R"({"objects": [{"name": "Maps", "components": [
        {"type": "LevelList", "maps": ["level_01", "level_02", "level_03", "level_04"]}]}]})");
    std::vector<ContentError> errors, apart;
    // The last argument collects the problems of levels that are left out, while errors is kept
    // for what makes the scene itself fail. That is why errors must be empty here although two
    // levels are missing.
    auto scene = library.LoadScene("game", errors, {}, &apart);
    ASSERT_TRUE(scene) << JoinErrors(errors);
    EXPECT_TRUE(errors.empty()) << JoinErrors(errors);
    std::vector<std::string> reported;
    for (const ContentError& e : apart) reported.push_back(e.What());
    // A level that is left out brings its cause along: the field error in broken.json comes first,
    // then the line of level_02 that places it.
    EXPECT_EQ(reported, (std::vector<std::string>{
                            File("prefabs/broken.json") + ": " + kBrokenField,
                            File("levels/level_02.tmj") +
                                ": object \"level_02/Objects/Thing\", field \"template\": template \"broken\" has errors",
                            File("levels/level_04.tmj") + ": there is no such level map, so the level is left out of the game",
                        }));

    Scene built;
    GameObject& maps = *scene->BuildAll(built).front();
    const std::vector<PrefabRef>& list = maps.GetComponent<LevelList>()->maps;
    // The size stays 4 because a level's position in the list is its meaning: if empty entries
    // were dropped, level_03 would move from index 2 to index 1 and be taken for level 2.
    ASSERT_EQ(list.size(), 4u);
    // Checked before the names are read, since the two calls below go through these references.
    ASSERT_TRUE(list[0] && list[2]);
    EXPECT_EQ(list[0]->name(), "level_01");
    EXPECT_FALSE(list[1]);
    EXPECT_EQ(list[2]->name(), "level_03");
    EXPECT_FALSE(list[3]);

    // This list comes from the folder and not from the scene, so it has three entries: level_04
    // has no file and takes no place, whereas the broken level_02 leaves index 1 empty.
    std::vector<PrefabRef> levels = library.Levels();
    ASSERT_EQ(levels.size(), 3u) << "a broken level keeps its number";
    EXPECT_FALSE(levels[1]);
    EXPECT_EQ(levels[2]->name(), "level_03");
}

TEST_F(LibraryTest, ABrokenLevelGoesToTheLogOnceHoweverOftenItsSceneLoads) {
    // Gives level_03 a fault of its own, text for the int field of Marker, beside level_02, whose
    // fault lies in a template. The property is called just "value", without the component's name.
    dir.Write("levels/level_03.tmj", LevelMap("coin", Json::array({{{"name", "value"}, {"type", "string"}, {"value", "three"}}})));
    dir.Write("scenes/game.json", R"({"objects": [{"name": "Maps", "components": [
        {"type": "LevelList", "maps": ["level_01", "level_02", "level_03"]}]}]})");
    // Created before the loop so that it gathers the lines of both loads; a second report of the
    // same level would show up as extra lines.
    jf::testing::LogCatcher log;
    for (int i = 0; i < 2; ++i) {
        std::vector<ContentError> errors;
        // No list for the left-out levels is passed here, unlike in the test before, and their
        // problems go to the log instead.
        EXPECT_TRUE(library.LoadScene("game", errors)) << JoinErrors(errors);
    }
    // Each level gets one line saying that it is left out, followed by its causes: three lines for
    // level_02 and two for level_03. The second load adds nothing to these five.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "error: " + File("levels/level_02.tmj") + ": the level cannot be loaded and is left out of the game",
                             "error: " + File("prefabs/broken.json") + ": " + kBrokenField,
                             "error: " + File("levels/level_02.tmj") +
                                 ": object \"level_02/Objects/Thing\", field \"template\": template \"broken\" has errors",
                             "error: " + File("levels/level_03.tmj") + ": the level cannot be loaded and is left out of the game",
                             "error: " + File("levels/level_03.tmj") +
                                 ": object \"level_03/Objects/Thing\", component \"Marker\", field \"value\": "
                                 "expected int, got \"three\"",
                         }));
}

TEST_F(LibraryTest, ABrokenTemplateOrALevelBuiltInPlaceFailsTheScene) {
    struct Case {
        const char* title;
        const char* scene;
        std::vector<std::string> errors;   // after the scene file's name
    };
    // In both cases something the scene itself needs is missing: a template that a field names, or
    // a level placed as an object. Only an entry in a level list may stay empty; level_02 is the
    // same file that the tests above leave out without harm.
    const Case cases[] = {
        {"a broken template in a field",
         R"({"objects": [{"name": "Spawner", "components": [{"type": "Gadget", "spawn": "shelf_a"}]}]})",
         {"prefabs/broken.json: " + std::string(kBrokenField),
          "prefabs/shelf_a.json: object \"ShelfA/broken\", field \"template\": template \"broken\" has errors",
          "scenes/game.json: object \"Spawner\", component \"Gadget\", field \"spawn\": template \"shelf_a\" has errors"}},
        {"a broken level as an object of the scene",
         R"({"objects": [{"template": "level_02"}]})",
         {"prefabs/broken.json: " + std::string(kBrokenField),
          "levels/level_02.tmj: object \"level_02/Objects/Thing\", field \"template\": template \"broken\" has errors",
          "scenes/game.json: object \"level_02\", field \"template\": template \"level_02\" has errors"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Both cases write the same scene name, so LoadScene has to read the file again: with a
        // remembered first text the second case would report the Spawner's error.
        dir.Write("scenes/game.json", c.scene);
        std::vector<ContentError> errors, apart;
        EXPECT_FALSE(library.LoadScene("game", errors, {}, &apart));
        std::vector<std::string> lines;
        for (const ContentError& e : errors) lines.push_back(e.What());
        std::vector<std::string> expected;
        // Each entry begins with a path inside the content folder, so putting the folder in front
        // gives the whole expected line.
        for (const std::string& e : c.errors) expected.push_back(File(e));
        EXPECT_EQ(lines, expected);
        // Problems that make the scene fail are reported in errors alone, including those of
        // level_02 in the second case.
        EXPECT_TRUE(apart.empty()) << JoinErrors(apart);
    }
}

}  // namespace
}  // namespace jf::test
