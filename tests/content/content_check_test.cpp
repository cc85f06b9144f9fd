// The content check on the game's own content: the shipped content is sound, and a copy with
// one fault fails with a message naming the file, the object and the field.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/game_content.hpp"
#include "platform/content/content_check.hpp"
#include "platform/content/json_file.hpp"
#include "platform/content/template_library.hpp"
#include "platform/content/tilemap.hpp"
#include "platform/content/test_components.hpp"

namespace jf::test {
namespace {

namespace fs = std::filesystem;

// The registry of every component the game's files may name.
const Registry& GameRegistry() {
    static GameContent content;
    return content.registry();
}

TEST(ContentCheck, ShippedContentIsSound) {
    std::ostringstream out;
    EXPECT_EQ(RunContentCheck(JF_SOURCE_CONTENT_DIR, GameRegistry(), out), 0) << out.str();
    EXPECT_NE(out.str().find("is sound"), std::string::npos);
}

// Edits one JSON file of the copy.
void EditJson(const fs::path& file, const std::function<void(Json&)>& edit) {
    std::vector<ContentError> errors;
    auto doc = ReadJsonFile(file, file.string(), errors);
    ASSERT_TRUE(doc) << JoinErrors(errors);
    edit(*doc);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << doc->dump(1);
}

struct Damage {
    const char* title;
    std::function<void(const fs::path& root)> apply;
    const char* line;   // the message line, after the content folder
};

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
         EditJson(root / "levels/level_01.tmj", [](Json& m) { m["layers"][0]["data"][0] = 99; });
     },
     "/levels/level_01.tmj: object \"level_01/Tilemap\", field \"Ground\": tile 99 at column 0, row 0 belongs to no "
     "tileset (and so does every later use of it)"},
    {"gap in the level numbers",
     [](const fs::path& root) { fs::remove(root / "levels/level_02.tmj"); },
     "/levels: level 2 is missing (levels are numbered from 1 without gaps)"},
};

class ContentCheckDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ContentCheckDamage, BrokenCopyFailsWithAClearMessage) {
    const Registry& registry = GameRegistry();
    TempDir dir("check");
    const fs::path copy = dir.path / "content";
    fs::copy(JF_SOURCE_CONTENT_DIR, copy, fs::copy_options::recursive);
    GetParam().apply(copy);
    std::ostringstream out;
    EXPECT_EQ(RunContentCheck(copy, registry, out), 1);
    const std::string expected = copy.generic_string() + GetParam().line + "\n";
    EXPECT_NE(out.str().find(expected), std::string::npos) << "expected line: " << expected << "output:\n" << out.str();
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentCheckDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                             std::string name = param.param.title;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(ContentCheck, LevelsComeInNumberOrder) {
    const Registry& registry = GameRegistry();
    TempDir dir("levels");
    const fs::path copy = dir.path / "content";
    fs::copy(JF_SOURCE_CONTENT_DIR, copy, fs::copy_options::recursive);
    fs::remove(copy / "levels/level_02.tmj");
    fs::remove(copy / "levels/level_03.tmj");
    fs::copy_file(copy / "levels/level_01.tmj", copy / "levels/level_10.tmj");
    fs::copy_file(copy / "levels/level_01.tmj", copy / "levels/level_2.tmj");
    TemplateLibrary library(registry, copy);
    EXPECT_EQ(library.LevelNames(), (std::vector<std::string>{"level_01", "level_2", "level_10"}));
    std::vector<ContentError> errors;
    const auto levels = library.Levels(&errors);
    ASSERT_EQ(levels.size(), 3u) << JoinErrors(errors);
    EXPECT_EQ(levels[2]->name(), "level_10");
}

}  // namespace
}  // namespace jf::test
