// The inputs that once crashed, hung or exhausted memory in the content check, each put where
// it belongs in a copy of the shipped content: the check now names the file and what is wrong
// with it, and goes on with the rest of the content.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "platform/content/content_check.hpp"
#include "platform/content/test_components.hpp"
#include "support/case_names.hpp"

namespace jf::test {
namespace {

namespace fs = std::filesystem;

// The reproducers sit in a sibling of the content folder, reached through `parent_path()`. That
// step needs a macro path without a trailing slash, or only the slash would be stripped.
const fs::path kFindings = fs::path(JF_SOURCE_CONTENT_DIR).parent_path() / "fuzz" / "reproducers";

const Registry& GameRegistry() {
    // Built on the first call and kept for the rest of the process, so the cases share one
    // registry and the reference outlives each of them.
    static GameContent content;
    return content.registry();
}

// A copy of what the check reads: everything but the art, sounds and fonts.
fs::path CopyContent(const TempDir& dir) {
    // Each case damages its own copy, so neither the shipped files nor the next case see the
    // change. The result lies inside `dir`, which the caller has to keep while using it.
    const fs::path copy = dir.path / "content";
    fs::create_directories(copy);
    // `fs::copy` throws when a source folder is absent, so renaming one of these folders ends the
    // case here, before the check runs.
    for (const char* folder : {"prefabs", "levels", "tilesets", "scenes", "skeletons", "config"})
        fs::copy(fs::path(JF_SOURCE_CONTENT_DIR) / folder, copy / folder, fs::copy_options::recursive);
    return copy;
}

// `n` must not be negative, because the cast would turn it into a huge size. Reserving first
// avoids regrowing long texts: the 24-character object opening repeated 20000 times is 480000
// characters.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One row of the table. A non-null `make` decides that the text is generated and `input` is
// ignored; otherwise `input` is copied to `place`, which may replace a shipped file, add a new one
// or be a folder.
struct Finding {
    const char* title;
    const char* input;       // under fuzz/reproducers (a folder is copied whole); empty: `make`
    const char* place;       // where it goes in the content copy
    // Searched for as a substring of the whole report, so a fragment such as `kMapTooLarge` is
    // enough.
    const char* message;     // the line after the file, "<copy>/<place>: "
    // A plain function pointer, so the big texts are built only when their case runs; the lambdas
    // in the table must therefore capture nothing.
    std::string (*make)();   // the file's text, for the cases generated rather than kept
};

const char* const kTooDeep = "invalid JSON: nesting deeper than 256 levels at line 1";
// Shared by two square maps: 20000 x 20000 is 400000000 tiles, while 46341 x 46341 is 2147488281,
// just above the largest 32-bit int, so a product taken in int would overflow before the
// comparison.
const char* const kMapTooLarge = "more than the 1000000 a level may have";

const Finding kFindings_[] = {
    {"template nested 900 objects deep", "template/prefab_deep_900.json", "prefabs/x.json", kTooDeep, nullptr},
    {"field value nested 2000 arrays deep", "template/prefab_nested_array_2000.json", "prefabs/x.json", kTooDeep, nullptr},
    {"field value nested 10000 arrays deep", "template/prefab_nested_array_10000.json", "prefabs/x.json", kTooDeep, nullptr},
    {"number beyond double range", "template/prefab_number_1e400.json", "prefabs/x.json",
     "invalid JSON: number overflow parsing '1e400'", nullptr},
    {"template nested 20000 objects deep", "", "prefabs/x.json", kTooDeep,
     [] { return "{\"objects\":[" + Repeat("{\"name\":\"n\",\"children\":[", 20000) + Repeat("]}", 20000) + "]}"; }},
    {"field value nested 100000 arrays deep", "", "prefabs/x.json", kTooDeep,
     [] { return "{\"objects\":[{\"name\":\"x\",\"position\":" + Repeat("[", 100000) + Repeat("]", 100000) + "}]}"; }},
    {"seven templates expanding tenfold each", "laughs", "prefabs/laughs",
     "object \"n/laughs/t2\", field \"template\": the file makes more than 50000 objects (templates expanded)", nullptr},
    {"tile number beyond range", "level/tmj_gid_1e40.tmj", "levels/level_01.tmj",
     "object \"level_01/Tilemap\", field \"Ground\": data[0] (column 0, row 0): expected a tile number, got 1e+40", nullptr},
    {"tile number beyond range in a full level", "level/tmj_gid_1e40_ubsan.tmj", "levels/level_01.tmj",
     "object \"level_01/Tilemap\", field \"Ground\": data[46] (column 46, row 0): expected a tile number, got 1e+40", nullptr},
    {"object position as text", "level/tmj_object_x_string.tmj", "levels/level_01.tmj",
     "object \"level_01/O/object#1\", field \"x\": expected a number, got \"1\"", nullptr},
    {"map property that is no object", "level/tmj_property_not_object.tmj", "levels/level_01.tmj",
     "object \"level_01\", field \"properties[0]\": expected a property {\"name\": ..., \"value\": ...}, got 3", nullptr},
    {"tile number as text", "level/tmj_tile_gid_string.tmj", "levels/level_01.tmj",
     "object \"level_01/Tilemap\", field \"Ground\": data[0] (column 0, row 0): expected a tile number, got \"1\"", nullptr},
    {"tileset source as a number", "level/tmj_tileset_source_number.tmj", "levels/level_01.tmj",
     "field \"tilesets[0].source\": expected a text, got 5", nullptr},
    {"tile width beyond range", "level/tmj_tilewidth_1e114.tmj", "levels/level_01.tmj",
     "field \"tilewidth\": expected a whole number from 0 to 65536, got 1.2e+114", nullptr},
    {"tile width as text", "level/tmj_tilewidth_string.tmj", "levels/level_01.tmj",
     "field \"tilewidth\": expected a whole number, got \"64\"", nullptr},
    {"map of 20000 by 20000 tiles", "level/tmj_width_20000.tmj", "levels/level_01.tmj", kMapTooLarge, nullptr},
    {"map of 46341 by 46341 tiles", "level/tmj_width_46341.tmj", "levels/level_01.tmj", kMapTooLarge, nullptr},
    {"map as wide as the largest int", "level/tmj_width_intmax.tmj", "levels/level_01.tmj",
     "field \"width\": expected a whole number from 0 to 100000, got 2147483647", nullptr},
    {"tileset that is a bare number", "tileset/tsj_bare_number.tsj", "tilesets/ground.tsj",
     "expected a Tiled tileset (JSON object), got 1", nullptr},
    {"tile property without value", "tileset/tsj_property_without_value.tsj", "tilesets/ground.tsj",
     "object \"tile 0\", field \"sprite\": the property has no value", nullptr},
    {"tile property without value but with another key", "tileset/tsj_property_without_value_3keys.tsj", "tilesets/ground.tsj",
     "object \"tile 0\", field \"sprite\": the property has no value", nullptr},
    {"four billion tiles", "tileset/tsj_tilecount_4e9.tsj", "tilesets/ground.tsj",
     "field \"tilecount\": expected a whole number from 0 to 65536, got 4000000000", nullptr},
    {"skeleton number beyond double range", "skeleton/skeleton_number_overflow.json", "skeletons/characters/gorvin.json",
     "not valid JSON (number overflow parsing '14E84214')", nullptr},
    {"level number beyond int", "", "levels/level_99999999999.tmj", "the level number 99999999999 is too large",
     [] { return std::string(R"({"width": 2, "height": 1, "tilewidth": 64, "tileheight": 64})"); }},
    {"physics layer named twice", "", "config/physics_layers.json", "field \"layers[2]\": the name 'Ground' is used twice",
     [] { return std::string(R"({"layers": ["Default", "Ground", "Ground"]})"); }},
};

class FuzzFinding : public ::testing::TestWithParam<Finding> {};

// Damages one place in a fresh copy, runs the whole check on it and reads the report twice: once
// for the expected file and message, then line by line for problems that don't belong to the
// damage.
TEST_P(FuzzFinding, IsAnErrorOfItsFileAndTheCheckGoesOn) {
    const Finding& f = GetParam();
    TempDir dir("finding");
    const fs::path copy = CopyContent(dir);
    const fs::path place = copy / f.place;
    // Does nothing when the parent folder is already there.
    fs::create_directories(place.parent_path());
    if (f.make) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the check reads it. Binary mode keeps its bytes unchanged.
        std::ofstream(place, std::ios::binary) << f.make();
    } else {
        // `fs::copy` without an overwrite option fails on an existing file and would merge into an
        // existing folder, so the old entry goes first. A missing one is no error.
        fs::remove_all(place);
        fs::copy(kFindings / f.input, place, fs::copy_options::recursive);
        // A read-only reproducer can pass its mode on to the copy, which some platforms then
        // refuse to delete. `add` leaves the other permission bits alone.
        fs::permissions(place, fs::perms::owner_write, fs::perm_options::add);
    }
    std::ostringstream out;
    EXPECT_EQ(RunContentCheck(copy, GameRegistry(), MapManager::CheckRules(GameRegistry()), out), 1);
    const std::string text = out.str();
    const std::string expected = place.generic_string();
    // A folder's problems are reported for files below it, so its path is followed by a slash; a
    // single file's path is followed by a colon and a space.
    EXPECT_NE(text.find(expected + (fs::is_directory(place) ? "/" : ": ")), std::string::npos) << text;
    EXPECT_NE(text.find(f.message), std::string::npos) << "expected: " << f.message << "\noutput:\n" << text;
    // Nothing else of the content is hurt: every problem is in the damaged file or says which
    // damaged file it comes from (a scene listing a broken level, a template using a broken one).
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Skips lines that mention " problem", such as a closing count, unless they hold the
        // copy's root path followed by a colon. Those still have to name the damaged file.
        if (line.find(" problem") != std::string::npos && line.find(copy.generic_string() + ":") == std::string::npos) continue;
        // Matches anywhere in the line, so another file's problem passes if it names the damaged
        // one, and a damaged folder covers every file below it.
        const bool ours = line.find(expected) != std::string::npos;
        // A broken tileset is also a problem of the levels that use it.
        const bool usesIt = std::string(f.place).starts_with("tilesets/") && line.find("/levels/level_") != std::string::npos;
        // Not an ASSERT, so one run lists every stray line. With `tilesets/ground.tsj` damaged, a
        // line about `levels/level_01.tmj` passes, but one about a prefab must name the tileset.
        EXPECT_TRUE(ours || usesIt) << line;
    }
}

// `ValuesIn` copies the rows, which hold only pointers to literals and functions.
INSTANTIATE_TEST_SUITE_P(Kept, FuzzFinding, ::testing::ValuesIn(kFindings_),
                         jf::testing::ByTitle());

}  // namespace
}  // namespace jf::test
